#!/usr/bin/env bash
# Makes the .xls workbooks of the medicine price list tests from flat OpenDocument sources written
# below; needs LibreOffice Calc (soffice). The .xls files are kept in the repository, so the tests
# themselves need no LibreOffice. Run again after changing a workbook here.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PY'
import sys
from xml.sax.saxutils import escape, quoteattr

out = sys.argv[1]
HEADER = ["cod_cnpm", "cod_cim", "den_produs", "forma", "concentr", "firma_app", "tara_app", "dci", "amb",
          "grupa", "pret_prod", "pret_rid", "pret_am", "statut_frm", "statut_anm", "stare"]

def row(code, cim, name, pret_rid, pret_am):
    return [code, cim, name, "compr.", "500 mg", "Farmaceutica Carpati SA", "Romania", "DCI " + name,
            "cutie x 20", "N02BE01", 5, pret_rid, pret_am, "P6L", "RX", "activ"]

# Three good rows: a number in a text column (cod_cim 12345), a price typed as text, an empty price.
GOOD = [row("W10001001", 12345, "Paracetamol O'Brien, forte", 10.5, 12.5),
        row("W10002001", "W10002", "Ibuprofen", "7.25", 8.4),
        row("W10003001", "W10003", "Vitamina C", 3, None)]

def cell(v):
    if v is None:
        return "<table:table-cell/>"
    if isinstance(v, (int, float)):
        return '<table:table-cell office:value-type="float" office:value="%s"><text:p>%s</text:p></table:table-cell>' % (v, v)
    return '<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>' % escape(v)

def col(n):
    s = ""
    n += 1
    while n:
        n, r = divmod(n - 1, 26)
        s = chr(65 + r) + s
    return s

def table(name, rows, local=None, print_range=False):
    attrs = ' table:print-ranges="$%s.$A$1:.$B$2"' % name if print_range else ""
    body = "".join("<table:table-row>%s</table:table-row>" % "".join(cell(v) for v in r) for r in rows)
    names = ""
    if local:
        names = '<table:named-expressions><table:named-range table:name=%s table:base-cell-address="$%s.$A$1" table:cell-range-address="$%s.$A$1:.$B$2"/></table:named-expressions>' % (quoteattr(local), name, name)
    return '<table:table table:name=%s%s>%s%s</table:table>' % (quoteattr(name), attrs, body, names)

def workbook(path, sheets, ranges):
    named = "".join('<table:named-range table:name=%s table:base-cell-address="$%s.$A$1" table:cell-range-address="$%s.$A$1:.$%s$%d"/>'
                    % (quoteattr(n), s, s, col(w - 1), h) for n, s, w, h in ranges)
    doc = ('<?xml version="1.0" encoding="UTF-8"?>'
           '<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
           'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
           'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2" '
           'office:mimetype="application/vnd.oasis.opendocument.spreadsheet">'
           '<office:body><office:spreadsheet>%s%s</office:spreadsheet></office:body></office:document>'
           % ("".join(sheets), "<table:named-expressions>%s</table:named-expressions>" % named if named else ""))
    with open(path, "w", encoding="utf-8") as f:
        f.write(doc)

def plain(rows, header=HEADER):
    return [header] + rows

reordered = [HEADER[1], HEADER[0]] + HEADER[2:]
sheets = [
    ("Lista", plain(GOOD)),
    ("Inversat", plain([r[1:2] + r[0:1] + r[2:] for r in GOOD], reordered)),
    ("Coloane17", plain([r + ["x"] for r in GOOD], HEADER + ["nota"])),
    ("Coloane15", plain([r[:15] for r in GOOD], HEADER[:15])),
    ("PretGresit", plain([GOOD[0], row("W10002001", "W10002", "Ibuprofen", "sapte", 8.4)])),
    ("CodRepetat", plain([GOOD[0], GOOD[1], row("W10001001", "W10001", "Paracetamol", 1, 2)])),
]
tables = [table(n, r, local="Local" if n == "Lista" else None, print_range=(n == "Lista")) for n, r in sheets]
ranges = [("CANA", "Lista", 16, 4), ("Inversat", "Inversat", 16, 4), ("Coloane17", "Coloane17", 17, 4),
          ("Coloane15", "Coloane15", 15, 4), ("PretGresit", "PretGresit", 16, 3), ("CodRepetat", "CodRepetat", 16, 4)]
workbook(out + "/cana.fods", tables, ranges)
workbook(out + "/foi.fods", [table("Foaie1", plain(GOOD)), table("Foaie2", [["a"]])], [])
PY

soffice --headless --norestore --convert-to xls --outdir "$work" "$work/cana.fods" "$work/foi.fods" >/dev/null
cp "$work/cana.xls" "$work/foi.xls" "$here/"
echo "made $here/cana.xls and $here/foi.xls"
