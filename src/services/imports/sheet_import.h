#pragma once

#include "ui/sheet_view.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QHBoxLayout;

namespace services::imports {

// A column header made a column name: lower case, blanks and commas to "_", without "-", "(",
// ")" and "%".
QString normalisedHeader(const QString &header);
// Why a name cannot be a column of a staging table (empty when it can): it must be a plain
// identifier of letters, digits and "_", not starting with a digit, not a reserved word, of at
// most 63 bytes.
QString columnNameProblem(const QString &name);

// The active sheet of an .xlsx file as text: the header row's cells (up to its last cell) and
// every later row cut to as many columns. Another kind of file is refused with a message.
ui::SheetTable readSheetFile(const QString &path);

// A window that loads a spreadsheet into a staging table of its own session (a temporary table of
// pgConn) and shows the last file read-only until the next import.
class SheetImportWindow : public QWidget {
    Q_OBJECT
public:
    // The file chooser: the chosen file, empty when cancelled. Tests answer it instead of the
    // operator; an empty function restores the dialog.
    using OpenDialog = std::function<QString(QWidget *parent)>;
    static void setOpenDialog(OpenDialog dialog);

    ui::SheetView *sheetView() const { return m_view; }
    QPushButton *importButton() const { return m_import; }

    // "Importa Fisier Excel"
    void ImportaClick();

protected:
    SheetImportWindow(const QString &className, const QString &cancelMessage, const QString &doneMessage);

    // The staging table's columns for the sheet, checked before anything is dropped (a problem
    // is raised as KuvError); the headers shown may be rewritten here.
    virtual QStringList stagingColumns(ui::SheetTable &sheet) = 0;
    // "drop table if exists ...", the create statement and the COPY statement.
    virtual QString dropSql() const = 0;
    virtual QString createSql(const QStringList &columns) const = 0;
    virtual QString copySql(const QStringList &columns) const = 0;

    // Whether the staging table exists in this session; when not, the message that a file must
    // be imported first has been shown.
    bool stagingLoaded(const QString &table);

    QVBoxLayout *mainLayout() const { return m_layout; }
    QHBoxLayout *buttonRow() const { return m_buttons; }

private:
    QString m_cancelMessage;
    QString m_doneMessage;
    QVBoxLayout *m_layout;
    QHBoxLayout *m_buttons;
    QPushButton *m_import;
    ui::SheetView *m_view;
};

// The producers' article codes.
class TfrmImportExcelCodLaProducator : public SheetImportWindow {
    Q_OBJECT
public:
    TfrmImportExcelCodLaProducator();
    QPushButton *updateButton() const { return m_update; }
    // "Update cod_la_producator"
    void UpdateClick();

protected:
    QStringList stagingColumns(ui::SheetTable &sheet) override;
    QString dropSql() const override;
    QString createSql(const QStringList &columns) const override;
    QString copySql(const QStringList &columns) const override;

private:
    QPushButton *m_update;
};

// A flight schedule from which the server makes internal orders.
class TfrmImportCurseAvioaneExcel : public SheetImportWindow {
    Q_OBJECT
public:
    TfrmImportCurseAvioaneExcel();
    QPushButton *ordersButton() const { return m_orders; }
    QLabel *modelLink() const { return m_model; }
    // "Insereaza Comenzi"
    void InsereazaComenziClick();
    // The sample file's address (settable; by default under KUV_AJUTOR).
    static QString modelAddress();
    static void setModelAddress(const QString &address);

protected:
    QStringList stagingColumns(ui::SheetTable &sheet) override;
    QString dropSql() const override;
    QString createSql(const QStringList &columns) const override;
    QString copySql(const QStringList &columns) const override;

private:
    QPushButton *m_orders;
    QLabel *m_model;
};

void registerSheetImports();

} // namespace services::imports
