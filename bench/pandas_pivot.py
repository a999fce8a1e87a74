"""The sales pivot's cells through pandas: the four columns of bench_pivot_rows (left by
kuv_bench_pivot) read with read_sql, the amounts made floats (both timed as the load), then
pivot_table with rows grupa_articol, partener, column doc_luna, the sum of val_poz_lei and
margins=True (timed apart). Prints "name value" lines like kuv_bench.
    python3 bench/pandas_pivot.py PORT
"""
import sys
import time
import warnings

import pandas as pd
import psycopg2

warnings.filterwarnings("ignore")  # pandas prefers SQLAlchemy; a DBAPI connection is what we measure


def main():
    conn = psycopg2.connect(host="127.0.0.1", port=sys.argv[1], dbname="kuv1", user="kuv", password="tizvab")
    t = time.perf_counter()
    frame = pd.read_sql("select grupa_articol, partener, doc_luna, val_poz_lei from bench_pivot_rows", conn)
    frame["val_poz_lei"] = frame["val_poz_lei"].astype("float64")
    print(f"pandas_pivot_load_s {time.perf_counter() - t:.6f}", flush=True)
    best = None
    for _ in range(3):
        t = time.perf_counter()
        table = frame.pivot_table(index=["grupa_articol", "partener"], columns="doc_luna", values="val_poz_lei",
                                  aggfunc="sum", margins=True)
        took = time.perf_counter() - t
        best = took if best is None else min(best, took)
    print(f"pandas_pivot_s {best:.6f}", flush=True)
    print(f"pandas_pivot_grand_total {table.iloc[-1, -1]:.2f}", flush=True)
    conn.close()


if __name__ == "__main__":
    main()
