/*
 * Two read-only lists and one export dialog report on partners. Each list closes its dataset,
 * points it at one partner, through a server call or a query parameter, opens it again and then
 * shows itself modally, so a caller goes through showForPartner instead of showing the window
 * directly. The export dialog takes no partner: it asks for a file name, reads the partners that
 * are not discontinued with their bank accounts and hands the open dataset to the spreadsheet
 * writer. Failures of the writer are gathered into one message.
 */
#include "masterdata/partner/frm_partener_rapoarte.h"

#include "db/dm_kuv.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/messages.h"
#include "platform/wait_cursor.h"
#include "services/proc/frm_proc.h"
#include "ui/form_registry.h"
#include "ui/grid_export.h"
#include "ui/nomenclature_decl.h"

#include <QFileDialog>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace masterdata {

using namespace Qt::StringLiterals;
using ui::NomenclatureColumn;
using ui::NomenclatureSpec;

const char *const partenerExportSql =
    "select partener.*, partener_banca.banca, partener_banca.cont_banca, partener_banca.moneda "
    "from partener left outer join partener_banca on partener_banca.partener = partener.partener "
    "where partener.discontinued = false "
    "order by partener.partener, partener_banca.banca, partener_banca.moneda";

namespace {

const QString amountFormat = u",0.00;-,0.00"_s;

// Builds a column that cannot be edited. An empty caption falls back to the field name:
// `cant_livrat` with the caption `livrat` is headed "livrat", while `data_doc` without one is
// headed "data_doc".
NomenclatureColumn column(const QString &field, const QString &caption = {}, const QString &format = {})
{
    return {.field = field, .caption = caption.isEmpty() ? field : caption, .editable = false, .displayFormat = format};
}

// A report over one partner's rows: read only, never translated, print and export, no "Ok".
NomenclatureSpec reportSpec(const QString &className, const QString &sql, QList<NomenclatureColumn> columns)
{
    // The caption is the class name without its first letter, so TfrmFisaClientS gives
    // "frmFisaClientS".
    return {
        .className = className,
        .caption = className.mid(1),
        .data = ui::readOnlyQuery(sql),
        .columns = std::move(columns),
        .inactiveFilter = false,
        .translate = false,
        .guard = ui::CloseGuardKind::None,
        .exportButtons = true,
        .printButton = true,
        .searchFocusOnShow = false,
        .showRead = ui::ShowRead::OpenOnly,
    };
}

NomenclatureSpec fisaClientSpec()
{
    // The query names no partner. Which rows it returns depends on the o_fisa_client call that
    // showForPartner makes just before opening it.
    return reportSpec(u"TfrmFisaClientS"_s, u"select * from fisa_client"_s,
                      {column(u"data_doc"_s), column(u"tip_doc"_s), column(u"nr_doc"_s),
                       column(u"val_mon"_s, {}, amountFormat), column(u"data_inc"_s), column(u"tip_doc_inc"_s),
                       column(u"nr_doc_inc"_s), column(u"val_mon_inc"_s, {}, amountFormat), column(u"data_sort"_s),
                       column(u"sold"_s, {}, amountFormat), column(u"sort_doc"_s), column(u"rand"_s)});
}

NomenclatureSpec produseVanduteSpec()
{
    // Only the view's columns are selected; the join to articol serves the da_nu_stocabil
    // condition and drops lines whose article is not in that table. A null :ppartener matches
    // nothing, because an SQL comparison with null is never true.
    return reportSpec(
        u"TfrmProduseVandute"_s,
        u"select view_uj_fisamag.* from view_uj_fisamag join articol on view_uj_fisamag.articol = articol.articol "
        "where partener = :ppartener and da_nu_stocabil order by articol,data_doc,tip_doc,nr_doc"_s,
        {column(u"articol"_s), column(u"cod_art"_s), column(u"cant_livrat"_s, u"livrat"_s),
         column(u"cant_vandut"_s, u"vandut"_s), column(u"cant_e_retur"_s, u"retur_e"_s),
         column(u"cant_pe_traseu"_s, u"pe_traseu"_s), column(u"pret_vanz_lei"_s, u"pret"_s),
         column(u"proc_discont_emitent"_s, u"rabat"_s), column(u"data_doc"_s), column(u"tip_doc"_s),
         column(u"nr_doc"_s), column(u"producator"_s), column(u"an_aparitie_carte"_s), column(u"isbn_carte"_s),
         column(u"proc_tva"_s), column(u"partener_punct_lucru"_s), column(u"tip"_s), column(u"tip_doc_fel"_s),
         column(u"gr_doc"_s), column(u"magazie"_s)});
}

// Shown the way the partner list shows its windows on one partner: modal, the menu's handler
// returning at once.
void showModally(QDialog *d)
{
    // Qt applies a change of modality only when a window is shown, so this has to come before
    // show(). Unlike exec(), show() does not wait for the window to close.
    d->setWindowModality(Qt::ApplicationModal);
    d->show();
    d->raise();
    d->activateWindow();
}

TfrmPartenerExportDate::SaveDialog &saveDialog()
{
    // The function-local static is created on first use and handed out by reference, so
    // setSaveDialog replaces the very object that askFileName reads.
    static TfrmPartenerExportDate::SaveDialog dialog;
    return dialog;
}

QString askFileName(QWidget *parent, const QString &filter, const QString &proposed)
{
    if (const auto &d = saveDialog())
        return d(parent, filter, proposed);
    return QFileDialog::getSaveFileName(parent, QString(), proposed, filter);
}

} // namespace

TfrmFisaClientS::TfrmFisaClientS() : NomenclatureForm(fisaClientSpec())
{
    okButton()->hide();
}

void TfrmFisaClientS::showForPartner(const QString &partener)
{
    {
        // The sheet must be built between close() and open(), otherwise the window would show the
        // rows of an earlier partner. The inner block ends the wait cursor before the window
        // appears, and an exception from the server call or the read leaves the method without
        // showing anything.
        platform::WaitCursor hourglass;
        dataset().close();
        db::dmKUV().exec(db::Conn::pgConn, u"SELECT o_fisa_client(:ppartener)"_s, {{u"ppartener"_s, partener}});
        dataset().open();
    }
    showModally(this);
}

TfrmProduseVandute::TfrmProduseVandute() : NomenclatureForm(produseVanduteSpec())
{
    okButton()->hide();
    dataset().setParam(u"ppartener"_s, QVariant()); // shown before any partner: no rows
}

void TfrmProduseVandute::showForPartner(const QString &partener)
{
    {
        platform::WaitCursor hourglass;
        // The dataset is closed first so that open() runs the query again with the new partner.
        dataset().close();
        dataset().setParam(u"ppartener"_s, partener);
        dataset().open();
    }
    showModally(this);
}

TfrmPartenerExportDate::TfrmPartenerExportDate() : m_ds(ui::readOnlyQuery(QString::fromUtf8(partenerExportSql)))
{
    setObjectName(u"frmPartenerExportDate"_s);
    setWindowTitle(u"frmPartenerExportDate"_s);
    auto *layout = new QVBoxLayout(this);
    m_export = new QPushButton(u"Export date Dozudiv - Parteneri si IBAN"_s, this);
    layout->addWidget(m_export);
    // Exceptions must not travel through Qt's event loop, so the click runs inside guarded.
    // ExportClick itself catches only what the spreadsheet writer throws; a failed read of the
    // partners leaves it as an exception.
    connect(m_export, &QPushButton::clicked, this, [this] { platform::guarded([this] { ExportClick(); }); });
}

TfrmPartenerExportDate::SaveDialog TfrmPartenerExportDate::setSaveDialog(SaveDialog dialog)
{
    // The old function is copied before it is overwritten, so the caller can put it back later.
    SaveDialog previous = saveDialog();
    saveDialog() = std::move(dialog);
    return previous;
}

void TfrmPartenerExportDate::ExportClick()
{
    services::frmProc();
    const QString file = askFileName(this, u"*.xlsx"_s, platform::tempFolder() + u"ExportClientiBanca"_s);
    if (file.isEmpty())
        return;
    // The catch blocks only fill these two strings. The message is shown after the inner block,
    // once the wait cursor is gone, and an empty kind is taken as success.
    QString kind, text;
    {
        platform::WaitCursor hourglass;
        m_ds.close();
        m_ds.open();
        // The order of the handlers matters: std::bad_alloc derives from std::exception and would
        // never reach its own text if the general handler came first.
        try {
            services::frmProc().dsouToExcel(m_ds, file);
        } catch (const ui::ExportError &e) {
            kind = e.kind();
            text = e.message();
        } catch (const platform::KuvError &e) {
            kind = u"Exception"_s;
            text = e.message();
        } catch (const std::bad_alloc &) {
            kind = u"EOutOfMemory"_s;
            text = u"Memorie insuficienta"_s;
        } catch (const std::exception &e) {
            kind = u"Exception"_s;
            text = QString::fromUtf8(e.what());
        }
    }
    if (!kind.isEmpty()) {
        platform::messages().show(u" Eroare la export in xlsx "_s + kind + u" cu mesajul:  "_s + text,
                                  platform::MessageKind::Error);
        return;
    }
    // The message names the file as xlsxFileName gives it, not as it was typed in the dialog.
    platform::showMessage(u" Export reusit in "_s + services::xlsxFileName(file));
    m_ds.close();
}

void registerPartnerReports()
{
    ui::registerForm<TfrmFisaClientS>(u"TfrmFisaClientS"_s);
    ui::registerForm<TfrmProduseVandute>(u"TfrmProduseVandute"_s);
    ui::registerForm<TfrmPartenerExportDate>(u"TfrmPartenerExportDate"_s);
    registerPartnerLists();
}

} // namespace masterdata
