// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "form/report.h"
#include "platform/page/font_metrics.h"
#include "tests/support/pages.h"
#include "tests/support/test_env.h"

namespace vta {
namespace {

// The fields a run would bind, in a small local record.
struct Fields {
    FixedString<200> RAZON{"EMPRESA DE PRUEBAS LTDA"};
    FixedString<20> FAX{"6015551234"};
    FixedString<16> COD_IPF;
    FixedString<60> DES_IPF;
    double VALOR_IPF = 0;
    double SUBTOTAL = 0, IVA = 0, TOTAL = 0;
    double VLR_RETEFUENTE = 0;
    CString<100> CONCEPTO{};
    CString<100> OBSERVACIONES[7]{};
    CString<17> N_FACTURA{};
    TableDate F_FACTURA{};
    CString<201> RAZONSOCIAL{};

    Bindings bindings() const {
        Bindings b{};
        b[index_of(Field::LOC_RAZON)] = bind(RAZON);
        b[index_of(Field::LOC_FAX)] = bind(FAX);
        b[index_of(Field::LOC_COD_IPF)] = bind(COD_IPF);
        b[index_of(Field::LOC_DES_IPF)] = bind(DES_IPF);
        b[index_of(Field::LOC_VALOR_IPF)] = bind(VALOR_IPF);
        b[index_of(Field::LOC_SUBTOTAL)] = bind(SUBTOTAL);
        b[index_of(Field::LOC_IVA)] = bind(IVA);
        b[index_of(Field::LOC_TOTAL)] = bind(TOTAL);
        b[index_of(Field::LOC_VLR_RETEFUENTE)] = bind(VLR_RETEFUENTE);
        b[index_of(Field::LOC_CONCEPTO)] = bind(CONCEPTO);
        for (int i = 0; i < 7; ++i)
            b[index_of(Field::LOC_OBSERVACIONES_1) + i] = bind(OBSERVACIONES[i]);
        b[index_of(Field::FCT_N_FACTURA)] = bind(N_FACTURA);
        b[index_of(Field::FCT_F_FACTURA)] = bind(F_FACTURA);
        b[index_of(Field::PRO_RAZONSOCIAL)] = bind(RAZONSOCIAL);
        return b;
    }
};

class ReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TMPDIR", tmp.path().c_str(), 1);
        report.create(f.bindings());
        report.open();
        report.attach_page_store(queue);
        f.N_FACTURA = "FV-0001";
    }
    void TearDown() override { unsetenv("TMPDIR"); }

    void item(std::string_view code, double value = 1000) {
        f.COD_IPF = code;
        f.DES_IPF = "ARTICULO";
        f.VALOR_IPF = value;
        report.print_band(DETAIL1);
    }
    void items(int n) {
        for (int i = 0; i < n; ++i) item("I" + std::to_string(i + 1));
    }

    std::vector<Page> pages() const { return test::read_queue(queue); }

    test::TempDir tmp;
    Fields f;
    Report report;
    PageImageQueue queue;
};

std::vector<const TextOp*> texts(const Page& p) {
    std::vector<const TextOp*> out;
    for (const DrawOp& op : p.ops)
        if (const auto* t = std::get_if<TextOp>(&op)) out.push_back(t);
    return out;
}

const TextOp* find_text(const Page& p, std::string_view s) {
    for (const TextOp* t : texts(p))
        if (p.text_of(*t) == s) return t;
    return nullptr;
}

int count_prefix(const Page& p, std::string_view prefix) {
    int n = 0;
    for (const TextOp* t : texts(p))
        if (p.text_of(*t).starts_with(prefix)) ++n;
    return n;
}

int text_right(const Page& p, const TextOp& t) {
    int x = t.x;
    for (std::int16_t a : p.dx_of(t)) x += a;
    return x;
}

// A text made smaller is never less than 6 pt: 83.3 units of em height, rounded up.
constexpr int kSixPoints = 84;

const FontMetrics& metrics(std::string_view face, int points, bool bold) {
    return metrics_for(FontSpec::make(face, points, bold));
}

TEST_F(ReportTest, TwentyOneItemsFitAndTheTwentySecondRepeatsTheHeader) {
    items(22);
    report.end_page();
    const auto p = pages();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(count_prefix(p[0], "I"), 21);
    EXPECT_EQ(count_prefix(p[1], "I"), 1);

    // Item 21 ends 5 above the detail area's bottom; item 22 starts page 2 at its top.
    const int ascent = metrics("Arial", 10, true).ascent;
    const TextOp* last = find_text(p[0], "I21");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->x, 219 + 448);
    EXPECT_EQ(last->y, 3792 + 20 * 219 + 21 + ascent);
    const TextOp* next = find_text(p[1], "I22");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->y, 3792 + 21 + ascent);

    // The header of page 2 shows the same invoice, 60 right of the control's x.
    for (const Page& page : p) {
        const TextOp* number = find_text(page, "FV-0001");
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->x, 229 + 6406 + 60);
        EXPECT_EQ(number->y, 844 + 1646 + metrics("Garamond", 10, true).ascent);
        EXPECT_NE(find_text(page, "FACTURA DE VENTA No."), nullptr);
        EXPECT_NE(find_text(page, "Fecha de Recibido"), nullptr);
    }
}

TEST_F(ReportTest, TotalsBandThatDoesNotFitGoesToANewPage) {
    struct {
        int items;
        std::size_t pages, totals_page;
    } const cases[] = {{14, 1, 0}, {15, 2, 1}, {21, 2, 1}};
    for (const auto& c : cases) {
        queue.clear();
        report.close();
        report.open();
        report.attach_page_store(queue);
        items(c.items);
        f.TOTAL = 1190;
        report.print_band(UNNAMED_4);
        report.end_page();
        const auto p = pages();
        ASSERT_EQ(p.size(), c.pages) << c.items;
        const TextOp* label = find_text(p[c.totals_page], "TOTAL :");
        ASSERT_NE(label, nullptr) << c.items;
        const int band_y = c.totals_page == 0 ? 3792 + c.items * 219 : 3792;
        EXPECT_EQ(label->y, band_y + 542 + metrics("Arial", 8, true).ascent) << c.items;
    }
}

TEST_F(ReportTest, RunThatPrintsNoBandMakesNoPage) {
    report.end_page();
    report.close();
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(report.pages_finished(), 0);
}

TEST_F(ReportTest, InvoiceNumbersDecideWhoSharesAPage) {
    struct {
        std::vector<const char*> invoices;
        std::vector<int> items_per_page;
    } const cases[] = {
        {{"FV-1", "FV-1"}, {4}},
        {{"FV-1", "FV-2"}, {2, 2}},
        {{"FV-1", "FV-2", "FV-1"}, {2, 2, 2}},
        {{"FV-1", "FV-1  "}, {4}},  // trailing blanks do not make another invoice
        {{"FV-1", "fv-1"}, {2, 2}},
    };
    for (const auto& c : cases) {
        queue.clear();
        report.close();
        report.open();
        report.attach_page_store(queue);
        for (const char* number : c.invoices) {
            f.N_FACTURA = number;
            items(2);
        }
        report.end_page();
        const auto p = pages();
        ASSERT_EQ(p.size(), c.items_per_page.size()) << c.invoices.size();
        for (std::size_t i = 0; i < p.size(); ++i) EXPECT_EQ(count_prefix(p[i], "I"), c.items_per_page[i]);
    }
}

// A page footer shows its fields as they stood at the page's last detail band:
// the next invoice's resets, and bands that go to a later page, leave it alone.
TEST_F(ReportTest, AWithdrawnInvoiceLeavesThePagesOfTheWholeOnesAsTheyWouldBeAlone) {
    // The next invoice prints on pages of its own, under its own number or
    // under the same one, two of them finished before it fails or one open.
    struct Case {
        const char* next_number;
        int next_items;
    } const cases[] = {{"FV-0002", 30}, {"FV-0001", 30}, {"FV-0001", 1}, {"FV-0002", 1}};
    const auto whole_invoice = [&] {
        f.N_FACTURA = "FV-0001";
        f.OBSERVACIONES[0] = "Observacion de la primera";
        items(3);
        f.TOTAL = 3000;
        report.print_band(UNNAMED_4);
        report.invoice_complete();
    };
    whole_invoice();
    report.end_page();
    const std::map<std::string, std::string> alone = test::files_of(report.page_folder());
    ASSERT_EQ(alone.size(), 1u);
    const int pages_alone = report.pages_finished();

    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.next_number) + " " + std::to_string(c.next_items));
        queue.clear();
        report.close();
        report.open();
        report.attach_page_store(queue);
        whole_invoice();
        f.N_FACTURA = c.next_number;
        f.OBSERVACIONES[0] = "Observacion de la que falla";
        items(c.next_items);
        report.withdraw_invoice();
        report.end_page();
        // Byte for byte; the files are too long to show.
        EXPECT_TRUE(test::files_of(report.page_folder()) == alone);
        EXPECT_EQ(queue.size(), 1u);
        EXPECT_EQ(report.pages_finished(), pages_alone);
    }
}

TEST_F(ReportTest, PageFooterShowsItsFieldsAsAtThePagesLastBand) {
    struct Case {
        const char* name;
        const char* next_number;  // the invoice of the band after the resets; null: none
        int items_before;         // item bands of the first invoice before its last
        std::vector<int> bands_per_page;
    } cases[] = {
        {"the next invoice has another number", "FV-0002", 3, {4, 1}},
        {"the next invoice has the same number and its band does not fit", "FV-0001", 20, {21, 1}},
        {"the same number shares the page, whose footer is the later invoice's", "FV-0001", 3, {5}},
        {"the run ends after the resets of an invoice that prints nothing", nullptr, 3, {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        queue.clear();
        report.open();
        f.N_FACTURA = "FV-0001";
        items(c.items_before);
        f.OBSERVACIONES[0] = "ENTREGAR EN PORTERIA";
        f.VLR_RETEFUENTE = 2500;
        item("LAST");
        // The next invoice's resets.
        f.OBSERVACIONES[0] = "";
        f.VLR_RETEFUENTE = 0;
        if (c.next_number) {
            f.N_FACTURA = c.next_number;
            item("NEXT");
        }
        report.end_page();
        const auto p = pages();
        ASSERT_EQ(p.size(), c.bands_per_page.size());
        for (std::size_t i = 0; i < p.size(); ++i)
            EXPECT_EQ(count_prefix(p[i], "I") + count_prefix(p[i], "LAST") + count_prefix(p[i], "NEXT"),
                      c.bands_per_page[i]);
        const Page& first = p.front();
        const bool shared = c.next_number && p.size() == 1;
        const TextOp* obs = find_text(first, "ENTREGAR EN PORTERIA");
        if (shared) {
            EXPECT_EQ(obs, nullptr);
            EXPECT_EQ(find_text(first, "2,500.00"), nullptr);
            continue;
        }
        ASSERT_NE(obs, nullptr);
        EXPECT_EQ(obs->x, 219 + 510);
        EXPECT_EQ(obs->y, 8438 + 698 + metrics("Arial", 8, false).ascent);
        EXPECT_NE(find_text(first, "2,500.00"), nullptr);
        if (p.size() > 1) {
            EXPECT_EQ(find_text(p[1], "ENTREGAR EN PORTERIA"), nullptr);
            EXPECT_NE(find_text(p[1], "NEXT"), nullptr);
        }
    }
}

// Landscape paper is 2500 shorter: the page footer and the end of the detail
// area move up by as much; the page header and every band inside stay.
TEST_F(ReportTest, LandscapeLiftsThePageFooterOntoThePaperAndTakesFewerItems) {
    items(2);
    report.end_page();
    report.set_landscape();
    items(10);
    report.end_page();
    const auto p = pages();
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].width, 8500);
    EXPECT_EQ(p[0].height, 11000);
    for (std::size_t i = 1; i < p.size(); ++i) {
        EXPECT_EQ(p[i].width, 11000);
        EXPECT_EQ(p[i].height, 8500);
    }
    // Nine item bands fit between y 3792 and 5896; the tenth begins a page.
    EXPECT_EQ(count_prefix(p[1], "I"), 9);
    EXPECT_EQ(count_prefix(p[2], "I"), 1);
    // The fax shows in the page header and, last, in the page footer.
    const auto footer_fax = [](const Page& page) {
        const TextOp* last = nullptr;
        for (const TextOp* t : texts(page))
            if (page.text_of(*t) == "6015551234") last = t;
        return last;
    };
    const TextOp* portrait_fax = footer_fax(p[0]);
    ASSERT_NE(portrait_fax, nullptr);
    for (std::size_t i = 1; i < p.size(); ++i) {
        const TextOp* item1 = find_text(p[i], "I1");
        const TextOp* fax = footer_fax(p[i]);
        ASSERT_NE(fax, nullptr);
        EXPECT_EQ(fax->x, portrait_fax->x);
        EXPECT_EQ(fax->y, portrait_fax->y - 2500);
        // Every text of the page stands above the paper's bottom edge.
        for (const TextOp* t : texts(p[i])) EXPECT_LT(t->y, 8500) << p[i].text_of(*t);
        if (i == 1) {
            ASSERT_NE(item1, nullptr);
            EXPECT_EQ(item1->y, find_text(p[0], "I1")->y);
        }
    }
    EXPECT_EQ(find_text(p[0], "EMPRESA DE PRUEBAS LTDA")->y, find_text(p[2], "EMPRESA DE PRUEBAS LTDA")->y);
}

TEST_F(ReportTest, FontOverrideSetsEveryControl) {
    items(1);
    report.end_page();
    for (int n = 1; n <= kHighestControl; ++n) report.set_font(n, "Liberation Mono  ", 9, 0x000000FF, 0x1000 | 600);
    items(1);
    f.CONCEPTO = "VENTA DE CONTADO";
    report.print_band(UNNAMED_2);
    report.end_page();
    const auto p = pages();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(texts(p[1]).size(), texts(p[0]).size() + 1);
    ASSERT_FALSE(texts(p[1]).empty());
    for (const TextOp* t : texts(p[1])) {
        const FontSpec& font = p[1].fonts.at(t->font);
        EXPECT_EQ(font.face_name(), "Liberation Mono") << p[1].text_of(*t);
        // Its size, or a smaller one where a text must end before the next control of its row.
        EXPECT_LE(font.height, -kSixPoints) << p[1].text_of(*t);
        EXPECT_GE(font.height, -125) << p[1].text_of(*t);
        EXPECT_EQ(font.weight, 600);
        EXPECT_EQ(font.italic, 1);
        EXPECT_EQ(font.underline, 0);
        EXPECT_EQ(font.color, 0x000000FFu);
    }
    // The form's own fonts before the override.
    const TextOp* legend = find_text(p[0], "FACTURA DE VENTA No.");
    ASSERT_NE(legend, nullptr);
    EXPECT_EQ(p[0].fonts.at(legend->font), FontSpec::make("Arial", 8, true));
}

TEST_F(ReportTest, StyleZeroMeansRegularAndFlagsMapOneToOne) {
    report.set_font(STRING33, "Arial", 8, 0, 0x2000 | 0x4000);
    items(1);
    report.end_page();
    const auto p = pages();
    ASSERT_EQ(p.size(), 1u);
    const TextOp* legend = find_text(p[0], "FACTURA DE VENTA No.");
    ASSERT_NE(legend, nullptr);
    const FontSpec& font = p[0].fonts.at(legend->font);
    EXPECT_EQ(font.weight, 400);
    EXPECT_EQ(font.italic, 0);
    EXPECT_EQ(font.underline, 1);
    EXPECT_EQ(font.strikeout, 1);
}

TEST_F(ReportTest, PageFilesLandInTheQueueAndTheFolderGoesAtClose) {
    items(30);
    report.end_page();
    ASSERT_EQ(queue.size(), 2u);
    const std::filesystem::path folder = report.page_folder();
    EXPECT_EQ(folder.parent_path(), tmp.path());
    struct stat st{};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(std::string(queue[0].FILENAME.clip()), (folder / "pagina0001.wmf").string());
    EXPECT_EQ(std::string(queue[1].FILENAME.clip()), (folder / "pagina0002.wmf").string());
    EXPECT_EQ(pages().size(), 2u);
    report.close();
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_TRUE(report.page_folder().empty());
}

TEST_F(ReportTest, AmountsEndAtOneRightEdge) {
    item("A", 1.5);
    item("B", 1234567.89);
    item("C", 0);
    f.VLR_RETEFUENTE = 0;
    report.end_page();
    const auto p = pages();
    ASSERT_EQ(p.size(), 1u);
    const int right = 219 + 6010 + 15 * metrics("Garamond", 10, true).advance[static_cast<unsigned char>('0')];
    for (const char* amount : {"1.50", "1,234,567.89", "0.00"}) {
        const TextOp* t = find_text(p[0], amount);
        ASSERT_NE(t, nullptr) << amount;
        EXPECT_EQ(text_right(p[0], *t), right) << amount;
        EXPECT_FALSE(t->clipped);
    }
    // n15.2b: a zero withholding leaves its place empty; nothing at the footer's amount rows.
    for (const TextOp* t : texts(p[0])) EXPECT_NE(t->y, 8438 + 396 + metrics("Arial", 8, false).ascent);
}

TEST_F(ReportTest, FixedWidthControlsClipAtTheirRightEdge) {
    f.RAZON = "EMPRESA CON BLANCOS";
    item("CODIGO-DE-DOCE", 0);
    f.DES_IPF = std::string(60, 'W');
    report.print_band(DETAIL1);
    f.RAZON = "OTRA EMPRESA";  // the header shows what it held when the page began
    report.end_page();
    const auto p = pages();
    ASSERT_EQ(p.size(), 1u);

    // S10 keeps "CODIGO-DE-", whole before the description (in a smaller size where it must be).
    EXPECT_EQ(count_prefix(p[0], "CODIGO-"), 2);
    EXPECT_EQ(count_prefix(p[0], "CODIGO-DE-"), 2);
    const TextOp* desc = nullptr;
    for (const TextOp* t : texts(p[0]))
        if (p[0].text_of(*t).starts_with("WWW")) desc = t;
    ASSERT_NE(desc, nullptr);
    const int left = 219 + 1198, right = left + 4594, top = 3792 + 219 + 21;
    const FontMetrics& m = metrics("Arial", 10, true);
    ASSERT_TRUE(desc->clipped);
    EXPECT_EQ(desc->clip, (Rect{static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                                static_cast<std::int16_t>(right),
                                static_cast<std::int16_t>(top + std::max(188, m.ascent + m.descent))}));
    // Only the characters that start left of the edge are drawn, each with its advance.
    const std::size_t n = p[0].text_of(*desc).size();
    ASSERT_LT(n, 60u);
    const int w = m.advance[static_cast<unsigned char>('W')];
    EXPECT_LT(left + static_cast<int>(n - 1) * w, right);
    EXPECT_GE(left + static_cast<int>(n) * w, right);
    for (std::int16_t a : p[0].dx_of(*desc)) EXPECT_EQ(a, w);

    // Trailing blanks draw nothing; auto-width texts that end before the next control are whole.
    const TextOp* razon = find_text(p[0], "EMPRESA CON BLANCOS");
    ASSERT_NE(razon, nullptr);
    EXPECT_FALSE(razon->clipped);
    EXPECT_EQ(p[0].dx_of(*razon).size(), p[0].text_of(*razon).size());
    EXPECT_EQ(find_text(p[0], "OTRA EMPRESA"), nullptr);
}

// Where an auto-width control's text begins on the page, where its row's next
// control begins, and the font it is drawn in at its own size.
struct RowPlace {
    int control;
    int left, top, next_x;
    FontSpec font;
};

RowPlace razon_place(const FontSpec& font) { return {LOC_RAZON, 229 + 1583, 844 + 146, 229 + 3479, font}; }
RowPlace first_code_place(const FontSpec& font) { return {LOC_COD_IPF, 219 + 448, 3792 + 21, 219 + 1198, font}; }

enum class Drawn { as_is, smaller, cut_at_six_points };

// The control's text on the page, read back from its metafile: on the baseline
// of its own size, in its font but for the height, and as the rule draws it.
void expect_drawn(const Page& page, const RowPlace& at, std::string_view whole, Drawn how) {
    const FontMetrics& full = metrics_for(at.font);
    const int baseline = at.top + full.ascent;
    const TextOp* t = nullptr;
    for (const TextOp* op : texts(page))
        if (op->x == at.left && op->y == baseline) t = op;
    ASSERT_NE(t, nullptr) << "nothing at the control's place on its own baseline";
    const FontSpec& font = page.fonts.at(t->font);
    FontSpec same_but_height = at.font;
    same_but_height.height = font.height;
    EXPECT_EQ(font, same_but_height);
    const std::string_view shown = page.text_of(*t);
    const FontMetrics& m = metrics_for(font);
    ASSERT_EQ(page.dx_of(*t).size(), shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(page.dx_of(*t)[i], m.advance[static_cast<unsigned char>(shown[i])]) << i;
    EXPECT_FALSE(t->clipped);
    const int right = text_right(page, *t);
    EXPECT_LE(right, at.next_x);
    // A text made smaller keeps a blank of its size before the next control.
    const auto room = [&at](const FontMetrics& fm) { return at.next_x - fm.advance[static_cast<unsigned char>(' ')]; };
    switch (how) {
        case Drawn::as_is:
            EXPECT_EQ(font, at.font);
            EXPECT_EQ(shown, whole);
            break;
        case Drawn::smaller: {
            ASSERT_GT(at.left + full.width(whole), at.next_x) << "it would not fit at its own size";
            EXPECT_EQ(shown, whole);
            EXPECT_GT(font.height, at.font.height);
            EXPECT_LE(font.height, -kSixPoints);
            EXPECT_LE(right, room(m));
            // The largest that fits: one unit of height more and it would not.
            FontSpec larger = font;
            --larger.height;
            EXPECT_GT(at.left + metrics_for(larger).width(whole), room(metrics_for(larger)));
            break;
        }
        case Drawn::cut_at_six_points:
            EXPECT_EQ(font.height, -kSixPoints);
            ASSERT_LT(shown.size(), whole.size());
            EXPECT_TRUE(whole.starts_with(shown));
            // Whole characters up to a blank before the next control.
            EXPECT_LE(right, room(m));
            EXPECT_GT(right + m.advance[static_cast<unsigned char>(whole[shown.size()])], room(m));
            break;
    }
}

// An auto-width text whose characters do not end before the next control of
// its row is drawn in the largest smaller size of its face that lets them, on
// its own baseline; what does not fit even at 6 pt ends there, in whole
// characters, even when that control shows nothing.
TEST_F(ReportTest, AutoWidthTextsThatDoNotFitTheirRowAreDrawnSmaller) {
    const struct {
        const char* razon;
        const char* code;
        Drawn how;
    } cases[] = {
        {"EMPRESA DE PRUEBAS LTDA", "SKU-12", Drawn::as_is},
        {"COMERCIALIZADORA INTERNACIONAL", "SKU-000123", Drawn::smaller},
        {"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", "WWWWWWWWWW", Drawn::cut_at_six_points},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.razon);
        queue.clear();
        report.close();
        report.open();
        report.attach_page_store(queue);
        f.RAZON = c.razon;
        item(c.code, 0);
        report.end_page();
        const auto p = pages();
        ASSERT_EQ(p.size(), 1u);
        expect_drawn(p[0], razon_place(FontSpec::make("Arial", 8, true)), c.razon, c.how);
        expect_drawn(p[0], first_code_place(FontSpec::make("Arial", 10, true)), c.code, c.how);
    }
}

// A host's font takes the same rule: its face and style, smaller where it must
// be; a font of 6 pt (83 units) is cut at its own size.
TEST_F(ReportTest, AHostFontIsMadeSmallerToFitTheSameWay) {
    const struct {
        const char* face;
        int points;
        const char* razon;
        bool smaller;
    } cases[] = {{"Liberation Mono", 9, "COMERCIALIZADORA INTERNACIONAL", true},
                 {"Arial", 6, "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.face);
        queue.clear();
        report.close();
        report.open();
        report.attach_page_store(queue);
        report.set_font(LOC_RAZON, c.face, c.points, 0x00FF0000, Report::kStyleItalic | 700);
        FontSpec host = FontSpec::make(c.face, c.points, true);
        host.italic = 1;
        host.color = 0x00FF0000;
        f.RAZON = c.razon;
        items(1);
        report.end_page();
        const auto p = pages();
        ASSERT_EQ(p.size(), 1u);
        if (c.smaller) {
            expect_drawn(p[0], razon_place(host), c.razon, Drawn::smaller);
            continue;
        }
        // Already no larger than the smallest size: the text ends where its row's next control begins.
        const RowPlace at = razon_place(host);
        const TextOp* t = nullptr;
        for (const TextOp* op : texts(p[0]))
            if (op->x == at.left && op->y == at.top + metrics_for(host).ascent) t = op;
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(p[0].fonts.at(t->font), host);
        EXPECT_LT(p[0].text_of(*t).size(), 30u);
        EXPECT_LE(text_right(p[0], *t), at.next_x);
    }
}

TEST_F(ReportTest, EmptyFieldsAddNoOperation) {
    item("", 5);
    f.DES_IPF = "";
    report.end_page();
    const auto p = pages();
    ASSERT_EQ(p.size(), 1u);
    for (const TextOp* t : texts(p[0])) {
        EXPECT_FALSE(p[0].text_of(*t).empty());
        EXPECT_NE(p[0].text_of(*t).back(), ' ');
    }
}

TEST_F(ReportTest, LinesStandInTheirBands) {
    f.TOTAL = 10;
    report.print_band(UNNAMED_4);
    report.end_page();
    const auto p = pages();
    ASSERT_EQ(p.size(), 1u);
    std::vector<std::string> lines;
    for (const DrawOp& op : p[0].ops)
        if (const auto* l = std::get_if<LineOp>(&op))
            lines.push_back(std::to_string(l->x1) + ',' + std::to_string(l->y1) + ' ' + std::to_string(l->x2) + ',' +
                            std::to_string(l->y2));
    const std::vector<std::string> expected{
        "302,2323 8229,2323",    // ?LINE1 in the page header
        "4469,3834 7292,3834",   // ?LINE2 in the totals band at the top of the detail area
        "4479,4302 7302,4302",   // ?LINE2:2
        "5542,8636 7782,8636",   // ?LINE6 in the page footer
        "2542,8636 5292,8636",   // ?LINE5
        "563,10428 7865,10428",  // ?LINE1:2
    };
    EXPECT_EQ(lines, expected);
}

class LogoTest : public ReportTest {
protected:
    std::string picture(const std::string& name, int w, int h) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(QColor(200, 30, 30));
        const std::string path = (tmp / name).string();
        EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
        return path;
    }
    std::vector<const ImageOp*> images(const Page& p) {
        std::vector<const ImageOp*> out;
        for (const DrawOp& op : p.ops)
            if (const auto* im = std::get_if<ImageOp>(&op)) out.push_back(im);
        return out;
    }
};

TEST_F(LogoTest, LogoIsFittedAndCentredOnEveryPageBegunAfterwards) {
    // Only an image control takes an image file.
    const std::string other = picture("other.png", 400, 400);
    for (const int control : std::initializer_list<int>{0, LOC_RAZON, LINE1, UNNAMED, kHighestControl + 1})
        report.set_image_file(control, other);
    items(1);  // before any logo: the rectangle stays empty
    report.end_page();
    report.set_image_file(LOGO, picture("logo.png", 400, 400) + "   ");
    items(22);
    report.end_page();
    const auto p = pages();
    ASSERT_EQ(p.size(), 3u);
    EXPECT_TRUE(images(p[0]).empty());
    for (std::size_t i = 1; i < 3; ++i) {
        const auto im = images(p[i]);
        ASSERT_EQ(im.size(), 1u);
        // A square in the 1365 x 740 box at (344, 1021): full height, centred across.
        EXPECT_EQ(im[0]->dest, (Rect{656, 1021, 1396, 1761}));
        ASSERT_TRUE(im[0]->dib);
        EXPECT_LE(im[0]->dib->height, 148);  // decoded at 200 dpi of its rectangle at most
    }
}

TEST_F(LogoTest, EachFileIsDecodedOncePerRun) {
    const std::string first = picture("first.png", 300, 100), second = picture("second.png", 100, 300);
    report.set_image_file(LOGO, first);
    report.set_image_file(LOGO, second);
    std::filesystem::remove(first);
    report.set_image_file(LOGO, first);  // decoded before: still drawn
    items(1);
    report.end_page();
    const auto p = pages();
    ASSERT_EQ(p.size(), 1u);
    const auto im = images(p[0]);
    ASSERT_EQ(im.size(), 1u);
    EXPECT_EQ(im[0]->dest.right - im[0]->dest.left, 1365);
}

TEST_F(LogoTest, UnreadableFileLeavesTheRectangleEmpty) {
    const std::string path = (tmp / "not-a-picture.png").string();
    FILE* out = std::fopen(path.c_str(), "w");
    ASSERT_NE(out, nullptr);
    std::fputs("no picture here", out);
    std::fclose(out);
    report.set_image_file(LOGO, path);
    items(1);
    report.set_image_file(LOGO, (tmp / "missing.png").string());
    items(22);
    report.end_page();
    const auto p = pages();
    ASSERT_EQ(p.size(), 2u);
    for (const Page& page : p) {
        EXPECT_TRUE(images(page).empty());
        EXPECT_NE(find_text(page, "FACTURA DE VENTA No."), nullptr);
    }
}

}  // namespace
}  // namespace vta
