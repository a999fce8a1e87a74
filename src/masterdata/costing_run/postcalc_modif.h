#pragma once

#include "ui/close_guard.h"
#include "ui/editable_dataset.h"

#include <QDialog>
#include <QStringList>

class QPushButton;

namespace ui {
class DataGrid;
class RecordBinding;
} // namespace ui

namespace masterdata::costing {

// A correction window over several datasets: it does not close while any of them holds a change.
class CorrectionDialog : public QDialog, public ui::CloseGuard {
    Q_OBJECT
public:
    using QDialog::QDialog;
    ~CorrectionDialog() override;
    bool mayClose() override;
    void done(int result) override;

protected:
    void closeEvent(QCloseEvent *event) override;
    // A dataset on the window's connection, owned by the window.
    ui::EditableDataset *dataset(const ui::DatasetSpec &spec);
    // A grid editing a dataset in place: the editable columns, pickers in the cells of the columns
    // `pickers` names (column, picker class, picked fields, target fields).
    struct CellPicker {
        QString field;
        QString picker;
        QStringList pickerFields;
        QStringList targetFields;
    };
    ui::DataGrid *editGrid(ui::EditableDataset *ds, const QStringList &shown, const QStringList &editable,
                           const QList<CellPicker> &pickers);
    // The picker's chosen row copied into the current row (in edit, not posted).
    static void pickInto(ui::EditableDataset &ds, const CellPicker &p);
    // "Post" and "Cancel": every pending change of the window written, or dropped.
    void postAll();
    void cancelAll();
    // Every dataset read again: the open ones refreshed, the others opened.
    void readAll();

    QList<ui::EditableDataset *> m_datasets;
    QList<ui::DataGrid *> m_grids;
};

// Corrections of a document's cost attributes: the header, its lines, its accounting entries and
// the lines' distribution.
class TfrmPostc_modif : public CorrectionDialog {
    Q_OBJECT
public:
    explicit TfrmPostc_modif(QWidget *parent = nullptr);

    void openDocument(const QVariant &dataDoc, const QVariant &tipDoc, const QVariant &nrDoc, const QVariant &scv);

    ui::EditableDataset *dsdoc() const { return m_doc; }
    ui::EditableDataset *dsdoc_poz() const { return m_poz; }
    ui::EditableDataset *dsdoc_contare() const { return m_contare; }
    ui::EditableDataset *dsdoc_poz_det_postc() const { return m_det; }
    ui::RecordBinding *header() const { return m_header; }
    ui::DataGrid *gridPoz() const { return m_gridPoz; }
    ui::DataGrid *gridContare() const { return m_gridContare; }
    ui::DataGrid *gridDet() const { return m_gridDet; }
    QPushButton *btnPost() const { return m_post; }

private:
    ui::EditableDataset *m_doc = nullptr;
    ui::EditableDataset *m_poz = nullptr;
    ui::EditableDataset *m_contare = nullptr;
    ui::EditableDataset *m_det = nullptr;
    ui::RecordBinding *m_header = nullptr;
    ui::DataGrid *m_gridPoz = nullptr;
    ui::DataGrid *m_gridContare = nullptr;
    ui::DataGrid *m_gridDet = nullptr;
    QPushButton *m_post = nullptr;
};

// Corrections of a fixed asset's cost attributes and of its cost history.
class Tfrmpostc_modif_mifix : public CorrectionDialog {
    Q_OBJECT
public:
    explicit Tfrmpostc_modif_mifix(QWidget *parent = nullptr);

    // The asset by its inventory number as text, compared exactly.
    void openAsset(const QString &nrInv);

    ui::EditableDataset *dsmifix() const { return m_mifix; }
    ui::EditableDataset *dsmif_postc() const { return m_history; }
    ui::RecordBinding *header() const { return m_header; }
    ui::DataGrid *gridHistory() const { return m_gridHistory; }
    QPushButton *btnPost() const { return m_post; }
    QPushButton *btnPostHistory() const { return m_postHistory; }

private:
    ui::EditableDataset *m_mifix = nullptr;
    ui::EditableDataset *m_history = nullptr;
    ui::RecordBinding *m_header = nullptr;
    ui::DataGrid *m_gridHistory = nullptr;
    QPushButton *m_post = nullptr;
    QPushButton *m_postHistory = nullptr;
};

inline constexpr const char *pendingChangeMessage = "Apasati Commit sau RollBack..";

} // namespace masterdata::costing
