"""Prints the figures of one bench/run as a table of ratios.

    python3 bench/report.py [--markdown] RESULTS
RESULTS holds "name value" lines from bench/run, kuv_bench and pandas_read.py.
"""
import sys


def main():
    args = [a for a in sys.argv[1:] if a != "--markdown"]
    markdown = "--markdown" in sys.argv
    v = {}
    period = None
    with open(args[0]) as f:
        for line in f:
            parts = line.split()
            if len(parts) == 3 and parts[0] == "sales_period":
                period = (parts[1], parts[2])
            if len(parts) == 2:
                try:
                    v[parts[0]] = float(parts[1])
                except ValueError:
                    pass

    rows = []  # (what, client, reference name, reference, ratio, goal, met)

    def compare(what, client, ref_name, ref, goal=None, test=None, unit="s"):
        if client not in v or ref not in v:
            return
        a, b = v[client], v[ref]
        ratio = a / b if b else float("nan")
        met = "" if test is None else ("yes" if test(ratio) else "NO")
        rows.append((what, fmt(a, unit), ref_name, fmt(b, unit), f"{ratio:.2f}x", goal or "", met))

    def alone(what, key, note="", unit="s"):
        if key in v:
            rows.append((what, fmt(v[key], unit), "", "", "", note, ""))

    def fmt(x, unit):
        if unit == "s":
            return f"{x:.3f} s"
        if unit == "MB":
            return f"{x / 1e6:.0f} MB"
        return f"{x:.0f}"

    compare("load: query into RowSet", "load_fetch_s", "psql \\copy to /dev/null", "copy_s")
    if "load_fetch_s" in v and "load_grid_s" in v:
        v["load_shown_s"] = v["load_fetch_s"] + v["load_grid_s"]
    compare("load: query + grid drawn", "load_shown_s", "psql \\copy to /dev/null", "copy_s", "<= 1.5x", lambda r: r <= 1.5)
    compare("load: query + grid drawn", "load_shown_s", "pandas.read_sql (psycopg2)", "pandas_read_s", "< 1x", lambda r: r < 1)
    compare("memory: RSS added by the RowSet", "rss_fetch_bytes", "COPY text", "copy_bytes", unit="MB")
    compare("memory: RSS added, RowSet + grid", "rss_grid_bytes", "COPY text", "copy_bytes", "<= 2x", lambda r: r <= 2, unit="MB")
    compare("group by judet + 3 sums (grid)", "group_grid_s", "server GROUP BY", "group_server_s", "< 1x", lambda r: r < 1)
    compare("xlsx export (grid)", "xlsx_grid_s", "bare libxlsxwriter loop", "xlsx_bare_s", "<= 1.3x", lambda r: r <= 1.3)
    compare("xlsx export (grid)", "xlsx_grid_s", "pandas to_excel", "pandas_xlsx_s")
    alone("grid: sort by client (text)", "sort_text_s")
    alone("grid: sort by client, descending", "sort_desc_s")
    alone("grid: sort by valoare (numeric)", "sort_number_s")
    alone("engine: sort a text of 1,000,000 distinct values", "sort_text_1m_engine_s")
    alone("grid: filter client LIKE '%brânz%'", "filter_like_s", f"{v.get('filter_rows', 0):.0f} rows")
    alone("grid: filter judet = 'Iași'", "filter_equal_s")
    alone("grid: scroll to the last row", "scroll_end_s", f"{v.get('scroll_end_cells_read', 0):.0f} cells read")
    alone("grid: scroll bar jump (worst of 101)", "scroll_step_max_s",
          f"{v.get('scroll_step_cells_read', 0):.0f} cells read a jump")
    compare("Analiza Vanzari: search to grid drawn", "sales_search_s", "psql \\copy of its query", "sales_copy_s",
            "<= 1.5x", lambda r: r <= 1.5)
    compare("Analiza Vanzari: its query into RowSet", "sales_fetch_s", "psql \\copy of its query", "sales_copy_s")
    compare("Analiza Vanzari: server executing the query", "sales_server_s", "psql \\copy of its query", "sales_copy_s")
    alone("Analiza Vanzari: rows into its grid, drawn", "sales_grid_s")
    compare("Analiza Vanzari: RSS added by the search", "sales_rss_bytes", "COPY text", "sales_copy_bytes", unit="MB")

    head = ("measure", "client", "against", "reference", "ratio", "goal", "met")
    if markdown:
        print("| " + " | ".join(head) + " |")
        print("|" + "|".join("---" for _ in head) + "|")
        for r in rows:
            print("| " + " | ".join(r) + " |")
    else:
        widths = [max(len(str(r[i])) for r in rows + [head]) for i in range(len(head))]
        for r in [head] + rows:
            print("  ".join(str(c).ljust(w) for c, w in zip(r, widths)).rstrip())
    print()
    if "rows" in v:
        print(f"{v.get('rows', 0):.0f} rows x {v.get('columns', 0):.0f} columns, "
              f"COPY text {v.get('copy_bytes', 0) / 1e6:.0f} MB, {v.get('cores', 0):.0f} cores; "
              f"group sums equal to the server's: {'yes' if v.get('group_sums_match') == 1 else 'NO'}; "
              f"filter rows equal to the server's: {'yes' if v.get('filter_rows') == v.get('filter_rows_server') else 'NO'}")
    if "sales_rows" in v:
        span = f"{period[0]} to {period[1]}" if period else "the demo year"
        print(f"Analiza Vanzari: demo of {v.get('sales_demo_lines', 0):,.0f} sales lines (invoices, cash receipts, "
              f"delivery notes), {span}; the form reads {v['sales_rows']:,.0f} rows x "
              f"{v.get('sales_columns', 0):.0f} columns, COPY text {v.get('sales_copy_bytes', 0) / 1e6:.0f} MB, "
              f"{v.get('cores', 0):.0f} cores; grid rows equal to the query's: "
              f"{'yes' if v.get('sales_grid_rows') == v['sales_rows'] == v.get('sales_fetch_rows') else 'NO'}, "
              f"to psql's: {'yes' if v['sales_rows'] == v.get('sales_copy_rows') else 'NO'}")
    missed = [r for r in rows if r[6] == "NO"]
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
