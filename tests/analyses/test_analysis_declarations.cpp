// What the receivables and stock forms declare, as the operator meets it: the columns of the grid
// after a search, when each form translates itself, and the caption of its print button.
#include "analyses/base/analysis_form.h"
#include "analyses/receivables/receivables_forms.h"
#include "analyses/stock/stock_forms.h"
#include "test_support.h"
#include "ui/form_registry.h"
#include "ui/translation_hook.h"

#include <QApplication>
#include <QPushButton>
#include <QTreeView>
#include <gtest/gtest.h>

using analyses::AnalysisForm;
using ui::SummaryKind;

namespace {

// The expected footers below spell this same text out after "sum " or "avg ", because summary()
// puts the kind in front of it.
constexpr const char *money = ",0.00;-,0.00";

// Opens a form as its callers do and runs its search; the grid then holds the result's columns.
AnalysisForm *searched(const QString &cls)
{
    QWidget *w = ui::FormRegistry::instance().get(cls);
    auto *f = qobject_cast<AnalysisForm *>(w);
    // The two forms opened for one partner or one article are called by method name, so a plain
    // QWidget pointer is enough. The form lives in this thread, so the call runs at once and its
    // work is done before the function returns.
    if (cls == QLatin1String("TfrmRestIncPlCrt"))
        QMetaObject::invokeMethod(w, "showForPartner", Q_ARG(QString, QStringLiteral("Nimeni")));
    else if (cls == QLatin1String("TfrmUJ_Stoc_Curent"))
        QMetaObject::invokeMethod(w, "showForArticle", Q_ARG(QString, QStringLiteral("Nimic")));
    else {
        f->show();
        // This form gets no Cauta() call: its columns have to be in the grid after show() alone,
        // since the cases look them up right afterwards.
        if (cls != QLatin1String("TfrmAnalizaLimitaCreditare"))
            f->Cauta();
    }
    return f;
}

// Folds a summary's kind and format into one text, so that a single comparison covers both. Sum
// with ",0.00;-,0.00" gives "sum ,0.00;-,0.00"; None gives "-" whatever format is set.
QString summary(SummaryKind kind, const QString &format)
{
    switch (kind) {
    case SummaryKind::None:
        return QStringLiteral("-");
    case SummaryKind::Sum:
        return QStringLiteral("sum ") + format;
    case SummaryKind::Average:
        return QStringLiteral("avg ") + format;
    // No case expects a text starting with "other ", so a column with another kind of summary
    // fails the comparison and shows its format in the message.
    default:
        return QStringLiteral("other ") + format;
    }
}

} // namespace

class Declarations : public testing_support::ConnectedTest {};

TEST_F(Declarations, ColumnsAsTheGridShowsThemAfterASearch)
{
    // One row per checked column, with the rows of a form kept together. A caption that differs
    // from the field, such as zile_int for nr_zile_scadenta_intirz, checks a renaming. The footer
    // texts are in the form summary() produces, with "-" for no summary.
    const struct {
        const char *form, *field, *caption, *format, *footer, *groupFooter;
        bool visible;
    } cases[] = {
        // current state: the lei remainder in the group footers only
        {"TfrmAnaliza_Rest_de_Incasat", "rest_mon_com_lei", "rest_mon_com_lei", "", "-", "sum ,0.00;-,0.00", true},
        {"TfrmAnaliza_Rest_de_Incasat", "rest_mon_com", "rest_mon_com", "", "sum ,0.00;-,0.00", "sum ,0.00;-,0.00", true},
        {"TfrmAnaliza_Rest_de_Incasat2", "val_mon_lei", "val_mon_lei", "", "sum ,0.00;-,0.00", "sum ,0.00;-,0.00", true},
        {"TfrmAnaliza_Rest_de_Incasat2", "val_mon_inc_lei", "val_mon_inc_lei", "", "-", "-", true},
        {"TfrmAnaliza_rest_IncPl_per_scad", "nr_zile_scadenta_intirz", "zile_int", "", "-", "-", true},
        {"TfrmAnaliza_rest_IncPl_per_scad", "rest_avans", "avans", "", "sum ,0.00;-,0.00", "sum ,0.00;-,0.00", true},
        {"TfrmAnaliza_rest_IncPl_per_scad", "rest_mon_com", "rest_mon", "", "-", "-", true},
        {"TfrmAnaliza_rest_IncPl_per_scad", "rest_termen", "rest_termen", "", "-", "-", true},
        {"TfrmAnaliza_rest_IncPl_per_scad", "curs_reevaluare", "curs_reevaluare", "", "-", "-", true},
        {"TfrmAnaliza_rest_IncPl_per_scad", "rest_mon_com_peste_720_mon_raportare", "rest_mon_com_peste_720_mon_raportare",
         "", "sum ,0.00;-,0.00", "sum ,0.00;-,0.00", true},
        {"TfrmAnaliza_rest_IncPl_per_scad_cumulat", "medie_zile_scadenta", "medie_zile_scad", "", "avg ,0.00;-,0.00",
         "avg ,0.00;-,0.00", true},
        {"TfrmAnaliza_rest_IncPl_per_scad_cumulat", "rest_361_720", "rest_361_720", "", "sum ,0.00;-,0.00", "sum ,0.00;-,0.00", true},
        {"TfrmAnaliza_RestIncPl_PerEmitere_Cumulat", "rest_mon_com_mon_raportare", "rest_mon_com_mon_raportare", "",
         "sum ,0.00;-,0.00", "sum ,0.00;-,0.00", true},
        {"TfrmAnalizaRestDeIncasat_PerZileDeLaEmitere", "rest_mon_com_mon_raportare", "rest_mon_com_mon_raportare", "",
         "sum ,0.00;-,0.00", "sum ,0.00;-,0.00", true},
        {"TfrmAnalizaRestDeIncasat_PerEmitere_Flasher", "rest_monrap_peremit_peste_90", "rest_monrap_peremit_peste_90", "",
         "sum ,0.00;-,0.00", "sum ,0.00;-,0.00", true},
        // one partner: the lei remainder is not summed
        {"TfrmRestIncPlCrt", "rest_mon_com_reev_lei", "rest_mon_com_reev_lei", "", "sum ,0.00;-,0.00", "sum ,0.00;-,0.00", true},
        {"TfrmRestIncPlCrt", "rest_mon_com_lei", "rest_mon_com_lei", "", "-", "-", true},
        {"TfrmAnalizaLimitaCreditare", "depasire_creditare_furnizor", "depasire_creditare_furnizor", money, "-", "-", true},
        {"TfrmAnalizaLimitaCreditare", "nr_zile_intirz_admise", "nr_zile_intirz_admise", "", "-", "-", true},
        {"TfrmAnaliza_Stoc_map", "pret", "pret achizitie", "", "-", "-", true},
        {"TfrmAnaliza_Stoc_map", "partener", "furnizor", "", "-", "-", true},
        {"TfrmAnaliza_Stoc_map", "valoare_vanz_lei_tva", "valoare_vanz_lei_tva", "", "sum ,0.00;-,0.00", "sum ,0.00;-,0.00", true},
        {"TfrmAnaliza_Stoc_La_Data_PM", "valoare_adaos", "valoare_adaos", "", "sum ###,##0.00", "sum ###,##0.00", true},
        {"TfrmAnaliza_Stoc_La_Data_PM", "pret_mediu_sold", "pret_mediu_sold", "", "-", "-", true},
        // sale price: the quantity in the footer alone
        {"TfrmAnalizaStocCurentInPretDeVanzare", "cant_sold", "cant_sold", "", "sum ###,###", "-", true},
        {"TfrmUJ_Stoc_Curent", "custodie_pl", "CustodiePL", "", "-", "-", false},
        {"TfrmUJ_Stoc_Curent", "cant_sold", "Cant", "#,##0.##", "sum #,###", "-", true},
        {"TfrmUJ_Stoc_Curent", "pret_amanunt", "PretAm", "#,##0.00", "-", "-", true},
        {"TfrmUJ_Stoc_Curent", "rabat", "Rabat", "", "-", "avg ##.##", true},
        {"TfrmUJ_Stoc_Curent", "val", "Val", "", "sum #,###", "sum #,###", true},
        {"TfrmUJ_Stoc_Curent", "isbn_carte", "ISBN", "", "-", "-", true},
    };
    for (const auto &c : cases) {
        const QString cls = QLatin1String(c.form);
        // The form is opened and searched only when the registry holds no instance of it. The
        // second row of TfrmAnaliza_Rest_de_Incasat therefore reads the grid that the first row
        // filled.
        AnalysisForm *f = ui::FormRegistry::instance().instanceOf(cls) ? qobject_cast<AnalysisForm *>(
                              ui::FormRegistry::instance().instanceOf(cls))
                                                                        : searched(cls);
        ASSERT_NE(f, nullptr) << c.form;
        // Nothing here empties the sink between cases, so a message shown by one form also fails
        // the rows of the forms after it; the first failure names the form to look at.
        EXPECT_TRUE(h.sink->shown.empty()) << c.form << ": " << h.sink->texts().join(QLatin1Char('|')).toStdString();
        ui::DataGrid *g = f->grid();
        const int i = g->columnIndex(QLatin1String(c.field));
        // The test stops here on a missing column, because the index is used on the column list in
        // the next step.
        ASSERT_GE(i, 0) << c.form << " " << c.field;
        const ui::ColumnSpec &col = g->columns()[i];
        EXPECT_EQ(g->caption(i), QLatin1String(c.caption)) << c.form << " " << c.field;
        EXPECT_EQ(col.displayFormat, QLatin1String(c.format)) << c.form << " " << c.field;
        EXPECT_EQ(summary(col.footer, col.footerFormat), QLatin1String(c.footer)) << c.form << " " << c.field;
        EXPECT_EQ(summary(col.groupFooter, col.groupFooterFormat), QLatin1String(c.groupFooter)) << c.form << " " << c.field;
        EXPECT_EQ(col.visible, c.visible) << c.form << " " << c.field;
        // The declared flag and the tree view's own state are checked separately, so a column that
        // is declared hidden but still drawn fails. custodie_pl is the one case that expects a
        // hidden column.
        EXPECT_EQ(g->view()->isColumnHidden(i), !c.visible) << c.form << " " << c.field;
    }

    // Forms that dress a few columns keep the query's order; the consignment form puts its own first.
    for (const char *cls : {"TfrmAnaliza_Rest_de_Incasat", "TfrmAnaliza_rest_IncPl_per_scad",
                            "TfrmAnaliza_rest_IncPl_per_scad_cumulat", "TfrmAnalizaLimitaCreditare", "TfrmAnaliza_Stoc_map",
                            "TfrmAnalizaStocCurentInPretDeVanzare"}) {
        // The loop above has opened each of these forms, so the registry has to know them already;
        // no search is run again.
        auto *f = qobject_cast<AnalysisForm *>(ui::FormRegistry::instance().instanceOf(QLatin1String(cls)));
        ASSERT_NE(f, nullptr) << cls;
        QStringList shown, result;
        for (const ui::ColumnSpec &c : f->grid()->columns())
            shown << c.field;
        for (int c = 0; c < f->rows().columnCount(); ++c)
            result << f->rows().columnName(c);
        // The lists are compared whole: a column that is missing, added or moved against the
        // query's result fails, not just a wrong name.
        EXPECT_EQ(shown, result) << cls;
    }
    auto *uj = qobject_cast<AnalysisForm *>(ui::FormRegistry::instance().instanceOf(QStringLiteral("TfrmUJ_Stoc_Curent")));
    // custodie_pl, expected hidden in the cases above, is still a grouping level here, the inner
    // one under custodie.
    EXPECT_EQ(uj->grid()->engine().groupBy(), (QStringList{"custodie", "custodie_pl"}));

    // The depletion form's lower grid: the batch's quantity, lot, expiry and receipt line.
    auto *ep = qobject_cast<analyses::stock::TfrmAnalizaEpuizareStoc *>(searched(QStringLiteral("TfrmAnalizaEpuizareStoc")));
    // This form has no row in the cases, so it is opened and searched here. Its detail grid has to
    // hold exactly the seven fields below, in that order.
    QStringList batch;
    for (const ui::ColumnSpec &c : ep->detailGrid()->columns())
        batch << c.field;
    EXPECT_EQ(batch, (QStringList{"cant_sold", "lot", "data_expirare", "data_doc", "tip_doc", "nr_doc", "scv"}));
}

TEST_F(Declarations, TranslationTimingAndThePrintButton)
{
    // OnShow means within the show() call itself, OnActivation when the window becomes active
    // afterwards. The two exclude each other: a form that translates at both moments fails
    // whichever value it is given.
    enum When { Never, OnShow, OnActivation };
    const struct {
        const char *form;
        When when;
        const char *print; // nullptr: no print button
    } cases[] = {
        {"TfrmAnaliza_Rest_de_Incasat", OnActivation, "Print"},
        {"TfrmAnaliza_Rest_de_Incasat2", OnActivation, nullptr},
        {"TfrmAnaliza_rest_IncPl_per_scad", OnShow, "Print"},
        {"TfrmAnaliza_rest_IncPl_per_scad_cumulat", OnShow, "Print"},
        {"TfrmAnaliza_RestIncPl_PerEmitere_Cumulat", OnShow, "Print"},
        {"TfrmAnalizaRestDeIncasat_PerZileDeLaEmitere", Never, "Print"},
        {"TfrmAnalizaRestDeIncasat_PerEmitere_Flasher", Never, "Print"},
        {"TfrmRestIncPlCrt", Never, "Print"},
        {"TfrmAnalizaLimitaCreditare", OnShow, nullptr},
        {"TfrmAnaliza_Stoc_map", OnActivation, "Print"},
        {"TfrmAnaliza_Stoc_La_Data_PM", OnShow, "Print"},
        {"TfrmAnalizaStocCurentInPretDeVanzare", OnShow, nullptr},
        {"TfrmAnalizaEpuizareStoc", Never, nullptr},
        {"TfrmUJ_Stoc_Curent", OnActivation, "PRINT"},
    };
    QList<QWidget *> translated;
    // The recording routine only notes which widget asked for translation, so no caption changes
    // and the print button's text can be compared as declared.
    ui::setTranslator([&translated](QWidget *form) { translated << form; });
    // A second window to hold the activation, so that making a form active later is a real change.
    // A form that was already active would get no activation event.
    QWidget elsewhere;
    elsewhere.show();
    for (const auto &c : cases) {
        QWidget *w = ui::FormRegistry::instance().get(QLatin1String(c.form));
        ASSERT_NE(w, nullptr) << c.form;
        QApplication::setActiveWindow(&elsewhere);
        QCoreApplication::processEvents();
        // Drops what was recorded while the form was created and the other window activated. A
        // form that translates itself only in its constructor thus counts as Never.
        translated.clear();
        w->show();
        // No events are processed between show() and this check, so only a translation made inside
        // the call counts. Looking for w itself leaves out other widgets that may have been
        // translated.
        const bool onShow = translated.contains(w);
        // Cleared again so that a translation on show is not taken for one on activation.
        translated.clear();
        QApplication::setActiveWindow(w);
        QCoreApplication::processEvents();
        // Without a real activation, a form that should translate at that moment would look like
        // Never, and a Never form would pass untested.
        ASSERT_TRUE(w->isActiveWindow()) << c.form;
        const bool onActivation = translated.contains(w);
        EXPECT_EQ(onShow, c.when == OnShow) << c.form;
        EXPECT_EQ(onActivation, c.when == OnActivation) << c.form;
        w->hide();

        const auto *print = w->findChild<QPushButton *>(QStringLiteral("btnPrint"));
        // Compares presence first: a button where nullptr is declared fails just as a missing one
        // does.
        EXPECT_EQ(print != nullptr, c.print != nullptr) << c.form;
        // The text is compared only when the button exists and one is expected. Case matters:
        // TfrmUJ_Stoc_Curent has "PRINT" where the others have "Print".
        if (print && c.print) {
            EXPECT_EQ(print->text(), QLatin1String(c.print)) << c.form;
        }
    }
    // The installed routine refers to the local list, so it is replaced by an empty one before
    // that list goes out of scope; translateForm() then does nothing.
    ui::setTranslator({});
}
