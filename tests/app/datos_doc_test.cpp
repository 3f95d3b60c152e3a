// SPDX-License-Identifier: Apache-2.0
// The worked invoice of docs/datos.md, its CSV files and commands as the
// document shows them, prints what the document says it prints.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "tests/support/pages.h"
#include "tests/support/test_env.h"

namespace vta {
namespace {

namespace fs = std::filesystem;
using test::quoted;
using test::run_process;

TEST(DatosDoc, TheWorkedInvoicePrintsWhatTheDocumentSays) {
    const std::string doc = test::read_file(test::source_dir() / "docs/datos.md");
    const test::TempDir dir;
    // Archivo `ciu.csv` (tabla CIU): followed by its block.
    const std::regex file_block("Archivo `([a-z]+\\.csv)` \\(tabla [A-Z]+\\):\n\n```csv\n([^`]*)```");
    int files = 0;
    for (auto it = std::sregex_iterator(doc.begin(), doc.end(), file_block); it != std::sregex_iterator(); ++it, ++files)
        std::ofstream(dir / (*it)[1].str(), std::ios::binary) << (*it)[2].str();
    ASSERT_EQ(files, 8);
    // The commands that follow the files.
    const std::size_t at = doc.find("```sh\nvta51 crear-bd empresa.db\nfor t in");
    ASSERT_NE(at, std::string::npos);
    const std::size_t from = doc.find('\n', at) + 1;
    std::string commands = doc.substr(from, doc.find("```", from) - from);
    commands = std::regex_replace(commands, std::regex("(^|\n|; do )vta51 "), "$1\"$VTA51\" ");
    const auto r = run_process("cd " + quoted(dir.path().string()) + " && VTA51=" + quoted(test::vta51_command().string()) +
                               " QT_QPA_PLATFORM=offscreen bash -ec " + test::quoted(commands));
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_NE(r.out.find("Facturas impresas: 1; páginas: 1."), std::string::npos) << r.out;

    const std::string text = run_process("pdftotext -layout " + quoted((dir / "factura.pdf").string()) + " -").out;
    for (const char* shown :
         {"INSUMOS TARMENA S.A.S.", "Suministros de oficina", "RESPONSABLE DE IVA", "Ferretería El Tornillo S.A.S.",
          "PAP-001", "RESMA PAPEL CARTA 75 G", "1,890,000.00", "FLETE Y MANEJO", "85,000.00", "1,975,000.00", "19 %",
          "375,250.00", "2,350,250.00", "DOS MILLONES TRESCIENTOS CINCUENTA MIL DOSCIENTOS CINCUENTA PESOS M/CTE", "2.5 %",
          "Retención en la fuente por compras 2.5%", "$49,375.00", "15 %", "Retención de IVA 15%", "$56,288.00",
          "Venta de papelería según pedido 4411.", "Pago a 30 días.", "Favor consignar en la cuenta corriente.",
          "FORMA DE PAGO : Crédito 30 días", "MEDIO DE PAGO : Consignación bancaria"})
        EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
    // The observation's line break in the file is a line of its own on the page.
    EXPECT_NE(text.find("Pago a 30 días.\n"), std::string::npos) << text;
    // No text of the module's own defaults reaches the page.
    for (const char* default_text : {"ORVANTE", "5550102", "IVA REGIMEN COMUN", "CONTADO"})
        EXPECT_EQ(text.find(default_text), std::string::npos) << default_text << "\n" << text;
}

}  // namespace
}  // namespace vta
