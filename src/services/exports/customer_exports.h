#pragma once

// Sales handed over to customers' systems: the cash receipts of one day as a JSON-lines file, the
// sales of a day or a month as the XML the server builds, and the log of the scheduled XML jobs.

#include "ui/editable_dataset.h"

#include <QWidget>
#include <functional>

class QLineEdit;
class QPushButton;
class QToolButton;

namespace ui {
class DataGrid;
class DateEdit;
class RadioGroup;
} // namespace ui

namespace services::exports {

// The save dialog of the exports; tests answer it. It returns the chosen file name, empty for cancel.
using SaveDialog = std::function<QString(QWidget *parent, const QString &proposed, const QString &defaultSuffix)>;
SaveDialog setSaveDialog(SaveDialog dialog);

// The program names under which the scheduled XML jobs write into log_cron.
inline constexpr const char *dailyJobName = "ExportXmlDizeruzuZilnic";
inline constexpr const char *monthlyJobName = "ExportXmlDizeruzuLunar";

// The receipts' JSON array as lines: the array's brackets dropped, " : " made ":" and "]}, " made
// "]}" CR LF, both only between string values, so a text holding them keeps its bytes.
QString receiptsJsonLines(const QString &js);

// The cash receipts of one day as JSON lines for the customer's stores.
class TfrmRizadeJsonVanzariZilnice : public QWidget {
    Q_OBJECT
public:
    TfrmRizadeJsonVanzariZilnice();

    ui::DateEdit *edDataRaportarii() const { return m_data; }
    QPushButton *btnCreeaza() const { return m_creeaza; }
    QLineEdit *edFisier() const { return m_fisier; }

    // "Creeaza JSon vanzari zilnice".
    void CreeazaClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    ui::DateEdit *m_data = nullptr;
    QPushButton *m_creeaza = nullptr;
    QLineEdit *m_fisier = nullptr;
};

// The sales of a day or of a month as the server's XML document.
class TfrmExportXML_Dizeruzu : public QWidget {
    Q_OBJECT
public:
    TfrmExportXML_Dizeruzu();

    ui::DateEdit *edDataExport() const { return m_data; }
    ui::RadioGroup *rgTipExport() const { return m_tip; }
    QPushButton *btnOk() const { return m_ok; }
    QPushButton *btnLog() const { return m_log; }

    void OkClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    ui::DateEdit *m_data = nullptr;
    ui::RadioGroup *m_tip = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_log = nullptr;
};

// What the daily (upper grid) and the monthly (lower grid) XML jobs logged since a date.
class TfrmVoveruLogCron : public QWidget {
    Q_OBJECT
public:
    TfrmVoveruLogCron();
    ~TfrmVoveruLogCron() override;

    ui::DateEdit *edDataInceput() const { return m_data; }
    QToolButton *btnCauta() const { return m_cauta; }
    ui::DataGrid *gridZilnic() const { return m_gridZilnic; }
    ui::DataGrid *gridLunar() const { return m_gridLunar; }
    ui::EditableDataset &dsZilnic() { return m_zilnic; }
    ui::EditableDataset &dsLunar() { return m_lunar; }

    void CautaClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    ui::EditableDataset m_zilnic;
    ui::EditableDataset m_lunar;
    ui::DateEdit *m_data = nullptr;
    QToolButton *m_cauta = nullptr;
    ui::DataGrid *m_gridZilnic = nullptr;
    ui::DataGrid *m_gridLunar = nullptr;
};

void registerCustomerExports();

} // namespace services::exports
