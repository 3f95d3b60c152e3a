// SPDX-License-Identifier: Apache-2.0
// The company block of the page header, read from the host's settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host_setup.h"
#include "invoice/run_state.h"
#include "run/company_header.h"
#include "tests/support/company_db.h"
#include "tests/support/results.h"

namespace vta {
namespace {

using test::CompanyDb;

TEST(CompanyHeader, ThirteenReadsInOrderAndTheSecondResolutionWins) {
    CompanyDb company;
    company.use_for_run();
    std::vector<std::string> keys;
    host_setup().settings = [&keys](std::string_view key) -> std::optional<std::string> {
        keys.emplace_back(key);
        if (key == "Fct:Resolucion") return keys.size() == 1 ? "Resolucion primera" : "Resolucion segunda";
        if (key == "Fct:Razon_Social_Alt") return std::string(40, 'A') + "FIN";
        return std::nullopt;
    };
    auto LOC = std::make_unique<WorkingRecord>();
    ASSERT_TRUE(succeeded(read_company_header(*LOC)));
    host_setup().settings = nullptr;

    const std::vector<std::string> expected = {
        "Fct:Resolucion", "Fct:Fecha_Res", "Fct:Razon_Social", "Fct:Razon_Social_Alt", "Fct:Nit",
        "Fct:Iva_Reg",    "Fct:Direccion", "Fct:Ciudad",       "Fct:Telefono",         "Fct:Fax",
        "Fct:Resolucion", "Fct:Num_Desde", "Fct:Num_Hasta"};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(LOC->RESOLUCION, "Resolucion segunda");
    EXPECT_EQ(LOC->RAZON_ALT.view(), std::string(30, 'A')) << "cut to the field's 30 characters";
}

TEST(CompanyHeader, DefaultsFillTheFieldsOfACompanyWithoutSettings) {
    CompanyDb company;
    company.without_settings();
    company.use_for_run();
    auto LOC = std::make_unique<WorkingRecord>();
    ASSERT_TRUE(succeeded(read_company_header(*LOC)));
    const struct {
        std::string_view value, expected;
    } cases[] = {
        {LOC->RESOLUCION.view(), "No. 310000527468"},
        {LOC->FECHA.view(), "2003/02/14"},
        {LOC->RAZON.view(), "ORVANTE COMERCIAL LTDA."},
        {LOC->RAZON_ALT.view(), "ORVANTE LTDA."},
        {LOC->NIT.view(), "900.555.121 - 3"},
        {LOC->IVA_REG.view(), "IVA REGIMEN COMUN"},
        {LOC->DIRECCION.view(), "CLL 10 A No. 20 - 30"},
        {LOC->CIUDAD.view(), "Sanvela - Norvalle - Colombia"},
        {LOC->TELEFONO.view(), "(57 1) 5550101"},
        {LOC->FAX.view(), "(57 1) 5550102"},
        {LOC->NUM_DESDE.view(), "00000000000001"},
        {LOC->NUM_HASTA.view(), "00000000001000"},
    };
    for (const auto& c : cases) EXPECT_TRUE(equals_padded(c.value, c.expected)) << c.expected;
}

TEST(CompanyHeader, TheCompanysSettingsWin) {
    CompanyDb company;
    company.sql("INSERT OR REPLACE INTO VSV(CIAUSR, CLAVE, VALOR) VALUES ('01', 'Fct:Nit', '901.222.333 - 1'),"
                " ('02', 'Fct:Nit', 'OTRA COMPAÑÍA');");
    company.use_for_run();
    auto LOC = std::make_unique<WorkingRecord>();
    ASSERT_TRUE(succeeded(read_company_header(*LOC)));
    EXPECT_EQ(LOC->NIT, "901.222.333 - 1");
}

}  // namespace
}  // namespace vta
