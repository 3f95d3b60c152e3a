// SPDX-License-Identifier: Apache-2.0
// The pages of one fixture invoice, read back from their files, against a
// committed structural dump. VTA51_UPDATE_GOLDEN=1 rewrites the dump after a
// deliberate change of the form.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "form/report.h"
#include "platform/wmf/wmf_player.h"
#include "tests/support/test_env.h"

namespace vta {
namespace {

template <std::size_t N>
CString<N> c_text(std::string_view v) {
    CString<N> c{};
    c = v;
    return c;
}

TableDate table_date(int y, int m, int d) {
    TableDate t{};
    t.set(day_number(y, m, d));
    return t;
}

// Every bound field of the form, filled as a run would leave them.
struct Invoice {
    FixedString<200> RAZON{"COMERCIALIZADORA ANDINA DE SUMINISTROS S.A.S."};
    FixedString<40> CIUDAD{"Bogot\xE1 D.C. - Colombia"};
    FixedString<50> NIT{"900.123.456-7"};
    FixedString<20> TELEFONO{"601 555 1234"};
    FixedString<100> RESOLUCION{"18762001234567"};
    FixedString<30> RAZON_ALT{"ANDINA SUMINISTROS"};
    FixedString<100> DIRECCION{"Carrera 7 No. 71-21 Oficina 502"};
    FixedString<100> IVA_REG{"Responsable de IVA"};
    FixedString<20> FAX{"601 555 1235"};
    FixedString<50> FECHA{"2024-01-15"};
    FixedString<30> NUM_DESDE{"FV-0001"};
    FixedString<30> NUM_HASTA{"FV-5000"};
    FixedString<40> CIUDADFCT{"BOGOTA,25.12.2024"};
    TableDate F_FACTURA = table_date(2024, 12, 25);
    CString<17> N_FACTURA = c_text<17>("FV-0042");
    CString<201> RAZONSOCIAL = c_text<201>("FERRETERIA EL TORNILLO FELIZ LTDA");
    CString<21> IDTERCERO = c_text<21>("800.765.432-1");
    TableDate F_VENCE = table_date(2025, 1, 24);
    CString<161> PRO_DIRECCION = c_text<161>("Calle 13 No. 45-67");
    CString<161> NOMBRE = c_text<161>("MEDELLIN");
    CString<36> TELEFONOS = c_text<36>("604 444 5566 - 300 123 4567");
    FixedString<16> COD_IPF;
    FixedString<60> DES_IPF;
    double VALOR_IPF = 0;
    CString<100> CONCEPTO{};
    double SUBTOTAL = 0, IVA = 0, TOTAL = 0;
    CString<10> TASA = c_text<10>("19%");
    FixedString<255> TOTALL;
    CString<10> TASARETEF = c_text<10>("2.50%");
    CString<256> DES_RETEFUENTE = c_text<256>("RETENCION EN LA FUENTE POR COMPRAS");
    CString<10> TASARETEI = c_text<10>("15%");
    CString<256> DES_RETEIVA = c_text<256>("RETENCION DE IVA");
    double VLR_RETEFUENTE = 0, VLR_RETEIVA = 0;
    CString<100> OBSERVACIONES[7]{};

    Bindings bindings() const {
        Bindings b{};
        auto set = [&b](Field f, FieldRef r) { b[index_of(f)] = r; };
        set(Field::LOC_RAZON, bind(RAZON));
        set(Field::LOC_CIUDAD, bind(CIUDAD));
        set(Field::LOC_NIT, bind(NIT));
        set(Field::LOC_TELEFONO, bind(TELEFONO));
        set(Field::LOC_RESOLUCION, bind(RESOLUCION));
        set(Field::LOC_RAZON_ALT, bind(RAZON_ALT));
        set(Field::LOC_DIRECCION, bind(DIRECCION));
        set(Field::LOC_IVA_REG, bind(IVA_REG));
        set(Field::LOC_FAX, bind(FAX));
        set(Field::LOC_FECHA, bind(FECHA));
        set(Field::LOC_NUM_DESDE, bind(NUM_DESDE));
        set(Field::LOC_NUM_HASTA, bind(NUM_HASTA));
        set(Field::LOC_CIUDADFCT, bind(CIUDADFCT));
        set(Field::FCT_F_FACTURA, bind(F_FACTURA));
        set(Field::FCT_N_FACTURA, bind(N_FACTURA));
        set(Field::PRO_RAZONSOCIAL, bind(RAZONSOCIAL));
        set(Field::LOC_IDTERCERO, bind(IDTERCERO));
        set(Field::FCT_F_VENCE, bind(F_VENCE));
        set(Field::PRO_DIRECCION, bind(PRO_DIRECCION));
        set(Field::CIU_NOMBRE, bind(NOMBRE));
        set(Field::PRO_TELEFONOS, bind(TELEFONOS));
        set(Field::LOC_COD_IPF, bind(COD_IPF));
        set(Field::LOC_DES_IPF, bind(DES_IPF));
        set(Field::LOC_VALOR_IPF, bind(VALOR_IPF));
        set(Field::LOC_CONCEPTO, bind(CONCEPTO));
        set(Field::LOC_SUBTOTAL, bind(SUBTOTAL));
        set(Field::LOC_IVA, bind(IVA));
        set(Field::LOC_TASA, bind(TASA));
        set(Field::LOC_TOTAL, bind(TOTAL));
        set(Field::LOC_TOTALL, bind(TOTALL));
        set(Field::LOC_TASARETEF, bind(TASARETEF));
        set(Field::LOC_DES_RETEFUENTE, bind(DES_RETEFUENTE));
        set(Field::LOC_TASARETEI, bind(TASARETEI));
        set(Field::LOC_DES_RETEIVA, bind(DES_RETEIVA));
        set(Field::LOC_VLR_RETEFUENTE, bind(VLR_RETEFUENTE));
        set(Field::LOC_VLR_RETEIVA, bind(VLR_RETEIVA));
        for (int i = 0; i < 7; ++i)
            b[index_of(Field::LOC_OBSERVACIONES_1) + i] = bind(OBSERVACIONES[i]);
        return b;
    }
};

// The dump of every page of the fixture invoice, read back from its files.
std::string printed_pages(bool landscape, bool electronic = false) {
    test::TempDir tmp;
    setenv("TMPDIR", tmp.path().c_str(), 1);
    Invoice inv;
    Report report(inv.bindings());
    PageImageQueue queue;
    if (landscape) report.set_landscape();
    report.open();
    if (electronic) report.set_electronic({"24 meses", "Proveedor Ejemplo S.A.S.", true});
    report.attach_page_store(queue);

    // 20 items, two concept lines and the totals: the totals band needs a second page.
    for (int i = 1; i <= 20; ++i) {
        inv.COD_IPF = "ART-" + std::to_string(1000 + i);
        inv.DES_IPF = "TORNILLO GALVANIZADO 1/4 X " + std::to_string(i) + " PULGADAS, CAJA X 100 UNIDADES";
        inv.VALOR_IPF = 12500.5 * i;
        report.print_band(DETAIL1);
    }
    inv.CONCEPTO = "Entrega en la bodega principal del cliente.";
    report.print_band(UNNAMED_2);
    inv.CONCEPTO = "Pedido No. 7781 del 20.12.2024";
    report.print_band(UNNAMED_2);
    inv.SUBTOTAL = 2625105;
    inv.IVA = 498770;
    inv.TOTAL = 3123875;
    inv.TOTALL = "TRES MILLONES CIENTO VEINTITRES MIL OCHOCIENTOS SETENTA Y CINCO PESOS M/CTE";
    inv.OBSERVACIONES[0] = "Favor consignar en la cuenta corriente No. 123-45678-9.";
    inv.OBSERVACIONES[1] = "Esta factura se asimila en sus efectos a una letra de cambio.";
    report.print_band(UNNAMED_4);
    if (electronic)
        report.mark_electronic({"NumFac: FV-0042\nCUFE: " + std::string(96, 'c'),
                                "0123456789abcdef" + std::string(64, 'e') + "fedcba9876543210", "14:05:59"});
    report.invoice_complete();
    report.end_page();

    std::string got;
    for (const PageImageEntry& e : queue) {
        Page page;
        const auto read = read_wmf_file(std::string(e.FILENAME.clip()), page);
        EXPECT_TRUE(read) << read.error().message;
        got += dump(page);
    }
    report.close();
    unsetenv("TMPDIR");
    return got;
}

void expect_golden(const std::string& got, const char* name) {
    const auto golden = test::source_dir() / "tests/form/golden" / name;
    if (const char* update = std::getenv("VTA51_UPDATE_GOLDEN"); update && *update == '1') {
        std::ofstream(golden, std::ios::binary) << got;
    }
    EXPECT_EQ(got, test::read_file(golden));
}

TEST(FormGolden, OneInvoiceOverTwoPages) { expect_golden(printed_pages(false), "invoice_two_pages.dump"); }

// Landscape: nine items a page, the page footer 2500 higher than in portrait.
TEST(FormGolden, LandscapeInvoice) { expect_golden(printed_pages(true), "invoice_landscape.dump"); }

// Electronic: the title and texts of its own, each page numbered with the
// CUFE, the QR code's modules on the totals page.
TEST(FormGolden, ElectronicInvoiceOverTwoPages) {
    expect_golden(printed_pages(false, true), "electronic_two_pages.dump");
}

}  // namespace
}  // namespace vta
