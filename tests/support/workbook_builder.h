#pragma once

// Test workbooks written with the XLSX library: several sheets, any of them the active one.

#include <QString>
#include <string>
#include <variant>
#include <vector>
#include <xlsxwriter.h>

namespace testing_support {

struct Blank {};
// A date, time or both, shown with the given number format.
struct DateCell {
    lxw_datetime value;
    const char *format;
};
// A formula whose stored result is an error ("#N/A").
struct ErrorCell {
    const char *text;
};
using Cell = std::variant<Blank, std::string, double, bool, DateCell, ErrorCell>;
using Rows = std::vector<std::vector<Cell>>;

struct SheetSpec {
    std::string name;
    Rows rows;
};

// Writes the sheets in order; the sheet at `active` is the one the workbook opens on.
// With `inlineStrings` the texts are written in the cells themselves (the library's low-memory mode)
// instead of the shared table.
inline bool writeWorkbook(const QString &path, const std::vector<SheetSpec> &sheets, size_t active,
                          bool inlineStrings = false)
{
    lxw_workbook_options options{};
    options.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
    lxw_workbook *book = workbook_new_opt(path.toUtf8().constData(), &options);
    if (!book)
        return false;
    for (size_t s = 0; s < sheets.size(); ++s) {
        lxw_worksheet *ws = workbook_add_worksheet(book, sheets[s].name.c_str());
        for (size_t r = 0; r < sheets[s].rows.size(); ++r) {
            const auto &row = sheets[s].rows[r];
            for (size_t c = 0; c < row.size(); ++c) {
                const auto rr = lxw_row_t(r);
                const auto cc = lxw_col_t(c);
                std::visit(
                    [&](const auto &v) {
                        using T = std::decay_t<decltype(v)>;
                        if constexpr (std::is_same_v<T, std::string>) {
                            worksheet_write_string(ws, rr, cc, v.c_str(), nullptr);
                        } else if constexpr (std::is_same_v<T, double>) {
                            worksheet_write_number(ws, rr, cc, v, nullptr);
                        } else if constexpr (std::is_same_v<T, bool>) {
                            worksheet_write_boolean(ws, rr, cc, v ? 1 : 0, nullptr);
                        } else if constexpr (std::is_same_v<T, DateCell>) {
                            lxw_format *f = workbook_add_format(book);
                            format_set_num_format(f, v.format);
                            lxw_datetime d = v.value;
                            worksheet_write_datetime(ws, rr, cc, &d, f);
                        } else if constexpr (std::is_same_v<T, ErrorCell>) {
                            worksheet_write_formula_str(ws, rr, cc, "=NA()", nullptr, v.text);
                        }
                    },
                    row[c]);
            }
        }
        if (s == active)
            worksheet_activate(ws);
    }
    return workbook_close(book) == LXW_NO_ERROR;
}

} // namespace testing_support
