#pragma once

#include "db/rowset.h"
#include "masterdata/article/label_renderer.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QVector>

class QPushButton;
class QTableView;

namespace masterdata {

// The articles that have a barcode, read again at every show; the operator's ticks
// (`da_nu_listare`) live in this model only and are never written anywhere.
class ArtCodBareModel : public QAbstractTableModel {
    Q_OBJECT
public:
    void reload(db::RowSet rows);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    const db::RowSet &rows() const { return m_rows; }
    bool ticked(int row) const { return m_ticks.value(row); }
    void setTicked(int row, bool on);
    int tickColumn() const { return m_tickColumn; }

private:
    db::RowSet m_rows;
    QVector<bool> m_ticks;
    int m_tickColumn = -1;
};

// Bulk barcode and price labels of the articles that have a barcode: the operator ticks articles
// and prints their labels through the label project "Rv_Etichete".
class TfrmListareArticol_etichete_cod_bare : public QDialog {
    Q_OBJECT
public:
    TfrmListareArticol_etichete_cod_bare();

    ArtCodBareModel &dsArtCodBare() { return m_model; }
    QTableView *grid() const { return m_grid; }
    QPushButton *btnListeazaEticheta() const { return m_eticheta; }
    QPushButton *btnListeazaCB() const { return m_cb; }
    // The label records of the last print.
    const LabelData &dsCod_bare() const { return m_labels; }

    // Reads the articles again; the ticks are gone.
    void refresh();
    void ListeazaEtichetaClick();
    void ListeazaCBClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillLabels();

    ArtCodBareModel m_model;
    LabelData m_labels;
    QTableView *m_grid = nullptr;
    QPushButton *m_eticheta = nullptr;
    QPushButton *m_cb = nullptr;
};

void registerArticleLabelForms();

} // namespace masterdata
