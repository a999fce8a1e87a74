"""Prints the figures of one bench/run as a table of ratios, then each goal checked as it is written.

    python3 bench/report.py [--markdown] RESULTS
RESULTS holds "name value" lines from bench/run, bench/measure.py and the benchmark programs; a name
given more than once (one line a run) is shown as "min / median" of its runs, and ratios are taken
min to min and median to median. A goal is met when the median meets it.

Every figure says its start line:
  process    a whole fresh process timed from outside, from its start to its end (the client is
             started with the search to run and ends once the grid is drawn), by bench/measure.py;
  statement  from the statement's sending to the last row in place (the client's RowSet, the
             server's floor's last row received);
  in process inside a fresh process, from the search's start (the click) to the grid drawn;
  repeat     the best of --repeat runs inside one process (operations done again and again).
Beside every wall time: CPU seconds (user + system of the process and all its threads) and peak
resident memory, with the memory at rest before the search where the client reports it.
Exit status 1 when a goal is missed (a goal without its figure is not counted as missed).
"""
import statistics
import sys

# Ratios (median) of docs/benchmarks.md's full quiet run, the figures "nothing slower than today"
# is checked against; each on the start line that figure was taken on.
TODAY = [
    ("grouping: group by judet + 3 sums, grid drawn / server GROUP BY", "group_grid_s", "group_server_s", 0.36, "repeat"),
    ("grouping: group by judet + 3 sums, grid drawn / pandas groupby + sum", "group_grid_s", "pandas_group_s", 0.28, "repeat"),
    ("pivot: engine (best of rebuilds) / server GROUPING SETS", "pivot_engine_s", "pivot_server_s", 0.05, "repeat"),
    ("pivot: doc_luna moved to the rows / server GROUPING SETS", "pivot_moved_engine_s", "pivot_moved_server_s", 0.21, "repeat"),
    ("article list Cauta (toate) / psql \\copy", "articol_toate_first_search_s", "articol_toate_copy_s", 0.92,
     "in process / process"),
    ("article list Cauta (Mijloc) / psql \\copy", "articol_mijloc_first_search_s", "articol_mijloc_copy_s", 1.01,
     "in process / process"),
    ("Analiza Vanzari first search / psql \\copy", "sales_first_search_s", "sales_copy_s", 0.98, "in process / process"),
    ("Analiza Documente pe Comenzi / psql \\copy of its two queries", "orders_doc_first_search_s", "orders_doc_copy_s", 0.83,
     "in process / process"),
    ("Analiza Incasari/Plati pe Comenzi / psql \\copy", "orders_incpl_first_search_s", "orders_incpl_copy_s", 1.03,
     "in process / process"),
]

GRID_STEP_MEDIAN_MS = 8.0
FRAME_MS = 16.7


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

    def has(*keys):
        return all(k in v for k in keys)

    def low(key):
        return min(v[key])

    def mid(key):
        return statistics.median(v[key])

    def fmt(x, unit):
        if unit == "s":
            return f"{x:.3f} s" if x >= 0.001 or x == 0 else f"{x * 1e6:.0f} µs"
        if unit == "ms":
            return f"{x:.1f} ms"
        if unit == "MB":
            return f"{x / 1e6:.0f} MB"
        return f"{x:.0f}"

    def both(key, unit):
        if key not in v:
            return ""
        if len(v[key]) == 1:
            return fmt(v[key][0], unit)
        return f"{fmt(low(key), unit)} / {fmt(mid(key), unit)}"

    def one(key, default=0):
        return v.get(key, [default])[0]

    pinned = int(one("pinned_cores", 0))
    cores_text = f"--cores {pinned}" if pinned else f"free cores ({one('cores'):.0f})"

    # One side of a ratio: its wall time, CPU, peak memory and memory at rest (keys, where measured).
    def side(wall, cpu=None, peak=None, rest=None):
        return {"wall": wall, "cpu": cpu, "peak": peak, "rest": rest}

    def proc(prefix, rest=None):
        return side(prefix + "_s", prefix + "_cpu_s", prefix + "_peak_bytes", rest)

    def memory(s):
        if not s["peak"] or s["peak"] not in v:
            return ""
        text = f"{fmt(mid(s['peak']), 'MB')}"
        if s["rest"] and s["rest"] in v:
            text += f" (rest {fmt(mid(s['rest']), 'MB')})"
        return text

    def cpu(s):
        return both(s["cpu"], "s") if s["cpu"] else ""

    rows = []  # (measure, start line, client, CPU, peak, against, reference, CPU, peak, ratio, note); goals below
    missed = []

    def ratio_of(a, b):
        r_min = low(a) / low(b) if low(b) else float("nan")
        r_mid = mid(a) / mid(b) if mid(b) else float("nan")
        several = len(v[a]) > 1 or len(v[b]) > 1
        return r_min, r_mid, (f"{r_min:.2f}x / {r_mid:.2f}x" if several else f"{r_mid:.2f}x")

    def compare(what, line, client, ref_name, ref, goal="", test=None, unit="s", on="wall"):
        if isinstance(client, str):
            client = side(client)
        if isinstance(ref, str):
            ref = side(ref)
        a, b = client[on], ref[on]
        if not has(a, b):
            return
        _, r_mid, ratio = ratio_of(a, b)
        met = ""
        if test is not None:
            met = test(r_mid)
            if met.startswith("NO"):
                missed.append(what)
        rows.append((what, line, both(client["wall"], unit), cpu(client), memory(client), ref_name,
                     both(ref["wall"], unit), cpu(ref), memory(ref), ratio + ("" if on == "wall" else f" ({on})"),
                     goal + (f" {met}" if met else "")))

    def alone(what, line, key, note="", unit="s", worst=False, client=None):
        if key not in v:
            return
        shown = both(key, unit)
        if worst and len(v[key]) > 1:
            shown = f"{fmt(mid(key), unit)} median, {fmt(max(v[key]), unit)} worst"
        c = client or side(key)
        rows.append((what, line, shown, cpu(c), memory(c), "", "", "", "", "", note))

    def at_most(goal):
        return lambda r: "yes" if r <= goal else "NO"

    def below(goal):
        return lambda r: "yes" if r < goal else "NO"

    # --- the first search, 1M and 2M x 20
    client_proc = proc("first_process", "first_rss_rest_bytes")
    first = "first search 1M x 20, to grid drawn"
    compare(first, "process", client_proc, "psql \\copy to /dev/null", proc("copy"))
    compare(first, "process", client_proc, "psql \\copy to /dev/null", proc("copy"), on="cpu")
    compare(first, "process", client_proc, "the server's floor (bare libpq loop, binary COPY)", proc("floor"))
    compare(first, "process", client_proc, "pandas.read_sql + groupby, fresh process", proc("pandas_process"))
    compare("the server's floor (1M x 20)", "process", proc("floor"), "psql \\copy to /dev/null", proc("copy"))
    compare("first search 1M x 20: the query into RowSet", "statement",
            side("first_fetch_s", "first_fetch_cpu_s", "first_fetch_peak_added_bytes"),
            "the server's floor, statement to last row", side("floor_inside_s", "floor_inside_cpu_s"))
    alone("first search 1M x 20, in the running process, to grid drawn", "in process", "first_total_s",
          client=side("first_total_s", "first_cpu_s", "first_peak_bytes", "first_rss_rest_bytes"))
    alone("... of which the rows into the grid, drawn", "in process", "first_grid_s")
    compare("memory: peak resident memory added by the first search (VmHWM less VmRSS at rest)", "in process",
            "first_peak_added_bytes", "COPY text", "copy_bytes", unit="MB")
    compare("memory: resident memory added, RowSet + grid (after the search)", "in process",
            "first_rss_grid_bytes", "COPY text", "copy_bytes", unit="MB")
    compare("memory: whole process peak (ru_maxrss)", "process", "first_process_peak_bytes", "COPY text", "copy_bytes",
            unit="MB")
    alone("busy bar: worst gap between frames, whole search (1M)", "in process", "first_frame_gap_max_s", worst=True)
    compare("first search 2M x 20, to grid drawn", "process", proc("first_2m_process", "first_2m_rss_rest_bytes"),
            "psql \\copy to /dev/null", proc("copy_2m"))
    compare("first search 2M x 20, to grid drawn", "process", proc("first_2m_process", "first_2m_rss_rest_bytes"),
            "psql \\copy to /dev/null", proc("copy_2m"), on="cpu")
    compare("first search 2M x 20, to grid drawn", "process", proc("first_2m_process", "first_2m_rss_rest_bytes"),
            "the server's floor", proc("floor_2m"))
    alone("busy bar: worst gap between frames, whole search (2M)", "in process", "first_2m_frame_gap_max_s", worst=True)
    compare("later searches in one process (warm), to grid drawn", "repeat", "warm_total_s", "psql \\copy to /dev/null",
            proc("copy"))

    # --- grid operations
    compare("group by judet + 3 sums (grid, best of the repeats)", "repeat", "group_grid_s", "server GROUP BY",
            "group_server_s")
    compare("group by judet + 3 sums (grid, best of the repeats)", "repeat", "group_grid_s", "pandas groupby + sum",
            "pandas_group_s")
    compare("xlsx export (grid), by turns with the bare loop, both constant-memory", "repeat",
            side("xlsx_grid_s", "xlsx_grid_cpu_s"), "bare libxlsxwriter loop", side("xlsx_bare_s", "xlsx_bare_cpu_s"))
    compare("xlsx export (grid)", "repeat", "xlsx_grid_s", "pandas to_excel", "pandas_xlsx_s")
    for key, what in (("sort_text_s", "grid: sort by client (text)"), ("sort_desc_s", "grid: sort by client, descending"),
                      ("sort_number_s", "grid: sort by valoare (numeric)"),
                      ("sort_text_1m_engine_s", "engine: sort a text of 1,000,000 distinct values")):
        alone(what, "repeat", key)
    alone("grid: filter client LIKE '%brânz%'", "repeat", "filter_like_s", f"{one('filter_rows'):.0f} rows")
    alone("grid: filter judet = 'Iași'", "repeat", "filter_equal_s")
    alone("grid: scroll to the last row", "repeat", "scroll_end_s", f"{one('scroll_end_cells_read'):.0f} cells read")
    for prefix, grid_name in (("", "1M x 20 grid"), ("sales_", "Analiza Vanzari")):
        alone(f"grid steps, {grid_name}: first paint after the hand-over", "in process", f"{prefix}grid_first_paint_ms",
              unit="ms")
        for step in ("pagedown", "jump", "wheel", "arrow"):
            for stat in ("median", "p90", "worst"):
                alone(f"grid steps, {grid_name}: {step} {stat}", "in process", f"{prefix}grid_{step}_{stat}_ms", unit="ms")

    # --- the forms
    def inside(wall, cost):  # a search timed inside its process, with its CPU and memory (bench::SearchCost)
        return side(wall, cost + "_cpu_s", cost + "_peak_bytes", cost + "_rss_rest_bytes")

    def form(what, prefix, copy_name, copy, goal_today=None):
        compare(f"{what}: first search, to grid drawn", "process", proc(f"{prefix}_process"), copy_name, proc(copy))
        compare(f"{what}: first search, to grid drawn", "process", proc(f"{prefix}_process"), copy_name, proc(copy),
                on="cpu")
        compare(f"{what}: first search, to grid drawn", "in process / process", inside(f"{prefix}_first_search_s",
                f"{prefix}_search"), copy_name, proc(copy))

    form("Analiza Vanzari", "sales", "psql \\copy of its query", "sales_copy")
    alone("Analiza Vanzari: busy bar's worst gap between frames", "in process", "sales_first_frame_gap_max_s", worst=True)
    compare("Analiza Vanzari: server executing the query", "statement", "sales_server_s", "psql \\copy of its query",
            proc("sales_copy"))
    compare("Analiza Vanzari: peak memory added by the search", "in process", "sales_search_peak_added_bytes", "COPY text",
            "sales_copy_bytes", unit="MB")
    form("Analiza Vanzari pentru ANM", "anm", "psql running the same statements", "anm_copy")
    form("Analiza Comparativa Vanzari (pe luni)", "comparativ", "psql \\copy of its query", "comparativ_copy")
    form("Analiza Documente pe Comenzi (a year, detail level)", "orders_doc", "psql \\copy of its two queries",
         "orders_doc_copy")
    form("Analiza Incasari/Plati pe Comenzi (a year)", "orders_incpl", "psql \\copy of its query", "orders_incpl_copy")
    form("Contare Documente (a month)", "contare", "psql \\copy of its query", "contare_copy")
    compare("Stergere Preturi: Cauta, to grid drawn", "process", proc("cleanup_search_process"),
            "psql \\copy of its query", proc("cleanup_search_copy"))
    compare("Stergere Preturi: Cauta, to grid drawn", "in process / process", inside("cleanup_search_s", "cleanup_search_op"),
            "psql \\copy of its query", proc("cleanup_search_copy"))
    compare("Stergere Preturi: Sterge Preturi of 10,000 prices", "process", proc("cleanup_delete_process"),
            "psql running the same single deletes", proc("cleanup_delete_psql"))
    compare("Stergere Preturi: Sterge Preturi of 10,000 prices", "in process / process",
            inside("cleanup_delete_s", "cleanup_delete_op"),
            "psql running the same single deletes", proc("cleanup_delete_psql"))
    compare("Actualizare cod la producator: import of a 200,000-row sheet", "process", proc("import_process"),
            "python3 openpyxl + psycopg2 copy_expert", proc("import_python_process"))
    compare("Actualizare cod la producator: import of a 200,000-row sheet", "in process",
            inside("import_client_s", "import_client"),
            "python3 openpyxl + psycopg2 copy_expert", "import_python_s")
    for search, what in (("toate", "toate, empty text"), ("mijloc", "Mijloc 'qcf', active")):
        form(f"article list Cauta ({what}), layout applied", f"articol_{search}", "psql \\copy of its query, same values",
             f"articol_{search}_copy")
        alone(f"article list Cauta ({what}): longest stall of the window", "in process", f"articol_{search}_stall_max_s",
              worst=True)

    pivot = "sales pivot (grupa_articol, partener x doc_luna, sum val_poz_lei, all totals)"
    compare(f"{pivot}: first build of a fresh process", "statement", side("pivot_first_s", "pivot_first_cpu_s"),
            "server GROUPING SETS, its first run over the same rows", "pivot_server_first_s")
    compare(f"{pivot}: engine, best of the rebuilds", "repeat", "pivot_engine_s",
            "server GROUPING SETS over libpq (same rows in a table)", "pivot_server_s")
    compare(f"{pivot}: engine, best of the rebuilds", "repeat", "pivot_engine_s",
            "pandas pivot_table(margins=True), loaded frame", "pandas_pivot_s")
    alone("... loading the form's rows into RowSet (apart)", "statement", "pivot_load_s", f"{one('pivot_rows'):.0f} rows")
    alone("... the pivot made and drawn in its widget (once)", "in process", "pivot_drawn_s")
    alone("... a paint of the pivot widget as it stands", "repeat", "pivot_paint_s")
    compare("sales pivot: doc_luna moved to the rows (engine)", "repeat", "pivot_moved_engine_s",
            "server GROUPING SETS of the new layout", "pivot_moved_server_s")
    compare("sales pivot: collapse all (engine)", "repeat", "pivot_collapse_all_s",
            "grid grouping grupa_articol, partener + sum, drawn", "pivot_grid_group_s")
    compare("sales pivot: expand all (engine)", "repeat", "pivot_expand_all_s",
            "grid grouping grupa_articol, partener + sum, drawn", "pivot_grid_group_s")

    products = "charts: Vanzari Produse by articol (N 15, ALTELE), Ruleaza to chart drawn"
    compare(products, "in process / process", "charts_products_s", "psql: plain GROUP BY of the same rows",
            proc("charts_psql_products_groupby"))
    compare(products, "in process", "charts_products_s", "the same GROUP BY on the form's connection, by turns",
            "charts_conn_products_groupby_s")
    timeline = "charts: Vanzari in Timp by zi, Ruleaza to chart drawn"
    compare(timeline, "in process / process", "charts_time_s", "psql: plain GROUP BY of the same rows",
            proc("charts_psql_time_groupby"))

    head = ("measure", "start line", "client", "CPU", "peak memory", "against", "reference", "CPU", "peak memory",
            "ratio", "note")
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

    runs = len(v.get("first_process_s", v.get("first_total_s", [])))
    print(f"machine: {one('cores'):.0f} cores, run on {cores_text}; load average {one('load_start', float('nan')):.1f} "
          f"at the start, {one('load_end', float('nan')):.1f} at the end")
    if "rows" in v:
        print(f"{one('rows'):.0f} rows x {one('columns'):.0f} columns, COPY text {one('copy_bytes') / 1e6:.0f} MB; "
              f"{runs} fresh client processes by turns with as many psql and floor runs (min / median)"
              + ("" if runs >= 5 else f" — fewer than the 5 the goals ask for")
              + f"; group sums equal to the server's: {'yes' if one('group_sums_match') == 1 else 'NO'}; "
              f"filter rows equal to the server's: {'yes' if v.get('filter_rows') == v.get('filter_rows_server') else 'NO'}")
    if "sales_rows" in v:
        span = f"{period[0]} to {period[1]}" if period else "the demo year"
        same_rows = len(set(v["sales_rows"])) == 1
        print(f"Analiza Vanzari: demo of {one('sales_demo_lines'):,.0f} sales lines, {span}; the form reads "
              f"{v['sales_rows'][0]:,.0f} rows x {one('sales_columns'):.0f} columns, COPY text "
              f"{one('sales_copy_bytes') / 1e6:.0f} MB; rows in every run equal: {'yes' if same_rows else 'NO'}, "
              f"to psql's: {'yes' if v['sales_rows'][0] == one('sales_copy_rows', -1) else 'NO'}")
    if "pivot_rows" in v:
        print(f"Sales pivot: {one('pivot_rows'):,.0f} rows, {one('pivot_row_groups'):,.0f} row groups; "
              f"{one('pivot_totals_checked'):.0f} totals equal to the server's: "
              f"{'yes' if one('pivot_totals_match') == 1 else 'NO'}")
    if "articol_count" in v:
        print(f"article list: {one('articol_count'):,.0f} articles; rows in every run equal: "
              f"{'yes' if all(len(set(v.get(f'articol_{s}_grid_rows', []))) == 1 for s in ('toate', 'mijloc')) else 'NO'}")

    # --- the goals, each as written, with the figure it was checked on
    goals = []  # (goal, figure used, value, result)

    def goal(text, figure, value, ok):
        result = "missing" if ok is None else ("pass" if ok else "FAIL")
        if ok is False:
            missed.append(text)
        goals.append((text, figure, value, result))

    def ratio_goal(text, figure, a, b, limit, when=True, why_not=""):
        if not when:
            goal(text, figure, why_not, None)
        elif not has(a, b):
            goal(text, figure, f"figure missing ({a} / {b})", None)
        else:
            _, r_mid, ratio = ratio_of(a, b)
            goal(text, figure, f"{ratio}, limit {limit}x", r_mid <= limit)

    ratio_goal("First search 1M x 20: client CPU at most 2.0x psql \\copy's CPU",
               "process: CPU of the whole client process / CPU of the whole psql process (wait4)",
               "first_process_cpu_s", "copy_cpu_s", 2.0)
    ratio_goal("with --cores 2 wall at most 1.2x psql \\copy",
               "process: wall of the whole client process / wall of the whole psql process, --cores 2",
               "first_process_s", "copy_s", 1.2, pinned == 2,
               f"not measured in this run ({cores_text}): needs bench/run --cores 2")
    ratio_goal("on free cores wall at most 1.0x \\copy",
               "process: wall of the whole client process / wall of the whole psql process",
               "first_process_s", "copy_s", 1.0, pinned == 0, f"not measured in this run ({cores_text})")
    ratio_goal("on free cores wall at most 1.05x the server's floor, same start line",
               "process: wall of the whole client process / wall of the whole floor process",
               "first_process_s", "floor_s", 1.05, pinned == 0, f"not measured in this run ({cores_text})")
    ratio_goal("Peak resident memory added by the search at most 1.2x the COPY text",
               "in process: VmHWM after the search less VmRSS before it / bytes of psql's COPY text",
               "first_peak_added_bytes", "copy_bytes", 1.2)
    def missing_steps(prefix):
        if prefix == "sales_" and "sales_rows" not in v:
            return "figure missing (run with --sales)"
        return "figure missing (no grid step figures in this run)"

    for prefix, grid_name in (("", "the 1M-row grid"), ("sales_", "Analiza Vanzari")):
        for step, step_name in (("pagedown", "page down"), ("jump", "scroll-bar jump")):
            for stat, limit in (("p90", FRAME_MS), ("median", GRID_STEP_MEDIAN_MS)):
                key = f"{prefix}grid_{step}_{stat}_ms"
                text = f"Grid ({grid_name}): {step_name} {stat} at most {limit} ms ({cores_text})"
                if key not in v:
                    goal(text, f"in process: {key}", missing_steps(prefix), None)
                else:
                    goal(text, f"in process: {key}, median of the runs", fmt(mid(key), "ms"), mid(key) <= limit)
        for step in ("wheel", "arrow"):
            key = f"{prefix}grid_{step}_worst_ms"
            text = f"Grid ({grid_name}): {step} steps never over {FRAME_MS} ms ({cores_text})"
            if key not in v:
                goal(text, f"in process: {key}", missing_steps(prefix), None)
            else:
                goal(text, f"in process: {key}, worst of the runs", fmt(max(v[key]), "ms"), max(v[key]) <= FRAME_MS)
    for key, size in (("first_frame_gap_max_s", "1M"), ("first_2m_frame_gap_max_s", "2M")):
        text = f"Busy bar: worst gap between frames at most 40 ms during the whole {size} search, hand-over included"
        if key not in v:
            goal(text, f"in process: {key}", "figure missing" + (" (run without --no-2m)" if size == "2M" else ""), None)
        else:
            goal(text, f"in process: {key} (each run's worst gap), median of the runs",
                 f"{fmt(mid(key) * 1e3, 'ms')} median, {fmt(max(v[key]) * 1e3, 'ms')} worst run", mid(key) <= 0.040)
    ratio_goal("Spreadsheet export at most 1.0x the bare libxlsxwriter loop by turns, both in constant-memory mode",
               "repeat: ui::exportXlsx of the 1M-row grid / the bare loop, by turns (both constant_memory)",
               "xlsx_grid_s", "xlsx_bare_s", 1.0)
    for what, a, b, today, line in TODAY:
        ratio_goal(f"Nothing slower than today: {what} (docs/benchmarks.md: {today:.2f}x)",
                   f"{line}: {a} / {b}", a, b, today)

    print()
    print(f"Goals ({cores_text}, load average {one('load_start', float('nan')):.1f} to {one('load_end', float('nan')):.1f}):")
    if markdown:
        print()
        print("| goal | figure used | value | result |")
        print("|---|---|---|---|")
        for g in goals:
            print("| " + " | ".join(g) + " |")
    else:
        for text, figure, value, result in goals:
            print(f"- {text}: {result.upper() if result == 'pass' else result} — {value}; figure: {figure}")

    names = sorted({k[len("view."):-len("_s")] for k in v if k.startswith("view.") and k.endswith("_s")
                    and not k.endswith("_cpu_s")}, key=lambda n: (not n.startswith("Tfrm"), n))
    if names:
        print()
        head_v = ("form query / view", "rows", "psql \\copy to /dev/null, process (min / median)", "CPU", "peak memory")
        lines = [(n, f"{one('view_rows.' + n):,.0f}", both(f"view.{n}_s", "s"), both(f"view.{n}_cpu_s", "s"),
                  memory(proc(f"view.{n}"))) for n in names]
        if markdown:
            print("| " + " | ".join(head_v) + " |")
            print("|---|---:|---|---|---|")
            for r in lines:
                print("| " + " | ".join(r) + " |")
        else:
            widths = [max(len(str(r[i])) for r in lines + [head_v]) for i in range(len(head_v))]
            for r in [head_v] + lines:
                print("  ".join(str(c).ljust(w) for c, w in zip(r, widths)).rstrip())
    if missed:
        print()
        print("goals missed: " + "; ".join(missed))
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
