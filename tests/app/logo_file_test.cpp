// SPDX-License-Identifier: Apache-2.0
// A logo setting that names no picture file to read: a FIFO that no program
// writes to, a device that never ends, a sparse file of gigabytes. The
// command finishes its invoices without the logo and tells the person once.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/company_db.h"
#include "tests/support/pages.h"

namespace vta {
namespace {

using test::CompanyDb;
using test::TempDir;

int count_of(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(LogoFile, OneThatCannotBeReadAsAPictureIsLeftOutWithOneWarning) {
    CompanyDb db;
    const std::string fifo = (db.dir / "logo.fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = (db.dir / "logo.png").string();
    std::ofstream(huge).close();
    std::filesystem::resize_file(huge, 8LL << 30);
    const struct {
        std::string setting, why;
    } cases[] = {
        {fifo, "es una tubería (FIFO), no un archivo"},
        {"/dev/zero", "es un dispositivo, no un archivo"},
        {huge, "tiene más de 32 MB, más de lo que ocupa un logotipo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("Rpt:logo = " + c.setting);
        db.sql("DELETE FROM VSV WHERE CLAVE = 'Rpt:logo'; DELETE FROM FCT; DELETE FROM FCTI;"
               "INSERT OR REPLACE INTO VSV(CIAUSR, CLAVE, VALOR) VALUES ('01', 'Rpt:logo', '" + c.setting + "');");
        // The setting is read for every invoice; the warning comes once.
        for (const char* n : {"1", "2", "3"}) {
            db.add_invoice(n, std::string("FV-") + n);
            test::add_items(db, n, 2, 10);
        }
        const TempDir out;
        const std::filesystem::path base = out.path() / "fac";
        // A run that waited on the FIFO would be stopped here rather than hold the tests up.
        const auto run = test::run_process("timeout 60 env " +
                                           test::vta51("imprimir --bd " + test::quoted(db.path()) +
                                                       " --compania 01 --sin-ventanas --destino MetaFile --archivo " +
                                                       test::quoted(base.string()) + " 1 2 3"));
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string warning = "Se imprime sin logotipo: el archivo de imagen «" + c.setting + "» " + c.why + ".";
        EXPECT_EQ(count_of(run.err, warning), 1) << run.err;
        EXPECT_EQ(count_of(run.err, "Aviso"), 1) << run.err;
        const auto pages = test::read_copies(base);
        ASSERT_EQ(pages.size(), 3u);
        for (const Page& page : pages) {
            for (const DrawOp& op : page.ops) EXPECT_FALSE(std::holds_alternative<ImageOp>(op));
            EXPECT_TRUE(test::has_text(page, "FACTURA DE VENTA No."));
        }
    }
}

}  // namespace
}  // namespace vta
