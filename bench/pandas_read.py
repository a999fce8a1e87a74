"""The same million rows through pandas: read_sql over psycopg2 (the first read of a fresh
process, as the client's figure), a group by judet with three sums, then to_excel if asked.

Prints "name value" lines like kuv_bench.
    python3 bench/pandas_read.py PORT TABLE OUT_DIR [--xlsx]
"""
import os
import sys
import time
import warnings

import pandas as pd
import psycopg2

warnings.filterwarnings("ignore")  # pandas prefers SQLAlchemy; a DBAPI connection is what we measure


def main():
    port, table, out = sys.argv[1], sys.argv[2], sys.argv[3]
    xlsx = "--xlsx" in sys.argv
    conn = psycopg2.connect(host="127.0.0.1", port=port, dbname="kuv1", user="kuv", password="tizvab")
    t = time.perf_counter()
    frame = pd.read_sql(f"select * from {table}", conn)
    print(f"pandas_read_s {time.perf_counter() - t:.6f}", flush=True)
    print(f"pandas_rows {len(frame)}", flush=True)
    t = time.perf_counter()
    sums = frame.groupby("judet")[["valoare", "tva", "total"]].sum()
    print(f"pandas_group_s {time.perf_counter() - t:.6f}", flush=True)
    print(f"pandas_groups {len(sums)}", flush=True)
    if xlsx:
        import importlib.util
        engine = "xlsxwriter" if importlib.util.find_spec("xlsxwriter") else "openpyxl"
        path = os.path.join(out, "bench-pandas.xlsx")
        t = time.perf_counter()
        frame.to_excel(path, index=False, engine=engine)
        print(f"pandas_xlsx_s {time.perf_counter() - t:.6f}", flush=True)
        print(f"pandas_xlsx_bytes {os.path.getsize(path)}", flush=True)
        os.remove(path)
    conn.close()


if __name__ == "__main__":
    main()
