"""Prints the figures of one bench/run as a table of ratios, each goal checked as it is written.

    python3 bench/report.py [--markdown] RESULTS
RESULTS holds "name value" lines from bench/run, kuv_bench and pandas_read.py; a name given more
than once (one line a run) is shown as "min / median" of its runs, and ratios are taken min to
min and median to median. A goal is met when the median meets it (and said so of the min too).
Exit status 1 when a goal is missed.
"""
import statistics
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
                    v.setdefault(parts[0], []).append(float(parts[1]))
                except ValueError:
                    pass

    def low(key):
        return min(v[key])

    def mid(key):
        return statistics.median(v[key])

    def fmt(x, unit):
        if unit == "s":
            return f"{x:.3f} s" if x >= 0.001 or x == 0 else f"{x * 1e6:.0f} µs"
        if unit == "MB":
            return f"{x / 1e6:.0f} MB"
        return f"{x:.0f}"

    def both(key, unit):
        if len(v[key]) == 1:
            return fmt(v[key][0], unit)
        return f"{fmt(low(key), unit)} / {fmt(mid(key), unit)}"

    rows = []  # (what, client, reference name, reference, ratio, goal, met)
    missed = []

    def compare(what, client, ref_name, ref, goal="", test=None, unit="s"):
        if client not in v or ref not in v:
            return
        r_min = low(client) / low(ref) if low(ref) else float("nan")
        r_mid = mid(client) / mid(ref) if mid(ref) else float("nan")
        several = len(v[client]) > 1 or len(v[ref]) > 1
        ratio = f"{r_min:.2f}x / {r_mid:.2f}x" if several else f"{r_mid:.2f}x"
        met = ""
        if test is not None:
            met = test(r_mid)
            if several and met == "yes" and test(r_min) != "yes":
                met = "yes (median; not every run)"
            if met.startswith("NO"):
                missed.append(what)
        rows.append((what, both(client, unit), ref_name, both(ref, unit), ratio, goal, met))

    def alone(what, key, note="", goal="", test=None, unit="s"):
        if key not in v:
            return
        met = ""
        if test is not None:
            met = test(max(v[key]))
            if met.startswith("NO"):
                missed.append(what)
        shown = both(key, unit)
        if test is not None and len(v[key]) > 1:
            shown = f"{fmt(mid(key), unit)} median, {fmt(max(v[key]), unit)} worst"
        rows.append((what, shown, "", "", "", goal or note, met))

    def at_most(goal, bar=None):
        def test(r):
            if r <= goal:
                return "yes"
            if bar is not None and r <= bar:
                return "first bar only"
            return "NO"
        return test

    def below(goal):
        return lambda r: "yes" if r < goal else "NO"

    first = "first search in a fresh process, to grid drawn"
    compare(f"{first} (1M x 20)", "first_total_s", "psql \\copy to /dev/null", "copy_s",
            "<= 1.0x (first bar 1.2x)", at_most(1.0, 1.2))
    compare("... of which the query into RowSet", "first_fetch_s", "psql \\copy to /dev/null", "copy_s")
    alone("... of which the rows into the grid, drawn", "first_grid_s")
    compare(f"{first} (2M x 20)", "first_2m_total_s", "psql \\copy to /dev/null", "copy_2m_s",
            "<= 1.0x (first bar 1.2x)", at_most(1.0, 1.2))
    compare(f"{first} (1M x 20)", "first_total_s", "pandas.read_sql, fresh process", "pandas_read_s",
            "7x faster: <= 0.143x", at_most(1 / 7))
    compare("the server's floor: a bare libpq loop reading the binary COPY (1M x 20)", "floor_s",
            "pandas.read_sql, fresh process", "pandas_read_s")
    compare("the server's floor: a bare libpq loop reading the binary COPY (1M x 20)", "floor_s",
            "psql \\copy to /dev/null", "copy_s")
    compare("memory: RSS added by the first search, RowSet + grid", "first_rss_grid_bytes", "COPY text",
            "copy_bytes", "<= 1.2x (first bar 1.4x)", at_most(1.2, 1.4), unit="MB")
    compare("memory: RSS added by the RowSet alone", "first_rss_fetch_bytes", "COPY text", "copy_bytes", unit="MB")
    alone("busy bar: worst gap between frames, whole search", "first_frame_gap_max_s", goal="< 0.060 s (worst run)",
          test=lambda x: "yes" if x < 0.060 else "NO")
    alone("busy bar: worst gap, 2M rows", "first_2m_frame_gap_max_s", goal="< 0.060 s (worst run)",
          test=lambda x: "yes" if x < 0.060 else "NO")
    compare("later searches in one process (warm), to grid drawn", "warm_total_s", "psql \\copy to /dev/null", "copy_s")
    compare("group by judet + 3 sums (grid, best of the repeats)", "group_grid_s", "server GROUP BY", "group_server_s",
            "< 1x", below(1))
    compare("group by judet + 3 sums (grid, best of the repeats)", "group_grid_s", "pandas groupby + sum",
            "pandas_group_s", "< 1x", below(1))
    compare("xlsx export (grid), by turns with the bare loop", "xlsx_grid_s", "bare libxlsxwriter loop", "xlsx_bare_s",
            "<= 1.3x", at_most(1.3))
    compare("xlsx export (grid)", "xlsx_grid_s", "pandas to_excel", "pandas_xlsx_s")
    alone("grid: sort by client (text)", "sort_text_s")
    alone("grid: sort by client, descending", "sort_desc_s")
    alone("grid: sort by valoare (numeric)", "sort_number_s")
    alone("engine: sort a text of 1,000,000 distinct values", "sort_text_1m_engine_s")
    alone("grid: filter client LIKE '%brânz%'", "filter_like_s", f"{v.get('filter_rows', [0])[0]:.0f} rows")
    alone("grid: filter judet = 'Iași'", "filter_equal_s")
    alone("grid: scroll to the last row", "scroll_end_s", f"{v.get('scroll_end_cells_read', [0])[0]:.0f} cells read")
    alone("grid: scroll bar jump (worst of 101)", "scroll_step_max_s",
          f"{v.get('scroll_step_cells_read', [0])[0]:.0f} cells read a jump")
    compare("Analiza Vanzari: first search in a fresh process, to grid drawn", "sales_first_search_s",
            "psql \\copy of its query", "sales_copy_s", "<= 1.0x", at_most(1.0))
    alone("Analiza Vanzari: busy bar's worst gap between frames", "sales_first_frame_gap_max_s",
          goal="< 0.060 s (worst run)", test=lambda x: "yes" if x < 0.060 else "NO")
    compare("Analiza Vanzari: its query into RowSet (one run)", "sales_fetch_s", "psql \\copy of its query", "sales_copy_s")
    compare("Analiza Vanzari: server executing the query", "sales_server_s", "psql \\copy of its query", "sales_copy_s")
    alone("Analiza Vanzari: rows into its grid, drawn", "sales_grid_s")
    compare("Analiza Vanzari: RSS added by the search", "sales_rss_bytes", "COPY text", "sales_copy_bytes", unit="MB")
    compare("Analiza Documente pe Comenzi (a year, detail level): first search in a fresh process, to grid drawn",
            "orders_doc_first_search_s", "psql \\copy of its two queries", "orders_doc_copy_s", "<= 1.5x", at_most(1.5))
    compare("Analiza Incasari/Plati pe Comenzi (a year): first search in a fresh process, to grid drawn",
            "orders_incpl_first_search_s", "psql \\copy of its query", "orders_incpl_copy_s", "<= 1.5x", at_most(1.5))
    compare("Contare Documente (a month): first search in a fresh process, to grid drawn",
            "contare_first_search_s", "psql \\copy of its query", "contare_copy_s", "<= 1.5x", at_most(1.5))
    compare("Stergere Preturi (Partener Articol): Cauta in a fresh process, to grid drawn", "cleanup_search_s",
            "psql \\copy of its query", "cleanup_search_copy_s", "<= 1.5x", at_most(1.5))
    compare("Stergere Preturi (Partener Articol): Sterge Preturi of 10,000 prices, to grid drawn", "cleanup_delete_s",
            "psql running the same single deletes", "cleanup_delete_psql_s", "<= 2x", at_most(2.0))
    compare("Actualizare cod la producator: import of a 200,000-row, 5-column sheet, fresh process", "import_client_s",
            "python3 openpyxl (read-only) + psycopg2 copy_expert", "import_python_s", "<= 0.33x", at_most(0.33))
    compare("Analiza Comparativa Vanzari (pe luni): first search in a fresh process, to grid drawn",
            "comparativ_first_search_s", "psql \\copy of its query", "comparativ_copy_s", "<= 1.5x", at_most(1.5))
    compare("Analiza Comparativa Vanzari (pe luni): server executing the query", "comparativ_server_s",
            "psql \\copy of its query", "comparativ_copy_s")
    compare("Analiza Vanzari pentru ANM: first search in a fresh process, to grid drawn", "anm_first_search_s",
            "psql running the same statements", "anm_copy_s", "<= 1.5x", at_most(1.5))
    for search, what in (("toate", "toate, empty text"), ("mijloc", "Mijloc 'qcf', active")):
        compare(f"article list Cauta ({what}), fresh process, layout applied, to grid drawn",
                f"articol_{search}_first_search_s", "psql \\copy of its query, same values",
                f"articol_{search}_copy_s", "<= 1.0x", at_most(1.0))
        alone(f"article list Cauta ({what}): longest stall of the window (no repaint)",
              f"articol_{search}_stall_max_s", test=lambda x: "")  # shown as median and worst

    pivot = "sales pivot (grupa_articol, partener x doc_luna, sum val_poz_lei, all totals)"
    compare(f"{pivot}: engine", "pivot_engine_s", "server GROUPING SETS over libpq (same rows in a table)",
            "pivot_server_s", "<= 1x", at_most(1.0))
    compare(f"{pivot}: engine", "pivot_engine_s", "pandas pivot_table(margins=True), loaded frame",
            "pandas_pivot_s", "< 1x", below(1))
    compare(f"{pivot}: engine", "pivot_engine_s", "server GROUPING SETS over the form's query (one run)",
            "pivot_server_query_s")
    alone("... loading the form's rows into RowSet (apart)", "pivot_load_s", f"{v.get('pivot_rows', [0])[0]:.0f} rows")
    alone("... pandas loading the four columns (apart)", "pandas_pivot_load_s")
    alone("... the pivot made and drawn in its widget (once)", "pivot_drawn_s")
    alone("... a paint of the pivot widget as it stands", "pivot_paint_s")
    compare("sales pivot: doc_luna moved to the rows (engine)", "pivot_moved_engine_s",
            "server GROUPING SETS of the new layout", "pivot_moved_server_s", "<= 1x", at_most(1.0))
    compare("sales pivot: collapse all (engine)", "pivot_collapse_all_s", "grid grouping grupa_articol, partener + sum, drawn",
            "pivot_grid_group_s", "<= 1x", at_most(1.0))
    compare("sales pivot: expand all (engine)", "pivot_expand_all_s", "grid grouping grupa_articol, partener + sum, drawn",
            "pivot_grid_group_s", "<= 1x", at_most(1.0))
    compare("sales pivot: expand all (engine)", "pivot_expand_all_s", "grid engine's grouping + group sums",
            "pivot_grid_group_engine_s")

    products = "charts: Vanzari Produse by articol (N 15, ALTELE), Ruleaza to chart drawn"
    compare(products, "charts_products_s", "psql: plain GROUP BY of the same rows", "charts_psql_products_groupby_s",
            "<= 1.3x", at_most(1.3))
    compare(products, "charts_products_s", "the same GROUP BY on the form's connection, by turns",
            "charts_conn_products_groupby_s")
    compare(products, "charts_products_s", "psql: the two-scan union", "charts_psql_products_union_s")
    compare("... its query alone (psql)", "charts_psql_products_s", "psql: plain GROUP BY of the same rows",
            "charts_psql_products_groupby_s")
    compare("... its query alone (form's connection, by turns)", "charts_conn_products_s",
            "the same GROUP BY on the form's connection", "charts_conn_products_groupby_s")
    compare("... the two-scan union (form's connection, by turns)", "charts_conn_products_union_s",
            "the same GROUP BY on the form's connection", "charts_conn_products_groupby_s")
    timeline = "charts: Vanzari in Timp by zi, Ruleaza to chart drawn"
    compare(timeline, "charts_time_s", "psql: plain GROUP BY of the same rows", "charts_psql_time_groupby_s",
            "<= 1.3x", at_most(1.3))
    compare(timeline, "charts_time_s", "the same GROUP BY on the form's connection, by turns", "charts_conn_time_groupby_s")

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

    def one(key, default=0):
        return v.get(key, [default])[0]

    if "rows" in v:
        runs = len(v.get("first_total_s", []))
        print(f"{one('rows'):.0f} rows x {one('columns'):.0f} columns, COPY text {one('copy_bytes') / 1e6:.0f} MB, "
              f"{one('cores'):.0f} cores; {runs} fresh client processes by turns with as many psql runs "
              f"(min / median); group sums equal to the server's: {'yes' if one('group_sums_match') == 1 else 'NO'}; "
              f"filter rows equal to the server's: {'yes' if v.get('filter_rows') == v.get('filter_rows_server') else 'NO'}")
    if "sales_rows" in v:
        span = f"{period[0]} to {period[1]}" if period else "the demo year"
        same_rows = len(set(v["sales_rows"])) == 1 and v.get("sales_grid_rows", [None])[0] == v["sales_rows"][0]
        print(f"Analiza Vanzari: demo of {one('sales_demo_lines'):,.0f} sales lines (invoices, cash receipts, "
              f"delivery notes), {span}; the form reads {v['sales_rows'][0]:,.0f} rows x "
              f"{one('sales_columns'):.0f} columns, COPY text {one('sales_copy_bytes') / 1e6:.0f} MB, "
              f"{one('cores'):.0f} cores; grid rows equal to the query's: {'yes' if same_rows else 'NO'}, "
              f"to psql's: {'yes' if v['sales_rows'][0] == one('sales_copy_rows', -1) else 'NO'}")
    if "comparativ_rows" in v:
        print(f"Analiza Comparativa Vanzari (pe luni): {v['comparativ_rows'][0]:,.0f} rows x "
              f"{one('comparativ_columns'):.0f} columns over the same span, COPY text "
              f"{one('comparativ_copy_bytes') / 1e3:,.0f} kB; rows equal to psql's: "
              f"{'yes' if v['comparativ_rows'][0] == one('comparativ_copy_rows', -1) else 'NO'}")
    if "cleanup_prices" in v:
        same = v.get("cleanup_search_rows", [None])[0] == one("cleanup_search_copy_rows", -1)
        deleted = v.get("cleanup_delete_rows", [None])[0] == one("cleanup_delete_copy_rows", -1)
        print(f"price clean-up: {one('cleanup_prices'):,.0f} negotiated prices; Cauta lists "
              f"{one('cleanup_search_rows'):,.0f} rows (equal to psql's: {'yes' if same else 'NO'}); "
              f"Sterge Preturi deletes {one('cleanup_delete_rows'):,.0f} rows (as many as psql's deletes: "
              f"{'yes' if deleted else 'NO'}), {one('cleanup_left_rows'):,.0f} left in its list")
    if "articol_count" in v:
        counts = ", ".join(
            f"{s} {one(f'articol_{s}_grid_rows'):,.0f} rows (psql {one(f'articol_{s}_copy_rows'):,.0f}, "
            f"COPY text {one(f'articol_{s}_copy_bytes') / 1e6:.0f} MB)" for s in ("toate", "mijloc"))
        print(f"article list: {one('articol_count'):,.0f} articles; {counts}; rows in every run equal: "
              f"{'yes' if all(len(set(v.get(f'articol_{s}_grid_rows', []))) == 1 for s in ('toate', 'mijloc')) else 'NO'}")
    if "pivot_rows" in v:
        agree = one("pivot_totals_match") == 1
        pandas_total = one("pandas_pivot_grand_total", float("nan"))
        pandas_agree = abs(pandas_total - one("pivot_grand_total")) < 0.01
        print(f"Sales pivot: {one('pivot_rows'):,.0f} rows, {one('pivot_row_groups'):,.0f} row groups, "
              f"{one('pivot_server_cells'):,.0f} cells and totals from the server; grand total {one('pivot_grand_total'):,.2f}; "
              f"{one('pivot_totals_checked'):.0f} totals equal to the server's: {'yes' if agree else 'NO'}; "
              f"grand total equal to pandas': {'yes' if pandas_agree else 'NO'}")
    names = sorted({k.split(".", 1)[1] for k in v if k.startswith("view_s.")},
                   key=lambda n: (not n.startswith("Tfrm"), n))
    if names:
        print()
        head_v = ("form query / view", "rows", "psql \\copy to /dev/null (min / median)")
        lines = [(n, f"{one('view_rows.' + n):,.0f}", both("view_s." + n, "s")) for n in names]
        if markdown:
            print("| " + " | ".join(head_v) + " |")
            print("|---|---:|---|")
            for r in lines:
                print("| " + " | ".join(r) + " |")
        else:
            widths = [max(len(str(r[i])) for r in lines + [head_v]) for i in range(3)]
            for r in [head_v] + lines:
                print("  ".join(str(c).ljust(w) for c, w in zip(r, widths)).rstrip())
    if missed:
        print("goals missed: " + "; ".join(missed))
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
