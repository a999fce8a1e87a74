#pragma once

#include "masterdata/costing_run/postcalc_modif.h"

#include <QDate>

namespace analyses::accounting {

// Corrections of one document's accounting: the header's accounts and dimensions, its lines' and
// its stored entries'. Every post is written at once; the window stays open beside the analysis
// that opened it and shows the document last chosen there.
class TfrmContare_modif : public masterdata::costing::CorrectionDialog {
    Q_OBJECT
public:
    explicit TfrmContare_modif(QWidget *parent = nullptr);

    // Shows the document: its header, lines and entries read again. Refused while a row of the
    // window is in edit (the change is kept, nothing else happens).
    Q_INVOKABLE void openDocument(const QDate &dataDoc, const QString &tipDoc, const QString &nrDoc);

    ui::EditableDataset *dsdoc() const { return m_doc; }
    ui::EditableDataset *dsdoc_poz() const { return m_poz; }
    ui::EditableDataset *dsDoc_contare() const { return m_contare; }
    ui::RecordBinding *header() const { return m_header; }
    ui::DataGrid *gridPoz() const { return m_gridPoz; }
    ui::DataGrid *gridContare() const { return m_gridContare; }

private:
    ui::EditableDataset *m_doc = nullptr;
    ui::EditableDataset *m_poz = nullptr;
    ui::EditableDataset *m_contare = nullptr;
    ui::RecordBinding *m_header = nullptr;
    ui::DataGrid *m_gridPoz = nullptr;
    ui::DataGrid *m_gridContare = nullptr;
};

void registerContareModif();

} // namespace analyses::accounting
