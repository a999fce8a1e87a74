// The grid's steps on generated rows, without a server: a million sales lines of 20 columns in a
// 1280x800 grid, or as many columns as asked (the 20 repeated) in a grid of the size asked. Prints
// "name value" lines: the hand-over, the first paint after it, the view's layout of every row and
// the steps of bench/grid_steps.h.
//
//   kuv_bench_grid_steps [--rows N] [--columns N] [--width W] [--height H] [--steps N] [--formats]
//   (--formats: the sums shown as "#,##0.00" and the dates as "dd.mm.yyyy", as the analyses show them)

#include "bench_common.h"
#include "grid_steps.h"

#include "db/rowset.h"
#include "ui/grid_handover.h"

#include <QElapsedTimer>
#include <QTreeView>

#include <cstdio>
#include <string>

namespace {

// Settings of one run, with their defaults. The command line raises each number to a least value
// (1 for rows, columns and steps, 100 for width and height), so makeRows always gets at least one
// column and one row.
struct Options {
    int rows = 1000000;
    int columns = 20;
    int width = 1280;
    int height = 800;
    int steps = 80;
    bool formats = false;
};

// makeRows picks from these lists with the literal moduli 14, 6 and 5. Whoever shortens a list
// must lower its modulus too, or the index runs past the end.
const char *const counties[] = {"Alba", "Argeș", "Bacău", "Bistrița-Năsăud", "Brăila", "București", "Călărași",
                                "Caraș-Severin", "Constanța", "Dâmbovița", "Ialomița", "Maramureș", "Sălaj", "Timiș"};
const char *const places[] = {"Câmpulung", "Râmnicu Sărat", "Târgu Jiu", "Sfântu Gheorghe", "Piatra Neamț", "Mediaș"};
const char *const firms[] = {"SC Țesătoria", "SC Brânzeturi", "SC Pâine și Lapte", "SC Oțelăria", "SC Grădina Ștefan"};
const char *const articles[] = {"Făină albă", "Zahăr tos", "Ulei de floarea-soarelui", "Brânză telemea", "Pâine feliată"};
const char *const agents[] = {"Ștefănescu Ioana", "Bălănescu Mihai", "Țurcanu Ana", "Măgureanu Dan", "Vîlcu Elena"};
const char *const units[] = {"buc", "kg", "l", "bax", "set"};
const char *const stores[] = {"Depozit Central", "Depozit Nord", "Magazin Brăila", "Magazin Iași", "Tranzit"};

// The 20 columns of the benchmark's sales lines, repeated until `columns`.
db::RowSet makeRows(const Options &o)
{
    using db::ColType;
    struct Col {
        const char *name;
        ColType type;
        int scale;
    };
    // Column c takes its name, type and scale from entry c % 20, and the switch below fills it by
    // the same number, so the two orders must stay in step. Scale is the count of decimals of a
    // Decimal column; the other types carry -1.
    const Col base[] = {{"id", ColType::Int, -1},          {"nr_document", ColType::Int, -1},   {"data_document", ColType::Date, -1},
                        {"data_scadenta", ColType::Date, -1}, {"cod_client", ColType::Int, -1}, {"client", ColType::Text, -1},
                        {"judet", ColType::Text, -1},      {"localitate", ColType::Text, -1},   {"agent", ColType::Text, -1},
                        {"cod_articol", ColType::Text, -1}, {"articol", ColType::Text, -1},     {"um", ColType::Text, -1},
                        {"gestiune", ColType::Text, -1},   {"cantitate", ColType::Decimal, 4},  {"pret_unitar", ColType::Decimal, 4},
                        {"valoare", ColType::Decimal, 2},  {"tva", ColType::Decimal, 2},        {"total", ColType::Decimal, 2},
                        {"discount", ColType::Decimal, 2}, {"zile_intarziere", ColType::Int, -1}};
    db::RowSet::Builder b;
    // Repeated columns get the round as a suffix to keep names distinct: column 25 repeats entry 5
    // and is called "client_1".
    for (int c = 0; c < o.columns; ++c) {
        const Col &k = base[c % 20];
        b.addColumn(c < 20 ? QString::fromLatin1(k.name) : QStringLiteral("%1_%2").arg(QLatin1String(k.name)).arg(c / 20),
                    k.type, k.scale);
    }
    b.reserve(size_t(o.rows));
    // The fixed seed gives the same rows on every run with the same column count. Columns 3 and 18
    // draw a number for each cell, their repeats included, so another --columns can shift the
    // values of the later rows, while another --rows leaves the earlier ones as they were.
    quint64 seed = 42;
    const auto next = [&seed] {
        // The multiplication wraps at 64 bits by design. The result keeps the top 31 bits, since
        // the low bits of such a generator repeat after short cycles.
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return quint32(seed >> 33);
    };
    std::string text;
    // Date cells hold a Julian day number. The offset r % 730 spreads them from 2023-01-01 to
    // 2024-12-30.
    const int64_t day0 = QDate(2023, 1, 1).toJulianDay();
    for (int r = 0; r < o.rows; ++r) {
        const int client = 1 + int(next() % 19999), article = 1 + int(next() % 49999);
        const int64_t qty = next() % 1000000, price = next() % 5000000;
        // Decimal cells are integers without their point. Quantity and price have 4 decimals each,
        // so the product has 8, and dividing by 1000000 leaves the 2 of "valoare": 25000 (2.5)
        // times 100000 (10) gives 2500, that is 25.00. The largest product is about 5e12, which
        // needs the 64-bit type.
        const int64_t value = qty * price / 1000000;
        for (int c = 0; c < o.columns; ++c) {
            switch (c % 20) {
            case 0: b.setInt(c, r + 1); break;
            // Four rows in a row share a document number: rows 0 to 3 get 100000, row 4 gets
            // 100001.
            case 1: b.setInt(c, 100000 + r / 4); break;
            case 2: b.setInt(c, day0 + r % 730); break;
            case 3:
                // About one due date in twenty is null; the others fall 30 days after the
                // document's date.
                if (next() % 20 == 0)
                    b.setNull(c);
                else
                    b.setInt(c, day0 + r % 730 + 30);
                break;
            case 4: b.setInt(c, client); break;
            case 5:
                // The name follows from the client number alone, but two numbers can share one:
                // clients 8 and 13 both give "SC Oțelăria 1 SRL".
                text = std::string(firms[client % 5]) + ' ' + std::to_string(client / 8) + " SRL";
                b.setBuffer(c, text);
                break;
            case 6: b.setBuffer(c, counties[client % 14]); break;
            case 7: b.setBuffer(c, places[client % 6]); break;
            case 8:
                text = std::string("Agent ") + agents[client % 5];
                b.setBuffer(c, text);
                break;
            case 9:
                // Adding 100000 and cutting the first digit pads with zeros to five digits:
                // article 42 becomes "ART00042".
                text = "ART" + std::to_string(100000 + article).substr(1);
                b.setBuffer(c, text);
                break;
            case 10:
                // Both parts depend on article % 500, so the column has at most 500 distinct texts
                // however many rows there are.
                text = std::string(articles[article % 5]) + ' ' + std::to_string(article % 500) + " g";
                b.setBuffer(c, text);
                break;
            case 11: b.setBuffer(c, units[article % 5]); break;
            case 12: b.setBuffer(c, stores[r % 5]); break;
            case 13: b.setInt(c, qty); break;
            case 14: b.setInt(c, price); break;
            case 15: b.setInt(c, value); break;
            // Integer division drops the fraction of a cent. The total in column 17 repeats the
            // same expression, so it equals value plus tax exactly: 2500 gives 475 and 2975.
            case 16: b.setInt(c, value * 19 / 100); break;
            case 17: b.setInt(c, value + value * 19 / 100); break;
            case 18:
                // About three discounts in ten are null, the rest are a twentieth of the value.
                if (next() % 10 < 3)
                    b.setNull(c);
                else
                    b.setInt(c, value / 20);
                break;
            default: b.setInt(c, r % 90); break;
            }
        }
        b.endRow();
    }
    return b.finish();
}

} // namespace

int main(int argc, char **argv)
{
    return bench::benchMain(argc, argv, "kuv_bench_grid_steps", [](const QStringList &args) {
        Options o;
        for (int i = 1; i < args.size(); ++i) {
            const QString a = args[i];
            // Takes the following argument and moves i past it. A missing or non-numeric value
            // counts as 0, which the std::max at each option lifts to its minimum, so "--rows x"
            // runs with one row.
            auto next = [&] { return i + 1 < args.size() ? args[++i].toInt() : 0; };
            if (a == QLatin1String("--rows")) o.rows = std::max(1, next());
            else if (a == QLatin1String("--columns")) o.columns = std::max(1, next());
            else if (a == QLatin1String("--width")) o.width = std::max(100, next());
            else if (a == QLatin1String("--height")) o.height = std::max(100, next());
            else if (a == QLatin1String("--steps")) o.steps = std::max(1, next());
            else if (a == QLatin1String("--formats")) o.formats = true;
            else {
                std::fprintf(stderr, "usage: kuv_bench_grid_steps [--rows N] [--columns N] [--width W] [--height H] [--steps N] [--formats]\n");
                return 2;
            }
        }
        const db::RowSet rows = makeRows(o);
        ui::DataGrid grid;
        grid.resize(o.width, o.height);
        // The columns are set before the grid is shown and filled, so the cost of formatting falls
        // into the paints and steps timed below.
        if (o.formats) {
            QList<ui::ColumnSpec> columns;
            for (int c = 0; c < rows.columnCount(); ++c) {
                ui::ColumnSpec spec(rows.columnName(c));
                if (rows.columnType(c) == db::ColType::Decimal)
                    spec.displayFormat = QStringLiteral("#,##0.00");
                else if (rows.columnType(c) == db::ColType::Date)
                    spec.displayFormat = QStringLiteral("dd.mm.yyyy");
                columns << spec;
            }
            grid.setColumns(columns);
        }
        grid.show();
        // The empty grid is shown and settled before the clock starts, to keep the window's own
        // opening out of the hand-over's figure.
        bench::settle(grid, grid);
        QElapsedTimer t;
        t.start();
        ui::handOverRows(grid, rows);
        bench::report("grid_hand_over_ms", t.nsecsElapsed() / 1e6);
        // Must come straight after the hand-over: it times what is still queued as well as the
        // paint, and running events in between would take that work out of the figure.
        bench::report("grid_first_paint_ms", bench::gridFirstPaintMs(grid));
        // the view's layout of every row, the hand-over's longest block on a large result
        t.start();
        grid.view()->doItemsLayout();
        bench::report("grid_items_layout_ms", t.nsecsElapsed() / 1e6);
        bench::reportGridSteps(grid, QByteArray(), o.steps);
        return 0;
    });
}
