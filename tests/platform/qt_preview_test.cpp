// SPDX-License-Identifier: Apache-2.0
#include "host/qt_preview.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/wmf/wmf_writer.h"
#include "tests/platform/qt_support.h"
#include "tests/support/test_env.h"

namespace vta {
namespace {

// Where the page's big text stands, in thousandths of an inch: 36-point Arial
// bold (em height 500) with its baseline at y 2000.
constexpr int kTextX = 1000, kTextBaseline = 2000;

Page text_page(std::string_view text) {
    Page page;
    const auto font = page.font(FontSpec::make("Arial", 36, true));
    page.text(kTextX, kTextBaseline, font, text, {}, nullptr);
    page.line(500, 2200, 8000, 2200);
    return page;
}

void write_page(const Page& page, const std::filesystem::path& file) {
    ASSERT_TRUE(write_wmf_file(page, file.string()));
}

PageImageQueue three_pages(const test::TempDir& dir) {
    PageImageQueue queue;
    for (int n = 1; n <= 3; ++n) {
        const auto file = dir / ("page" + std::to_string(n) + ".wmf");
        write_page(text_page("PAGINA " + std::to_string(n)), file);
        PageImageEntry e;
        e.FILENAME = file.string();
        queue.push_back(e);
    }
    return queue;
}

std::string shown_text(const PreviewWindow& p) {
    std::string all;
    for (const auto& op : p.shown_page().ops)
        if (const auto* t = std::get_if<TextOp>(&op)) all += p.shown_page().text_of(*t);
    return all;
}

PreviewWindow* preview_of(QWidget* modal) {
    auto* p = dynamic_cast<PreviewWindow*>(modal);
    EXPECT_NE(p, nullptr);
    QApplication::processEvents();
    return p;
}

QPushButton* button(QWidget* w, const char* name) {
    auto* b = w->findChild<QPushButton*>(name);
    EXPECT_NE(b, nullptr) << name;
    return b;
}

void key(QWidget* target, int k) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

int dark_pixels(const QImage& image, const QRect& area) {
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) n += qGray(image.pixel(x, y)) < 96;
    return n;
}

// The part of the view that shows the page rectangle l, t, r, b (thousandths of an inch).
QRect on_view(const PreviewWindow& p, int l, int t, int r, int b) {
    const QRectF page = p.page_rect();
    const double sx = page.width() / p.shown_page().width, sy = page.height() / p.shown_page().height;
    return QRectF(QPointF(page.left() + l * sx, page.top() + t * sy), QPointF(page.left() + r * sx, page.top() + b * sy))
        .toAlignedRect();
}

TEST(QtPreview, OpensOnPageOnePagesOnAndPrints) {
    const test::TempDir dir;
    const PageImageQueue pages = three_pages(dir);
    test::ModalDriver driver([](QWidget* modal) {
        PreviewWindow* p = preview_of(modal);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->page_count(), 3);
        EXPECT_EQ(p->current_page(), 1);
        EXPECT_EQ(shown_text(*p), "PAGINA 1");
        EXPECT_EQ(p->findChild<QLabel*>("position")->text(), QString::fromUtf8("Página 1 de 3"));
        EXPECT_FALSE(button(p, "previous")->isEnabled());

        button(p, "next")->click();
        EXPECT_EQ(p->current_page(), 2);
        EXPECT_EQ(shown_text(*p), "PAGINA 2");

        // Page Down where the focus usually is, the page area, turns the page.
        key(p->findChild<QScrollArea*>(), Qt::Key_PageDown);
        EXPECT_EQ(p->current_page(), 3);
        EXPECT_EQ(shown_text(*p), "PAGINA 3");
        EXPECT_FALSE(button(p, "next")->isEnabled());
        key(p->findChild<QScrollArea*>(), Qt::Key_PageDown);
        EXPECT_EQ(p->current_page(), 3);

        key(p, Qt::Key_PageUp);
        EXPECT_EQ(p->current_page(), 2);
        button(p, "previous")->click();
        EXPECT_EQ(p->current_page(), 1);
        EXPECT_EQ(shown_text(*p), "PAGINA 1");

        button(p, "print")->click();
    });
    EXPECT_EQ(run_preview_window(pages), 1);
    EXPECT_TRUE(driver.acted());
}

TEST(QtPreview, CloseButtonWindowCloseAndEscapeDoNotPrint) {
    const test::TempDir dir;
    const PageImageQueue pages = three_pages(dir);
    const std::function<void(PreviewWindow*)> ways[] = {
        [](PreviewWindow* p) { button(p, "close")->click(); },
        [](PreviewWindow* p) { p->close(); },
        [](PreviewWindow* p) { key(p, Qt::Key_Escape); },
    };
    for (const auto& way : ways) {
        bool closed_by_way = false;
        test::ModalDriver driver([&](QWidget* modal) {
            PreviewWindow* p = preview_of(modal);
            ASSERT_NE(p, nullptr);
            way(p);
            closed_by_way = !p->isVisible();
        });
        EXPECT_EQ(run_preview_window(pages), 0);
        EXPECT_TRUE(closed_by_way);
    }
}

TEST(QtPreview, ReadsEachPageWhenItIsShown) {
    const test::TempDir dir;
    const PageImageQueue pages = three_pages(dir);
    test::ModalDriver driver([&](QWidget* modal) {
        PreviewWindow* p = preview_of(modal);
        ASSERT_NE(p, nullptr);
        // Files changed after the preview opened are what the later pages show.
        write_page(text_page("NUEVA"), std::string(pages[1].FILENAME.clip()));
        std::filesystem::remove(std::string(pages[2].FILENAME.clip()));
        p->next_page();
        EXPECT_EQ(shown_text(*p), "NUEVA");
        p->next_page();
        EXPECT_EQ(p->current_page(), 3);
        EXPECT_FALSE(p->read_error().empty());
        EXPECT_TRUE(p->shown_page().ops.empty());
        // Going back reads page 1 again, and it still shows.
        p->show_page(1);
        EXPECT_TRUE(p->read_error().empty());
        EXPECT_EQ(shown_text(*p), "PAGINA 1");
        button(p, "close")->click();
    });
    EXPECT_EQ(run_preview_window(pages), 0);
    EXPECT_TRUE(driver.acted());
}

TEST(QtPreview, EmptyRunOpensAndCloses) {
    test::ModalDriver driver([](QWidget* modal) {
        PreviewWindow* p = preview_of(modal);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->current_page(), 0);
        EXPECT_FALSE(button(p, "next")->isEnabled());
        EXPECT_FALSE(button(p, "previous")->isEnabled());
        button(p, "print")->click();
    });
    EXPECT_EQ(run_preview_window({}), 1);
}

TEST(QtPreview, ZoomFitsThePageTheWidthAndSteps) {
    const test::TempDir dir;
    const PageImageQueue pages = three_pages(dir);
    test::ModalDriver driver([](QWidget* modal) {
        PreviewWindow* p = preview_of(modal);
        ASSERT_NE(p, nullptr);
        const QWidget* viewport = p->findChild<QScrollArea*>()->viewport();

        // Opens fitting the whole page into the visible area, proportions kept.
        QRectF r = p->page_rect();
        EXPECT_LE(r.height(), viewport->height());
        EXPECT_LE(r.width(), viewport->width());
        EXPECT_NEAR(r.width() / r.height(), 8500.0 / 11000.0, 0.01);
        const double fitted = r.width();

        button(p, "zoom_in")->click();
        QApplication::processEvents();
        EXPECT_NEAR(p->page_rect().width(), fitted * 1.25, 1.0);
        button(p, "zoom_out")->click();
        button(p, "zoom_out")->click();
        QApplication::processEvents();
        EXPECT_NEAR(p->page_rect().width(), fitted / 1.25, 1.0);

        // Fit width: the page spans the visible width and is taller than the view.
        button(p, "fit_width")->click();
        QApplication::processEvents();
        r = p->page_rect();
        EXPECT_GT(r.width(), fitted);
        EXPECT_NEAR(r.width() + 24, viewport->width(), 2.0);
        EXPECT_GT(r.height(), viewport->height());
        EXPECT_GE(p->view().height(), r.bottom());

        button(p, "fit_page")->click();
        QApplication::processEvents();
        EXPECT_NEAR(p->page_rect().width(), fitted, 1.0);
        button(p, "close")->click();
    });
    run_preview_window(pages);
    EXPECT_TRUE(driver.acted());
}

// A person must be able to read the page: the grabbed view is saved for a look.
TEST(QtPreview, ScreenshotOfTheFirstPageShowsItsText) {
    const test::TempDir dir;
    const PageImageQueue pages = three_pages(dir);
    test::ModalDriver driver([](QWidget* modal) {
        PreviewWindow* p = preview_of(modal);
        ASSERT_NE(p, nullptr);
        p->fit_width();
        QApplication::processEvents();
        const QImage image = p->view().grab().toImage();
        const auto png = test::binary_dir() / "vta51-preview-page1.png";
        EXPECT_TRUE(image.save(QString::fromStdString(png.string()), "PNG"));
        const auto window_png = test::binary_dir() / "vta51-preview-window.png";
        EXPECT_TRUE(p->grab().save(QString::fromStdString(window_png.string()), "PNG"));

        // The page is white and lies on a grey ground.
        const QRect page = p->page_rect().toAlignedRect().adjusted(2, 2, -2, -2);
        EXPECT_EQ(image.pixelColor(page.center().x(), page.bottom() - 10), QColor(Qt::white));
        EXPECT_NE(image.pixelColor(2, 2), QColor(Qt::white));
        // Letters stand in the em box above the baseline, and nowhere far below it.
        const QRect text = on_view(*p, kTextX, kTextBaseline - 500, kTextX + 2600, kTextBaseline);
        EXPECT_GT(dark_pixels(image, text), text.width() * text.height() / 20) << png;
        EXPECT_EQ(dark_pixels(image, on_view(*p, 500, 4000, 8000, 10500)), 0) << png;
        // The line across under the text.
        EXPECT_GT(dark_pixels(image, on_view(*p, 500, 2150, 8000, 2250)), on_view(*p, 500, 0, 8000, 0).width() / 2);
        button(p, "close")->click();
    });
    run_preview_window(pages);
    EXPECT_TRUE(driver.acted());
}

}  // namespace
}  // namespace vta
