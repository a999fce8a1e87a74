#include "analyses/audit/audit_forms.h"
#include "analyses/base/analysis_form.h"
#include "analyses/purchases/purchases_forms.h"
#include "db/dm_kuv.h"
#include "platform/shell.h"
#include "services/report/frm_procedures.h"
#include "shell/login_state.h"
#include "shell/menu_dispatch.h"
#include "../services/soap_fakes.h"
#include "test_support.h"
#include "ui/date_edit.h"
#include "ui/form_registry.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using analyses::AnalysisForm;
using analyses::audit::TfrmJurnaleModificari;
using analyses::purchases::TfrmAnalizaNirCuAdaos;
using db::Conn;
using shell::gl;
using testing_support::FakeReportServer;
using testing_support::scalar;
using testing_support::sql;

namespace {

// May 2031, far from the demo's documents. Supplier invoices on both ends of the month and one
// day outside each end, a customer invoice, a consignment receipt at no cost without a warehouse.
const char *const purchases = R"sql(
insert into articol (articol, cod_art, um, pret_vanz_lei, proc_tva) values
  ('ART-P1', 'P1', 'buc', 6.50, 19), ('ART-P2', 'P2', 'kg', 4, 19);
insert into partener (partener) values ('Furnizor P'), ('Client P');
insert into magazie (magazie, den_magazie) values ('M1', 'Magazia 1'), ('O''B', 'Magazia O''B');
insert into com_int (com_int, data_sf, data_confirmare_decont) values
  ('CI-CONF', '2031-06-30', '2031-07-01 10:00'), ('CI-OPEN', '2031-06-15', null);
insert into doc (data_doc, tip_doc, nr_doc, partener, magazie_dest, activitate, com_int) values
  ('2031-05-01', 'FactFI', 'P-1', 'Furnizor P', 'M1', 'Retail', 'CI-CONF'),
  ('2031-05-31', 'FactFI', 'P-2', 'Furnizor P', 'O''B', 'Retail', 'CI-OPEN'),
  ('2031-04-30', 'FactFI', 'P-0', 'Furnizor P', 'M1', null, null),
  ('2031-06-01', 'FactFI', 'P-9', 'Furnizor P', 'M1', null, null),
  ('2031-05-10', 'NIR_Dep', 'P-3', 'Furnizor P', null, null, null);
insert into doc (data_doc, tip_doc, nr_doc, partener, magazie_sursa) values
  ('2031-05-15', 'FactCI', 'S-1', 'Client P', 'M1');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva, pret_vanz_lei, activitate, data_confirmare) values
  ('2031-05-01', 'FactFI', 'P-1', 1, 'ART-P1', 2.5, 3.333, 19, null, null, '2031-05-05'),
  ('2031-05-31', 'FactFI', 'P-2', 1, 'ART-P2', 10, 5, 19, 6.50, 'Logistica', '2031-06-02'),
  ('2031-04-30', 'FactFI', 'P-0', 1, 'ART-P1', 1, 1, 19, null, null, null),
  ('2031-06-01', 'FactFI', 'P-9', 1, 'ART-P1', 1, 1, 19, null, null, null),
  ('2031-05-10', 'NIR_Dep', 'P-3', 1, 'ART-P1', 1, 0, 19, null, null, null),
  ('2031-05-15', 'FactCI', 'S-1', 1, 'ART-P1', 1, 9, 19, null, null, null);
)sql";

const QDate may1(2031, 5, 1);
const QDate may31(2031, 5, 31);

// Records the files handed to the shell and answers with a chosen code; onOpen runs after each.
class RecordingShell : public platform::Shell {
public:
    QStringList files;
    int code = 42;
    std::function<void()> onOpen;
    int execute(QWidget *, const QString &, const QString &file, const QString &) override
    {
        files << QFileInfo(file).fileName();
        if (onOpen)
            onOpen();
        return code;
    }
};

// "field=value" of every column a test names, for the rows in the grid's order.
QStringList column(const AnalysisForm *f, const char *field)
{
    QStringList out;
    const int c = f->grid()->columnIndex(QLatin1String(field));
    for (int p = 0; p < int(f->grid()->engine().rows().size()); ++p)
        out << f->grid()->cellText(p, c);
    return out;
}

int rowOf(const db::RowSet &rows, const char *field, const QString &value)
{
    for (int r = 0; r < rows.rowCount(); ++r)
        if (rows.text(r, QLatin1String(field)) == value)
            return r;
    return -1;
}

} // namespace

class Purchases : public testing_support::ConnectedTest {
protected:
    void SetUp() override
    {
        ConnectedTest::SetUp();
        sql(db.name(), QLatin1String(purchases));
        sql(db.name(), QStringLiteral("update aplicatie set data_co = '2031-05-01' where aplicatie = 'Contabilitate'"));
        gl().glData_co = QDateTime(may1, QTime(0, 0));
        gl().glData_co_incep = gl().glData_co;
        gl().glData_co_sf = QDateTime(may31, QTime(0, 0));
    }
    template <typename F = AnalysisForm>
    F *form(const char *cls)
    {
        return ui::FormRegistry::instance().get<F>(QLatin1String(cls));
    }
};

// Only the supplier-invoice lines of the period, both ends included; the value is the quantity
// times the price to the cent, the destination the line's activity, else the document's.
TEST_F(Purchases, InvoiceLinesByActivityKeepTheSupplierInvoicesOfThePeriod)
{
    AnalysisForm *f = form("TfrmCumparari_articole_activitati");
    f->show();
    EXPECT_EQ(f->dataIncep()->date(), may1);
    EXPECT_EQ(f->dataSf()->date(), may31);
    EXPECT_FALSE(f->LabelNo()->isVisible());
    EXPECT_EQ(f->Edit1(), nullptr);
    f->Cauta();
    EXPECT_EQ(column(f, "nr_doc"), (QStringList{"P-1", "P-2"}));
    EXPECT_EQ(column(f, "valoare"), (QStringList{"8,33", "50,00"}));
    EXPECT_EQ(column(f, "destinatie"), (QStringList{"Retail", "Logistica"}));
    EXPECT_EQ(f->grid()->footerText(f->grid()->columnIndex(QStringLiteral("valoare"))), QStringLiteral("58,33"));
    // Shown again: the accounting month again.
    f->dataIncep()->setDate(QDate(2031, 5, 2));
    f->close();
    f->show();
    EXPECT_EQ(f->dataIncep()->date(), may1);
}

// Lines of documents followed by a payment; the settlement confirmation is the order's end when
// the order's settlement is confirmed, else the line's own date. The period is the operator's
// after the first show.
TEST_F(Purchases, PurchaseLinesFollowedByAPaymentWithTheirSettlementConfirmation)
{
    AnalysisForm *f = form("TfrmAnaliza_cumparari");
    f->show();
    EXPECT_EQ(f->dataIncep()->date(), may1);
    EXPECT_EQ(f->dataSf()->date(), may31);
    f->Cauta();
    const db::RowSet &rows = f->rows();
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_LT(rowOf(rows, "nr_doc", QStringLiteral("S-1")), 0);
    EXPECT_LT(rowOf(rows, "nr_doc", QStringLiteral("P-3")), 0);
    const int confirmed = rowOf(rows, "nr_doc", QStringLiteral("P-1"));
    const int open = rowOf(rows, "nr_doc", QStringLiteral("P-2"));
    ASSERT_GE(confirmed, 0);
    ASSERT_GE(open, 0);
    EXPECT_EQ(rows.date(confirmed, QStringLiteral("data_confirmare_decont")), QDate(2031, 6, 30));
    EXPECT_EQ(rows.date(open, QStringLiteral("data_confirmare_decont")), QDate(2031, 6, 2));
    EXPECT_TRUE(f->LabelNo()->isVisible());
    EXPECT_EQ(f->LabelNo()->text(), QStringLiteral("Nr.Inregistrari:2"));
    EXPECT_EQ(f->ComboBox1()->currentText(), QStringLiteral("nr_doc"));
    EXPECT_EQ(f->grid()->footerText(f->grid()->columnIndex(QStringLiteral("val_poz"))), QStringLiteral("58,33"));

    f->dataIncep()->setDate(QDate(2031, 5, 31));
    f->close();
    sql(db.name(), QStringLiteral("update aplicatie set data_co = '2031-01-01' where aplicatie = 'Contabilitate'"));
    f->show();
    EXPECT_EQ(f->dataIncep()->date(), QDate(2031, 5, 31));
    EXPECT_EQ(f->dataSf()->date(), may31);
}

// Receipt lines with their markup, read on the grid connection for the period the search wrote
// on the main one.
TEST_F(Purchases, ReceiptsWithMarkupAreReadForThePeriodTheSearchWrote)
{
    auto *f = form<TfrmAnalizaNirCuAdaos>("TfrmAnalizaNirCuAdaos");
    f->show();
    EXPECT_EQ(f->dataIncep()->date(), may1);
    EXPECT_EQ(f->dataSf()->date(), may31);
    EXPECT_FALSE(f->LabelNo()->isVisible());
    f->dataIncep()->setDate(QDate(2031, 5, 2));
    f->Cauta();
    EXPECT_EQ(column(f, "nr_doc"), (QStringList{"P-3", "P-2"}));
    EXPECT_EQ(column(f, "data_incep"), (QStringList{"02.05.2031", "02.05.2031"}));
    const db::RowSet &rows = f->rows();
    const int r = rowOf(rows, "nr_doc", QStringLiteral("P-2"));
    ASSERT_GE(r, 0);
    // Amounts on the grid connection are doubles: compared as numbers.
    const struct {
        const char *field;
        double value;
    } expected[] = {{"val_intrare_fara_tva", 50.00}, {"val_vanz_fara_tva", 65.00}, {"adaos_tot", 15.00},
                    {"tva_adaos_tot", 2.85},         {"proc_adaos", 30.00},        {"tva_intrare", 9.50},
                    {"val_intrare_tot", 59.50},      {"val_vanz_tot", 77.35}};
    for (const auto &e : expected)
        EXPECT_DOUBLE_EQ(rows.toDouble(r, QLatin1String(e.field)), e.value) << e.field;
    EXPECT_EQ(rows.text(r, QStringLiteral("magazie_sursa")), QStringLiteral("O'B"));
    // No cost, no percentage.
    const int free = rowOf(rows, "nr_doc", QStringLiteral("P-3"));
    EXPECT_TRUE(rows.isNull(free, QStringLiteral("proc_adaos")));
    EXPECT_TRUE(rows.isNull(free, QStringLiteral("magazie_sursa")));
    EXPECT_EQ(f->grid()->column(QStringLiteral("proc_adaos")).caption, QStringLiteral("%Adaos"));
    EXPECT_EQ(f->grid()->footerText(f->grid()->columnIndex(QStringLiteral("adaos_tot"))), QStringLiteral("21,50"));
}

class PurchaseReports : public Purchases {
protected:
    QTemporaryDir dir;
    QByteArray oldTemp;
    FakeReportServer server;
    std::shared_ptr<RecordingShell> opened = std::make_shared<RecordingShell>();
    std::shared_ptr<platform::Shell> previousShell;
    TfrmAnalizaNirCuAdaos *f = nullptr;

    void SetUp() override
    {
        Purchases::SetUp();
        oldTemp = qgetenv("Temp");
        qputenv("Temp", dir.path().toUtf8());
        previousShell = platform::setShell(opened);
        gl().glUserPsw = QStringLiteral("p");
        gl().glSchema = QStringLiteral("firma1");
        gl().glJas_protocol = QStringLiteral("http");
        gl().glJas_ip = server.hostPort();
        f = form<TfrmAnalizaNirCuAdaos>("TfrmAnalizaNirCuAdaos");
        f->show();
    }
    void TearDown() override
    {
        platform::setShell(previousShell);
        qputenv("Temp", oldTemp);
        ui::FormRegistry::instance().remove(QStringLiteral("TfrmProcedures"));
        Purchases::TearDown();
    }
    QStringList wheres() const
    {
        QStringList out;
        for (const auto &call : server.calls()) {
            const qsizetype at = call.body.indexOf(QStringLiteral("whereClause="));
            out << call.body.mid(at + 12, call.body.indexOf(QLatin1Char('}'), at) - at - 12);
        }
        return out;
    }
};

// One transfer note per warehouse of the period in the boxes (written first, whatever the last
// search wrote), the code quoted for the filter and kept as it is in the file name; lines without
// a warehouse get "is null" and the bare name.
TEST_F(PurchaseReports, TransferNotesOnePerWarehouseOfThePeriodInTheBoxes)
{
    db::dmKUV().exec(Conn::pgConn, QStringLiteral("update data_list set data_incep = '2030-01-01', data_sf = '2030-01-31'"));
    f->btnBonTransfer()->click();
    EXPECT_TRUE(h.sink->texts().isEmpty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(wheres(), (QStringList{"where magazie_sursa = 'M1'", "where magazie_sursa = 'O''B'",
                                     "where magazie_sursa is null"}));
    EXPECT_EQ(opened->files, (QStringList{"rBT_AdaosM1.pdf", "rBT_AdaosO'B.pdf", "rBT_Adaos.pdf"}));
    for (const auto &call : server.calls()) {
        EXPECT_TRUE(call.body.contains(QStringLiteral("reportName=rBT_Adaos;"))) << call.body.toStdString();
        EXPECT_TRUE(call.body.contains(QStringLiteral("dataIncep=2031-05-01T12:00:00Z;dataIncepBal=2031-05-01T12:00:00Z;"
                                                      "dataIncepFin=2031-05-01T12:00:00Z;dataSf=2031-05-31T12:00:00Z;"
                                                      "dataSfBal=2031-05-31T12:00:00Z;dataSfFin=2031-05-31T12:00:00Z;"
                                                      "monedaRaportare=Lei;titluRaport=;")))
            << call.body.toStdString();
    }
    EXPECT_EQ(db::dmKUV().query(Conn::pgConn, QStringLiteral("select data_incep from data_list")).date(0, 0), may1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A month without receipts: no note, nothing said.
    f->dataIncep()->setDate(QDate(2032, 1, 1));
    f->dataSf()->setDate(QDate(2032, 1, 31));
    f->btnBonTransfer()->click();
    EXPECT_EQ(server.calls().size(), 3);
    EXPECT_TRUE(h.sink->texts().isEmpty());
}

// A failure at the second warehouse: the first note stays opened, the error is shown, the rest is
// not printed and the cursor is back.
TEST_F(PurchaseReports, AFailureStopsTheTransferNotesAtThatWarehouse)
{
    opened->onOpen = [this] { server.mode = FakeReportServer::Mode::Fault; };
    f->btnBonTransfer()->click();
    EXPECT_EQ(opened->files, QStringList{"rBT_AdaosM1.pdf"});
    EXPECT_EQ(server.calls().size(), 2);
    ASSERT_EQ(h.sink->shown.size(), 1u);
    EXPECT_TRUE(h.sink->shown[0].text.contains(server.faultMessage)) << h.sink->shown[0].text.toStdString();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The receipt report prints the period in the boxes with no filter; a PDF the shell will not open
// is said once per press, however many notes it refused; the daily journal is not ready.
TEST_F(PurchaseReports, ReceiptReportRefusedOpeningsAndTheJournalNotReady)
{
    f->btnNirCuAdaos()->click();
    ASSERT_EQ(server.calls().size(), 1);
    EXPECT_TRUE(server.calls()[0].body.contains(QStringLiteral("reportName=rAnalizaNirAdaos;")));
    EXPECT_EQ(wheres(), QStringList{""});
    EXPECT_EQ(opened->files, QStringList{"rAnalizaNirAdaos.pdf"});
    EXPECT_TRUE(h.sink->texts().isEmpty());

    opened->code = 31;
    f->btnBonTransfer()->click();
    EXPECT_EQ(opened->files.size(), 4);
    EXPECT_EQ(h.sink->texts(), QStringList{report::shellCodeText(31)});
    h.sink->shown.clear();
    f->btnNirCuAdaos()->click();
    EXPECT_EQ(h.sink->texts(), QStringList{report::shellCodeText(31)});

    h.sink->shown.clear();
    f->btnJurnalMiscari()->click();
    EXPECT_EQ(h.sink->texts(), QStringList{"Lista in curs de elaborare"});
    EXPECT_EQ(server.calls().size(), 5);

    // An empty date prints nothing and names the box.
    h.sink->shown.clear();
    f->dataSf()->clear();
    f->btnNirCuAdaos()->click();
    EXPECT_EQ(h.sink->texts(), QStringList{"Completati data de sfarsit!"});
    EXPECT_EQ(server.calls().size(), 5);
}

// The purchase and journal menu ids open their forms once every form is registered.
TEST_F(Purchases, TheMenuIdsOfPurchasesAndJournalsOpenTheirForms)
{
    const QStringList unbuilt = shell::unbuiltMenuIds();
    for (const char *id : {"Analiza Cumparari", "Analiza Cumparari pe Furnizori,Articole,Activitati",
                           "Analiza Nir Cu Adaos", "Jurnale modificari", "Jurnal Politica pret Client"}) {
        EXPECT_FALSE(unbuilt.contains(QLatin1String(id))) << id;
        const QString cls = shell::formClassForMenuId(QLatin1String(id));
        QWidget *w = ui::FormRegistry::instance().get(cls);
        ASSERT_NE(w, nullptr) << id;
        EXPECT_TRUE(qobject_cast<AnalysisForm *>(w) || qobject_cast<TfrmJurnaleModificari *>(w)) << id;
    }
}
