/*
 * A table model shows the articles that have a barcode with a checkbox on each row, and a dialog
 * turns the ticked rows into label records for the label project. Showing the window runs the
 * query and hands the rows to the model, which drops the earlier ticks. Both print buttons follow
 * one path: the label records are rebuilt from the current ticks, then one report of the project
 * prints them. The buttons differ only in that one picks its report by name and the other by
 * position.
 */
#include "masterdata/article/frm_listare_etichete.h"

#include "db/dm_kuv.h"
#include "platform/errors.h"
#include "platform/wait_cursor.h"
#include "ui/form_registry.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace masterdata {

namespace {

// `nr_perechi` is the constant 1, so each ticked article yields one label. `da_nu_listare` only
// reserves the column where the model draws its checkbox. The price with tax is `pret_amanunt`
// when present, otherwise it is worked out from `pret_vanz_lei` and `proc_tva`.
const char *const artCodBareSql =
    "select articol, cod_bare, cast(1 as int8) as nr_perechi, cast('false' as boolean) as da_nu_listare, "
    "cast(pret_vanz_lei as numeric(18,2)) as pret, coalesce(cast(pret_amanunt as numeric(18,2)), "
    "cast(pret_vanz_lei*(1+proc_tva/100) as numeric(18,2))) as pret_cu_tva, proc_tva, um "
    "from articol where cod_bare is not null order by articol";

const QString etichetaProject = u"Rv_Etichete"_s;

} // namespace

void ArtCodBareModel::reload(db::RowSet rows)
{
    // Rows, tick column and ticks change inside one reset, so a view never reads new rows with old
    // ticks.
    beginResetModel();
    m_rows = std::move(rows);
    m_tickColumn = m_rows.indexOf(u"da_nu_listare"_s);
    // Ticks are kept by row number, which means nothing once the rows are read again, so they all
    // restart as off.
    m_ticks = QVector<bool>(m_rows.rowCount(), false);
    endResetModel();
}

int ArtCodBareModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows.rowCount(); }

int ArtCodBareModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.columnCount();
}

QVariant ArtCodBareModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // The tick column answers only the check state; otherwise the query's constant would be
    // printed beside the box.
    if (index.column() == m_tickColumn) {
        if (role == Qt::CheckStateRole)
            return m_ticks.value(index.row()) ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role == Qt::DisplayRole)
        return m_rows.text(index.row(), index.column());
    return {};
}

QVariant ArtCodBareModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_rows.columnCount())
        return m_rows.columnName(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ArtCodBareModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == m_tickColumn)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool ArtCodBareModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // A click on the checkbox arrives with `Qt::CheckStateRole`; other edits are refused, so the
    // article data stays read-only.
    if (!index.isValid() || index.column() != m_tickColumn || role != Qt::CheckStateRole)
        return false;
    setTicked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

void ArtCodBareModel::setTicked(int row, bool on)
{
    // A row outside the list is ignored, and no change is announced.
    if (row < 0 || row >= m_ticks.size())
        return;
    m_ticks[row] = on;
    const QModelIndex i = index(row, m_tickColumn);
    emit dataChanged(i, i, {Qt::CheckStateRole});
}

TfrmListareArticol_etichete_cod_bare::TfrmListareArticol_etichete_cod_bare()
{
    setObjectName(u"frmListareArticol_etichete_cod_bare"_s);
    setWindowTitle(u"Listare etichete si coduri bare pentru articole cu coduri bare"_s);
    auto *layout = new QVBoxLayout(this);
    m_grid = new QTableView(this);
    m_grid->setModel(&m_model);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_grid);
    auto *buttons = new QHBoxLayout;
    m_eticheta = new QPushButton(u"Listeaza Eticheta"_s, this);
    m_cb = new QPushButton(u"Listeaza CB"_s, this);
    buttons->addWidget(m_eticheta);
    buttons->addWidget(m_cb);
    buttons->addStretch();
    layout->addLayout(buttons);
    // `LabelRenderer::check` refuses a report whose connection is not in this list.
    m_labels.connections = {u"RvdsEtichete"_s, u"RvdsNIRCod_Bare"_s};
    // Printing can throw `platform::KuvError`, and Qt does not support exceptions that leave a
    // slot, so the call runs inside `guarded`.
    connect(m_eticheta, &QPushButton::clicked, this, [this] { platform::guarded([this] { ListeazaEtichetaClick(); }); });
    connect(m_cb, &QPushButton::clicked, this, [this] { platform::guarded([this] { ListeazaCBClick(); }); });
    resize(900, 520);
}

void TfrmListareArticol_etichete_cod_bare::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for instance on restoring a minimised
    // window; reading again then would wipe the operator's ticks.
    if (!event->spontaneous())
        platform::guarded([this] { refresh(); });
}

void TfrmListareArticol_etichete_cod_bare::refresh()
{
    platform::WaitCursor wait;
    m_model.reload(db::dmKUV().query(db::Conn::pgConn, QString::fromLatin1(artCodBareSql)));
}

void TfrmListareArticol_etichete_cod_bare::fillLabels()
{
    // Only the records are emptied; the connection names set in the constructor must stay.
    m_labels.records.clear();
    const db::RowSet &rows = m_model.rows();
    for (int r = 0; r < rows.rowCount(); ++r) {
        if (!m_model.ticked(r))
            continue;
        // One record per copy, with `id` restarting at 1 for each article: a count of 3 gives ids
        // 1, 2 and 3, a null count gives no label.
        const qint64 n = rows.isNull(r, u"nr_perechi"_s) ? 0 : rows.toInt(r, u"nr_perechi"_s);
        for (qint64 id = 1; id <= n; ++id)
            m_labels.records.push_back({{u"id"_s, int(id)},
                                        {u"articol"_s, rows.text(r, u"articol"_s)},
                                        {u"cod_bare"_s, rows.text(r, u"cod_bare"_s)},
                                        {u"pret"_s, rows.value(r, u"pret"_s)},
                                        {u"pret_cu_tva"_s, rows.value(r, u"pret_cu_tva"_s)},
                                        {u"um"_s, rows.text(r, u"um"_s)}});
    }
}

void TfrmListareArticol_etichete_cod_bare::ListeazaEtichetaClick()
{
    // The ticks may have changed since the last print, so the records are built anew. With nothing
    // ticked the project is still loaded, but no preview opens.
    fillLabels();
    printLabels(etichetaProject, u"Eticheta"_s, m_labels);
}

void TfrmListareArticol_etichete_cod_bare::ListeazaCBClick()
{
    fillLabels();
    // The project's second report prints the barcodes.
    printLabelsAt(etichetaProject, 1, m_labels);
}

void registerArticleLabelForms()
{
    ui::registerForm<TfrmListareArticol_etichete_cod_bare>(u"TfrmListareArticol_etichete_cod_bare"_s);
}

} // namespace masterdata
