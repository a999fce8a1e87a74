// The producer-code import of a large sheet: "Importa Fisier Excel" in a fresh process, from the
// click to the completion message (the sheet read, shown and loaded into the staging table).
// Prints "name value" lines; bench/run --import puts them beside Python reading the same file
// with openpyxl and loading it with psycopg2's copy_expert.
//
//   kuv_bench_import --make FILE --rows N      writes the sheet (5 columns: texts, a number, a date)
//   kuv_bench_import --port N --file FILE [--host H] [--database D]

#include "bench_common.h"
#include "db/dm_kuv.h"
#include "forms/all_forms.h"
#include "services/imports/sheet_import.h"
#include "shell/login_state.h"
#include "ui/form_registry.h"

#include <QElapsedTimer>
#include <QPushButton>

#include <cstdio>
#include <stdexcept>
#include <xlsxwriter.h>

namespace {

// Writes a header row and `rows` data rows computed from the row number, so the same count always
// gives the same cells. With 0 rows the sheet has the header alone.
void make(const QString &path, int rows)
{
    lxw_workbook_options options{};
    // In this mode the library keeps only the current row in memory and cannot go back to an
    // earlier one, which is why the loop below finishes each row before the next.
    options.constant_memory = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(path.toUtf8().constData(), &options);
    if (!book)
        throw std::runtime_error("cannot create the workbook");
    lxw_worksheet *ws = workbook_add_worksheet(book, "Coduri");
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(date, "dd.mm.yyyy");
    const char *headers[] = {"Articol", "CodArt", "Detaliu Text", "Pret-%", "Data Pret"};
    for (int c = 0; c < 5; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), headers[c], nullptr);
    char text[64];
    for (int r = 1; r <= rows; ++r) {
        std::snprintf(text, sizeof text, "%d", r);
        worksheet_write_string(ws, lxw_row_t(r), 0, text, nullptr);
        // 7 and the modulus share no factor, so codes do not repeat while rows stay below the
        // modulus: row 1 gives "P-0000007", row 2 "P-0000014".
        std::snprintf(text, sizeof text, "P-%07d", r * 7 % 9999991);
        worksheet_write_string(ws, lxw_row_t(r), 1, text, nullptr);
        std::snprintf(text, sizeof text, "ARTICOL BENCH %06d", r);
        worksheet_write_string(ws, lxw_row_t(r), 2, text, nullptr);
        // Prices climb in quarters from 0 to 999.75 and start again every 4000 rows.
        worksheet_write_number(ws, lxw_row_t(r), 3, 0.25 * (r % 4000), nullptr);
        // A date in a sheet is a day count that only the cell's format turns into a date: 45000
        // shows as 15.03.2023. The dates repeat after 700 rows.
        worksheet_write_number(ws, lxw_row_t(r), 4, 45000 + r % 700, date);
    }
    // Closing is what assembles the file on disk, so a failed write shows up here.
    if (workbook_close(book) != LXW_NO_ERROR)
        throw std::runtime_error("cannot write the workbook");
}

// Sets up what the form relies on (message sink, user, connections, registered forms), then clicks
// its import button and checks the outcome before any figure is printed.
int run(const QString &host, int port, const QString &database, const QString &file)
{
    // Collects the messages the import sends, so that their texts can be compared after the click.
    auto sink = std::make_shared<bench::RecordingSink>();
    platform::setMessageSink(sink);
    shell::gl().glUser = QStringLiteral("KUV");
    db::TdmKUV dm;
    dm.configureConnections(host, database, QString::number(port));
    forms::registerAllForms();

    using services::imports::TfrmImportExcelCodLaProducator;
    auto *form = ui::FormRegistry::instance().get<TfrmImportExcelCodLaProducator>(
        QStringLiteral("TfrmImportExcelCodLaProducator"));
    if (!form)
        throw std::runtime_error("TfrmImportExcelCodLaProducator is not registered");
    // Answers the file dialog with the given path, so the click needs no operator. The path is
    // captured by value because the function is stored beyond this statement.
    TfrmImportExcelCodLaProducator::setOpenDialog([file](QWidget *) { return file; });
    form->resize(1366, 700);
    form->show();
    QCoreApplication::processEvents();

    // Both starting points are taken with the form already on screen, which leaves the cost of
    // building and showing it out of the import's figures.
    const double before = bench::residentBytes();
    const bench::SearchCost cost;
    QElapsedTimer timer;
    timer.start();
    form->importButton()->click();
    // Pending events and a forced repaint belong to the timed part: the import counts as done once
    // the form is drawn again.
    QCoreApplication::processEvents();
    form->repaint();
    const double took = double(timer.nsecsElapsed()) / 1e9;
    // Success means exactly this one message. Any other text, an additional one or none at all
    // ends the run with the collected messages as the error.
    if (sink->texts != QStringList{QStringLiteral("Fisierul Excel a fost importat!")})
        throw std::runtime_error(sink->texts.join(QLatin1Char('\n')).toStdString());
    bench::report("import_client_s", took);
    bench::report("import_client_rss_bytes", bench::residentBytes() - before);
    // pg_temp is private to a database session, so the count has to go through the data module's
    // own connection; a separate one would not see the staging table.
    bench::report("import_client_rows",
                  dm.query(db::Conn::pgConn, QStringLiteral("select count(*) from pg_temp.a_upd_codp")).value(0, 0).toDouble());
    cost.reportAfter("import_client");
    bench::endProcess(); // timed from outside as a whole process
}

} // namespace

int main(int argc, char **argv)
{
    return bench::benchMain(argc, argv, "kuv_bench_import", [](const QStringList &args) {
        QString host = QStringLiteral("127.0.0.1");
        QString database = QStringLiteral("kuv1");
        QString file;
        QString makeFile;
        int port = 0;
        int rows = 0;
        for (int i = 1; i < args.size(); ++i) {
            const QString &a = args[i];
            // A missing value comes back as an empty string, which turns into port 0 or an empty
            // file name and is refused by the check below.
            auto next = [&] { return i + 1 < args.size() ? args[++i] : QString(); };
            if (a == QLatin1String("--port")) port = next().toInt();
            else if (a == QLatin1String("--host")) host = next();
            else if (a == QLatin1String("--database")) database = next();
            else if (a == QLatin1String("--file")) file = next();
            else if (a == QLatin1String("--make")) makeFile = next();
            else if (a == QLatin1String("--rows")) rows = next().toInt();
            else {
                std::fprintf(stderr, "usage: kuv_bench_import --make FILE --rows N | --port N --file FILE\n");
                return 2;
            }
        }
        // Making the sheet needs no server, so this branch comes before the port check and wins
        // when both kinds of options are given.
        if (!makeFile.isEmpty()) {
            make(makeFile, rows);
            return 0;
        }
        if (port <= 0 || file.isEmpty()) {
            std::fprintf(stderr, "kuv_bench_import: --port and --file are required\n");
            return 2;
        }
        return run(host, port, database, file);
    });
}
