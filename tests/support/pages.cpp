// SPDX-License-Identifier: Apache-2.0
#include "tests/support/pages.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <gtest/gtest.h>

#include "form/controls.h"
#include "platform/wmf/wmf_player.h"

namespace vta::test {

std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string vta51(const std::string& args) {
    std::string as_tester = args;
    for (const char* command : {"imprimir ", "demo "})
        if (as_tester.starts_with(command)) as_tester.insert(std::string_view(command).size(), "--usuario tester ");
    return "QT_QPA_PLATFORM=offscreen " + quoted(vta51_command().string()) + " " + as_tester;
}

std::string pdfinfo_value(const std::string& info, const std::string& key) {
    std::smatch m;
    const std::regex line("(^|\n)" + key + ":[ ]+([^\n]*)");
    return std::regex_search(info, m, line) ? m[2].str() : "";
}

std::filesystem::path copy_name(const std::filesystem::path& base, int k) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%03d", k);
    return base.string() + digits + ".wmf";
}

std::vector<Page> read_copies(const std::filesystem::path& base) {
    std::vector<Page> pages;
    for (int k = 1; std::filesystem::exists(copy_name(base, k)); ++k) {
        Page page;
        if (auto read = read_wmf_file(copy_name(base, k).string(), page); !read)
            ADD_FAILURE() << copy_name(base, k) << ": " << read.error().message;
        pages.push_back(std::move(page));
    }
    return pages;
}

std::vector<Page> read_queue(const PageImageQueue& queue) {
    std::vector<Page> pages;
    for (const PageImageEntry& e : queue) {
        Page page;
        const auto read = read_wmf_file(std::string(e.FILENAME.clip()), page);
        EXPECT_TRUE(read) << read.error().message;
        pages.push_back(std::move(page));
    }
    return pages;
}

Export export_pages(const std::string& database, const std::filesystem::path& folder, const std::string& args) {
    Export e;
    e.base = folder / "fac";
    e.process = run_process(vta51("imprimir --bd " + quoted(database) + " --compania 01 --sin-ventanas --destino MetaFile --archivo " +
                                  quoted(e.base.string()) + " " + args));
    // A sanitized build reports undefined behaviour on standard error and goes on.
    EXPECT_EQ(e.process.err.find("runtime error:"), std::string::npos) << e.process.err;
    e.pages = read_copies(e.base);
    return e;
}

void add_items(CompanyDb& db, const std::string& cnsfct, int count, double amount, const std::string& code) {
    std::string sql;
    for (int k = 1; k <= count; ++k) {
        char c[64];
        std::snprintf(c, sizeof c, "%s%02d", code.c_str(), k);
        sql += "INSERT OR IGNORE INTO IPF(CIAUSR, CODIGO, DESCRIPCION, TIPO, NATURALEZA, CLASE) VALUES ('01', '" +
               std::string(c) + "', 'Articulo " + c + "', 'N', 'DB', '');"
               "INSERT INTO FCTI(CNSFCT, CODIGO, VALOR, NATURALEZA, TASA, CPTORETEN, OMITIR) VALUES ('" +
               cnsfct + "', '" + c + "', " + std::to_string(amount) + ", 'DB', 0, '', '');";
    }
    db.sql(sql);
}

void add_vat(CompanyDb& db, const std::string& cnsfct, double rate) {
    db.sql("INSERT OR IGNORE INTO IPF(CIAUSR, CODIGO, DESCRIPCION, TIPO, NATURALEZA, CLASE) VALUES "
           "('01', 'IVA', 'Impuesto', 'C', 'DB', 'A');"
           "INSERT INTO FCTI(CNSFCT, CODIGO, VALOR, NATURALEZA, TASA, CPTORETEN, OMITIR) VALUES ('" +
           cnsfct + "', 'IVA', 0, 'DB', " + std::to_string(rate) + ", '', '');");
}

void set_observations(CompanyDb& db, const std::string& cnsfct, const std::vector<std::string>& lines) {
    std::string text = "''";
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? " || char(13, 10) || '" : " || '") + lines[i] + "'";
    db.sql("UPDATE FCT SET OBSERVACIONES = " + text + " WHERE CNSFCT = '" + cnsfct + "';");
}

std::string text_at(const Page& page, int control, Origin band) {
    const ControlDef& c = control_def(control);
    const int left = band.x + c.x, top = band.y + c.y;
    // The baseline of a control's first line lies less than one line below its top;
    // its text ends before the next control on the same line begins.
    constexpr int kLineDepth = 160, kSameLine = 100;
    int right = left + (c.width > 0 ? c.width : 1700);
    for (const ControlDef& other : controls_of(c.band))
        if (other.number != c.number && other.x > c.x && std::abs(other.y - c.y) < kSameLine)
            right = std::min(right, band.x + other.x);
    const TextOp* best = nullptr;
    for (const DrawOp& op : page.ops) {
        const auto* t = std::get_if<TextOp>(&op);
        if (!t || t->y <= top || t->y > top + kLineDepth || t->x < left || t->x >= right) continue;
        if (!best || t->x < best->x) best = t;
    }
    return best ? std::string(page.text_of(*best)) : std::string();
}

const TextOp* find_text(const Page& page, std::string_view s) {
    for (const DrawOp& op : page.ops)
        if (const auto* t = std::get_if<TextOp>(&op); t && page.text_of(*t) == s) return t;
    return nullptr;
}

bool has_text(const Page& page, std::string_view s) { return find_text(page, s) != nullptr; }

}  // namespace vta::test
