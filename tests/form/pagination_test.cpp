// SPDX-License-Identifier: Apache-2.0
#include "form/pagination.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vta {
namespace {

// One thing the report does: a detail band of an invoice and height, the
// invoice found whole, the invoice withdrawn, or the end of the pages.
struct Step {
    enum Kind { band, whole, withdraw, end } kind;
    std::string invoice = {};
    int height = 0;
};

// Plays the steps as the report does, in a detail area from 100 to 300, and
// tells every decision: a page begun, the group footer of an invoice break, a
// page full, each band's invoice and place, each finished page's invoice and
// whether it waits for its invoice or begins with its first band.
std::string play(const std::vector<Step>& steps) {
    Pagination p(100);
    std::string log;
    const auto finish = [&] {
        const Pagination::FinishedPage f = p.finish_page();
        log += "[" + std::string(f.invoice) + (f.waits ? " waits" : "") + (f.invoice_first ? " first" : "") + "] ";
    };
    for (const Step& s : steps) {
        switch (s.kind) {
            case Step::band: {
                const DetailPlan plan = p.plan(s.invoice, s.height, 300);
                if (plan.break_footer) {
                    log += "footer ";
                    finish();
                }
                if (plan.overflow) {
                    log += "full ";
                    finish();
                }
                if (plan.begin_page) {
                    p.begin_page();
                    log += "page ";
                }
                log += s.invoice + "@" + std::to_string(p.print_y()) + " ";
                p.band_printed(s.invoice, s.height);
                break;
            }
            case Step::whole:
                p.invoice_complete();
                log += "whole ";
                break;
            case Step::withdraw: log += p.withdraw_invoice() ? "dropped " : "kept "; break;
            case Step::end:
                if (p.page_open()) finish();
                p.pages_stored();
                break;
        }
    }
    return log;
}

TEST(Pagination, DecisionsForEachSequenceOfBands) {
    using enum Step::Kind;
    const struct {
        const char* name;
        std::vector<Step> steps;
        const char* decisions;
    } cases[] = {
        {"a band that ends on the bottom edge still fits",
         {{band, "A", 100}, {band, "A", 100}, {whole}, {end}},
         "page A@100 A@200 whole [A first] "},
        {"an invoice longer than a page goes on under the header, its first page waiting for it",
         {{band, "A", 80}, {band, "A", 80}, {band, "A", 80}, {whole}, {end}},
         "page A@100 A@180 full [A waits first] page A@100 whole [A] "},
        {"each invoice begins a page of its own after the footer of the one before",
         {{band, "A", 50}, {whole}, {band, "B", 50}, {whole}, {end}},
         "page A@100 whole footer [A first] page B@100 whole [B first] "},
        {"two invoices of one number side by side still break",
         {{band, "A", 50}, {whole}, {band, "A", 50}, {whole}, {end}},
         "page A@100 whole footer [A first] page A@100 whole [A first] "},
        {"trailing blanks do not make another invoice",
         {{band, "A", 50}, {band, "A  ", 50}, {whole}, {end}},
         "page A@100 A  @150 whole [A   first] "},
        {"a withdrawn invoice takes its open page, and the next begins one without a footer",
         {{band, "A", 50}, {whole}, {band, "B", 50}, {withdraw}, {band, "C", 50}, {whole}, {end}},
         "page A@100 whole footer [A first] page B@100 dropped page C@100 whole [C first] "},
        {"withdrawing after the invoice was whole takes nothing",
         {{band, "A", 50}, {whole}, {withdraw}, {end}},
         "page A@100 whole kept [A first] "},
        {"nothing printed finishes no page",
         {{end}},
         ""},
    };
    for (const auto& c : cases) EXPECT_EQ(play(c.steps), c.decisions) << c.name;
}

}  // namespace
}  // namespace vta
