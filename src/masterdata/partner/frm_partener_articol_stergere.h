#pragma once

#include "ui/editable_dataset.h"

#include <QWidget>

class QPushButton;

namespace ui {
class DataGrid;
class DateEdit;
} // namespace ui

namespace masterdata {

// The customer prices entered up to one date for articles the customer has not bought since a
// second date, and their deletion.
class TfrmPartenerArticol_StergerePreturi : public QWidget {
    Q_OBJECT
public:
    TfrmPartenerArticol_StergerePreturi();
    ~TfrmPartenerArticol_StergerePreturi() override;

    ui::DateEdit *edDataInsArt() const { return m_dataInsArt; } // "Articole Inserate Pana La Data :"
    ui::DateEdit *edDataVanz() const { return m_dataVanz; }     // "Vanzari Pana La Data:"
    QPushButton *btnCauta() const { return m_cauta; }
    QPushButton *btnStergePreturi() const { return m_sterge; }
    ui::DataGrid *grid() const { return m_grid; }
    ui::EditableDataset &dataset() { return m_ds; }

    // "Cauta": the prices to delete by the two dates.
    void CautaClick();
    // "Sterge Preturi": after the question, one delete per row the grid shows.
    void StergePreturiClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void checkDates();
    void readList(const QDate &dataInsArt, const QDate &dataVanz);

    ui::EditableDataset m_ds;
    ui::DateEdit *m_dataInsArt = nullptr;
    ui::DateEdit *m_dataVanz = nullptr;
    QPushButton *m_cauta = nullptr;
    QPushButton *m_sterge = nullptr;
    ui::DataGrid *m_grid = nullptr;
};

// The prices no sale protects: entered on or before :pDataInsArt, with no invoice or receipt in
// lei of the partner holding the article on or after :pDataVanz.
extern const char *const stergerePreturiSql;

void registerPartnerArticlePriceCleanup();

} // namespace masterdata
