"""The producer-code import done in Python: openpyxl (read-only) reads the active sheet, every cell
becomes the same text the client loads, psycopg2's copy_expert fills the same temporary staging
table. Prints "import_python_s SECONDS" (from opening the file to the COPY's end).

    python3 openpyxl_import.py --port N --file FILE [--host H] [--database D]
"""
import argparse
import datetime
import io
import time

import psycopg2
from openpyxl import load_workbook


def text(v):
    if v is None:
        return None
    if isinstance(v, bool):
        return "TRUE" if v else "FALSE"
    if isinstance(v, int):
        return str(v)
    if isinstance(v, float):
        return str(int(v)) if v.is_integer() else repr(v)
    if isinstance(v, datetime.datetime):
        if v.time() == datetime.time(0):
            return v.strftime("%d.%m.%Y")
        return v.strftime("%d.%m.%Y %H:%M" if v.second == 0 else "%d.%m.%Y %H:%M:%S")
    if isinstance(v, datetime.time):
        return v.strftime("%H:%M" if v.second == 0 else "%H:%M:%S")
    s = str(v)
    return s if s else None


def copy_text(s):
    if s is None:
        return "\\N"
    return s.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def normalised(h):
    s = (h or "").lower().replace(" ", "_").replace(",", "_")
    for ch in "-()%":
        s = s.replace(ch, "")
    return s


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--host", default="127.0.0.1")
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--database", default="kuv1")
    p.add_argument("--file", required=True)
    a = p.parse_args()

    start = time.perf_counter()
    book = load_workbook(a.file, read_only=True)
    rows = book.active.iter_rows(values_only=True)
    header = next(rows)
    columns = [normalised(h) for h in header]
    n = len(columns)
    buf = io.StringIO()
    for r in rows:
        buf.write("\t".join(copy_text(text(r[i] if i < len(r) else None)) for i in range(n)))
        buf.write("\n")
    book.close()
    conn = psycopg2.connect(host=a.host, port=a.port, dbname=a.database, user="kuv", password="tizvab")
    cur = conn.cursor()
    cur.execute("drop table if exists pg_temp.a_upd_codp")
    cur.execute("create temporary table a_upd_codp (" + ", ".join(f'"{c}" text' for c in columns) + ")")
    buf.seek(0)
    cur.copy_expert("copy pg_temp.a_upd_codp (" + ", ".join(f'"{c}"' for c in columns) + ") from stdin", buf)
    conn.commit()
    took = time.perf_counter() - start
    cur.execute("select count(*) from pg_temp.a_upd_codp")
    loaded = cur.fetchone()[0]
    conn.close()
    print(f"import_python_s {took:.6f}")
    print(f"import_python_rows {loaded}")


if __name__ == "__main__":
    main()
