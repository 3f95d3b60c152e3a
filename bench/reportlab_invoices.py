#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""A yardstick for the PDF run: draws every invoice of a company database into
one PDF with ReportLab, the same page as the form (header texts, logo, lines,
item lines, concept lines, totals, footer texts) at the form's positions.
It is not product code: amounts in words are a text of the same length, the
Garamond fields use Liberation Serif.

    reportlab_invoices.py DATABASE OUT.pdf PAGES_FILE [--without-a85]

--without-a85 writes the streams without ReportLab's default ASCII85 layer,
for the size a PDF of the same compression takes without it.
"""
import sqlite3
import sys

from reportlab import rl_config
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas

FONTS = {
    "sans": "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
    "sans-bold": "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf",
    "serif-bold": "/usr/share/fonts/truetype/liberation2/LiberationSerif-Bold.ttf",
}
for name, path in FONTS.items():
    pdfmetrics.registerFont(TTFont(name, path))

PAGE_W, PAGE_H = 8500, 11000
HEADER_X, HEADER_Y, HEADER_H = 229, 844, 2917
FOOTER_X, FOOTER_Y = 219, 8438
ITEM_H, CONCEPT_H, TOTALS_H = 219, 177, 1531
COMPANY = "01"


def pt(v):
    return v * 72.0 / 1000.0


class Page:
    def __init__(self, c):
        self.c = c

    def text(self, x, y, s, font="sans-bold", size=8, right=False):
        c = self.c
        c.setFont(font, size)
        baseline = PAGE_H - y - size * 1000 / 72.0 * 0.9
        if right:
            c.drawRightString(pt(x), pt(baseline), s)
        else:
            c.drawString(pt(x), pt(baseline), s)

    def line(self, x1, y1, x2, y2):
        self.c.line(pt(x1), pt(PAGE_H - y1), pt(x2), pt(PAGE_H - y2))


def amount(v):
    return f"{v:,.2f}"


def main():
    database, out, pages_file = sys.argv[1:4]
    if sys.argv[4:] == ["--without-a85"]:
        rl_config.useA85 = 0
    db = sqlite3.connect(f"file:{database}?mode=ro", uri=True)
    settings = dict(db.execute("SELECT CLAVE, VALOR FROM VSV WHERE CIAUSR = ?", (COMPANY,)))
    c = canvas.Canvas(out, pagesize=(pt(PAGE_W), pt(PAGE_H)))
    c.setCreator("bench")
    pages = 0

    def header(p, fct, pro, city_line, city_name):
        x, y = HEADER_X, HEADER_Y
        c.drawImage(settings["Rpt:logo"], pt(x + 115), pt(PAGE_H - y - 177 - 740), pt(1365), pt(740),
                    preserveAspectRatio=True)
        fixed = [
            (1583, 146, settings.get("Fct:Razon_Social", "")), (3479, 146, settings.get("Fct:Direccion", "")),
            (5427, 146, "Facturación Autorizada por Computador"), (1583, 344, settings.get("Fct:Razon_Social_Alt", "")),
            (3479, 344, settings.get("Fct:Ciudad", "")), (5573, 344, "Segun Resolución DIAN "),
            (1583, 552, "NIT : "), (1885, 552, settings.get("Fct:Nit", "")), (3573, 542, "Telefono : "),
            (4188, 542, settings.get("Fct:Telefono", "")), (5667, 542, settings.get("Fct:Resolucion", "")),
            (1583, 740, settings.get("Fct:Iva_Reg", "")), (3573, 740, "Fax : "), (3875, 740, settings.get("Fct:Fax", "")),
            (5667, 740, "Fecha : "), (6156, 740, settings.get("Fct:Fecha_Res", "")), (5667, 927, "Numeradas Desde : "),
            (6813, 927, settings.get("Fct:Num_Desde", "")), (5667, 1104, "Hasta el : "),
            (6208, 1104, settings.get("Fct:Num_Hasta", "")), (4938, 1646, "FACTURA DE VENTA No."),
            (5094, 1844, "FECHA DE FACTURA :"), (167, 1906, "EMPRESA :"), (167, 2073, "NIT :"),
            (4865, 2073, "FECHA DE VENCIMIENTO :"), (167, 2271, "DIRECCION :"), (167, 2458, "CIUDAD :"),
            (156, 2646, "TELEFONO :"),
        ]
        for dx, dy, s in fixed:
            p.text(x + dx, y + dy, s)
        p.line(x + 73, y + 1479, x + 73 + 7927, y + 1479)
        p.text(x + 167, y + 1615, city_line, "serif-bold", 8)
        for dx, dy, s in [(6406, 1646, fct[2]), (6490, 1844, fct[3]), (948, 1906, pro[1]),
                          (948, 2073, f"{fct[1]} - {pro[2]}"), (6490, 2073, fct[4]), (948, 2271, pro[3]),
                          (948, 2448, city_name), (948, 2646, pro[5])]:
            p.text(x + dx, y + dy, s or "", "serif-bold", 10)

    def footer(p, observations, withholdings):
        x, y = FOOTER_X, FOOTER_Y
        p.line(x + 5323, y + 198, x + 5323 + 2240, y + 198)
        p.line(x + 2323, y + 198, x + 2323 + 2750, y + 198)
        p.text(x + 6021, y + 250, "Fecha de Recibido", "sans")
        p.text(x + 510, y + 271, "FORMA DE PAGO : CONTADO")
        p.text(x + 3125, y + 250, "Firma, C.C. Nit y Sello", "sans")
        for k, v in enumerate(withholdings):
            p.text(x + 5500 + 1200, y + 396 + 135 * k, amount(v), "sans", right=True)
        for k, line in enumerate(observations[:7]):
            p.text(x + 510, y + 698 + 156 * k, line, "sans")
        p.text(x + 490, y + 1792, "Por Favor enviar consignacion al Fax No. ", "sans")
        p.text(x + 2563, y + 1792, settings.get("Fct:Fax", ""), "sans")
        p.text(x + 3875, y + 1792, "Haciendo referencia al numero de factura.", "sans")
        p.line(x + 344, y + 1990, x + 344 + 7302, y + 1990)
        p.text(x + 510, y + 2021, "Factura de Venta, Apartir de la fecha de Vencimiento de esta Factura se causaran "
                                  "intereses por mora, la tasa maxima legal vigente.", "sans")
        p.text(x + 510, y + 2177, "Se hace constar que la firma de una persona distinta al comprador, implica que "
                                  "dicha persona se entiende autorizada expresamente", "sans")
        p.text(x + 510, y + 2344, "por el comprador para firmar, confesar la deuda y obligar al comprador.", "sans")

    masters = {row[0]: row for row in db.execute(
        "SELECT CODIGO, DESCRIPCION, TIPO, NATURALEZA, CLASE FROM IPF WHERE CIAUSR = ?", (COMPANY,))}
    retentions = dict(db.execute("SELECT CPTORETEN, DESCRIPCION FROM RET"))
    cities = dict(db.execute("SELECT CODIGO, NOMBRE FROM CIU"))
    customers = {row[0]: row for row in db.execute("SELECT * FROM PRO")}
    for fct in db.execute("SELECT * FROM FCT ORDER BY CNSFCT").fetchall():
        pro = customers.get(fct[1])
        if pro is None:
            continue
        items = db.execute("SELECT * FROM FCTI WHERE CNSFCT = ?", (fct[0],)).fetchall()
        city_line = f"{cities.get(fct[6], '')},{fct[3]}"
        city_name = cities.get(pro[4], "")
        observations = (fct[5] or "").split("\r\n")
        p = Page(c)
        at = {"y": 0}

        def band(height):
            # A band that does not fit finishes the page; the first band starts one.
            if at["y"] == 0 or at["y"] + height > FOOTER_Y:
                if at["y"]:
                    footer(p, observations, [])
                    c.showPage()
                header(p, fct, pro, city_line, city_name)
                at["y"] = HEADER_Y + HEADER_H
                at["pages"] = at.get("pages", 0) + 1
            top = at["y"]
            at["y"] += height
            return top

        value, rate, withholdings = 0.0, 0.0, []
        for it in items:
            master = masters.get(it[1], (it[1], "", "", "", ""))
            if (master[2] == "N" and it[6] != "1") or master[4] == "O":
                top = band(ITEM_H)
                p.text(448, top + 21, it[1].upper(), "sans-bold", 10)
                p.text(1198, top + 21, master[1].upper(), "sans-bold", 10)
                p.text(7000, top + 21, amount(it[2]), "serif-bold", 10, right=True)
                value += it[2]
            elif master[4] == "A":
                rate = it[4]
            elif master[4] in ("R", "V"):
                withholdings.append((retentions.get(it[5], ""), it[2], it[4]))
        for line in (fct[7] or "").split("\r\n"):
            if line:
                top = band(CONCEPT_H)
                p.text(448, top + 10, line, "sans")
        vat = round(rate / 100 * value)
        total = value + vat
        top = band(TOTALS_H)
        p.line(4250, top + 42, 4250 + 2823, top + 42)
        p.text(4271, top + 73, "SUBTOTAL :")
        p.text(7000, top + 63, amount(value), "serif-bold", 10, right=True)
        p.text(4677, top + 302, "IVA :")
        p.text(5177, top + 302, f"{rate:g} %", "sans")
        p.text(7000, top + 302, amount(vat), "serif-bold", 10, right=True)
        p.line(4260, top + 510, 4260 + 2823, top + 510)
        p.text(4490, top + 542, "TOTAL :")
        p.text(7000, top + 542, amount(total), "serif-bold", 10, right=True)
        p.text(448, top + 625, "Valor en Letras:", "sans")
        p.text(448, top + 771, ("SON " + amount(total) + " PESOS M/CTE ").ljust(60, "*"), "sans")
        p.text(448, top + 1073, "Retener : ", "sans")
        for k, (text, v, r) in enumerate(withholdings[:2]):
            p.text(917, top + 1083 + 177 * k, f"{r:g} %", "sans")
            p.text(1323, top + 1083 + 177 * k, f"{text} $ {amount(v)}", "sans")
        footer(p, observations, [w[1] for w in withholdings[:2]])
        c.showPage()
        pages += at.get("pages", 0)
    c.save()
    with open(pages_file, "w") as f:
        f.write(f"{pages}\n")


if __name__ == "__main__":
    main()
