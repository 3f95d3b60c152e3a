// SPDX-License-Identifier: Apache-2.0
#include "host/qt_preview.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>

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

// Opens the preview of the pages and runs act on it; what the preview answered.
std::uint8_t on_preview(const PageImageQueue& pages, const std::function<void(PreviewWindow*)>& act) {
    test::ModalDriver driver([&](QWidget* modal) {
        PreviewWindow* p = preview_of(modal);
        ASSERT_NE(p, nullptr);
        act(p);
    });
    const std::uint8_t answer = run_preview_window(pages);
    EXPECT_TRUE(driver.acted());
    return answer;
}

QSpinBox* page_box(QWidget* w) {
    auto* box = w->findChild<QSpinBox*>("page_box");
    EXPECT_NE(box, nullptr);
    return box;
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
    const std::uint8_t answer = on_preview(pages, [](PreviewWindow* p) {
        EXPECT_EQ(p->page_count(), 3);
        EXPECT_EQ(p->current_page(), 1);
        EXPECT_EQ(shown_text(*p), "PAGINA 1");
        EXPECT_EQ(page_box(p)->value(), 1);
        EXPECT_EQ(p->findChild<QLabel*>("page_total")->text(), "de 3");
        EXPECT_EQ(p->windowTitle(), QString::fromUtf8("Vista previa — página 1 de 3"));
        EXPECT_FALSE(button(p, "previous")->isEnabled());
        // The keys go to the page unless the person moves the focus.
        EXPECT_TRUE(p->findChild<QScrollArea*>()->hasFocus());

        button(p, "next")->click();
        EXPECT_EQ(p->current_page(), 2);
        EXPECT_EQ(shown_text(*p), "PAGINA 2");
        EXPECT_EQ(page_box(p)->value(), 2);

        // Page Down where the focus usually is, the page area, turns a page shown whole.
        p->fit_page();
        QApplication::processEvents();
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
    EXPECT_EQ(answer, 1);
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
    const std::uint8_t answer = on_preview(pages, [&](PreviewWindow* p) {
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
    EXPECT_EQ(answer, 0);
}

TEST(QtPreview, EmptyRunHasNothingToPrintPageOrZoom) {
    bool still_open = false;
    const std::uint8_t answer = on_preview({}, [&](PreviewWindow* p) {
        EXPECT_EQ(p->current_page(), 0);
        EXPECT_EQ(p->windowTitle(), QString::fromUtf8("Vista previa — sin páginas"));
        for (const char* name : {"next", "previous", "print", "fit_page", "fit_width", "zoom_in", "zoom_out"})
            EXPECT_FALSE(button(p, name)->isEnabled()) << name;
        EXPECT_FALSE(page_box(p)->isEnabled());
        EXPECT_TRUE(button(p, "close")->isEnabled());
        EXPECT_TRUE(p->findChild<QLabel*>("zoom")->text().isEmpty());
        button(p, "print")->click();
        key(p, Qt::Key_Plus);
        still_open = p->isVisible();
        // The message stands dark on light in the middle of the view.
        const QImage image = p->view().grab().toImage();
        const QRect middle(image.width() / 2 - 40, image.height() / 2 - 8, 80, 16);
        EXPECT_GT(dark_pixels(image, middle), 20);
        EXPECT_EQ(image.pixelColor(middle.left(), middle.top() - 6), QColor(Qt::white));
        EXPECT_TRUE(image.save(QString::fromStdString((test::binary_dir() / "vta51-preview-empty.png").string()), "PNG"));
        button(p, "close")->click();
    });
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(still_open);
}

TEST(QtPreview, PageBoxTurnsToTheNumberTypedWithinTheRun) {
    const test::TempDir dir;
    const PageImageQueue pages = three_pages(dir);
    on_preview(pages, [](PreviewWindow* p) {
        QSpinBox* box = page_box(p);
        EXPECT_EQ(box->minimum(), 1);
        EXPECT_EQ(box->maximum(), 3);
        for (const int page : {3, 1, 2}) {
            SCOPED_TRACE(page);
            box->selectAll();
            const QString digit = QString::number(page);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + page, Qt::NoModifier, digit);
            QApplication::sendEvent(box, &press);
            // Nothing turns while the number is being typed, only once it is entered.
            EXPECT_NE(p->current_page(), page);
            key(box, Qt::Key_Return);
            EXPECT_EQ(p->current_page(), page);
            EXPECT_EQ(shown_text(*p), "PAGINA " + std::to_string(page));
        }
        // Page Down in the box turns the page as it does on the page, never the other way.
        p->fit_page();
        QApplication::processEvents();
        key(box, Qt::Key_PageDown);
        EXPECT_EQ(p->current_page(), 3);
        button(p, "close")->click();
    });
}

TEST(QtPreview, PageDownScrollsAZoomedPageToItsEndBeforeTurningIt) {
    const test::TempDir dir;
    const PageImageQueue pages = three_pages(dir);
    on_preview(pages, [](PreviewWindow* p) {
        auto* area = p->findChild<QScrollArea*>();
        QScrollBar* bar = area->verticalScrollBar();
        p->fit_width();
        QApplication::processEvents();
        ASSERT_GT(bar->maximum(), 0) << "the page at its width is taller than the view";
        int presses = 0;
        while (p->current_page() == 1 && presses < 50) {
            const int before = bar->value();
            key(area, Qt::Key_PageDown);
            ++presses;
            if (p->current_page() == 1) {
                EXPECT_GT(bar->value(), before) << "a press that neither scrolled nor turned";
            }
        }
        // Each press a view's height: the page took more than one, and the next starts at its top.
        EXPECT_GE(presses, 2);
        EXPECT_LE(presses, bar->maximum() / std::max(1, bar->pageStep()) + 2);
        EXPECT_EQ(p->current_page(), 2);
        EXPECT_EQ(bar->value(), 0);
        // Page Up at the top goes to the end of the page before.
        key(area, Qt::Key_PageUp);
        EXPECT_EQ(p->current_page(), 1);
        QApplication::processEvents();
        EXPECT_EQ(bar->value(), bar->maximum());
        key(area, Qt::Key_PageUp);
        EXPECT_EQ(p->current_page(), 1);
        EXPECT_LT(bar->value(), bar->maximum());
        // The last page's end stays where it is.
        p->show_page(3);
        for (int i = 0; i < 20; ++i) key(area, Qt::Key_PageDown);
        EXPECT_EQ(p->current_page(), 3);
        EXPECT_EQ(bar->value(), bar->maximum());
        button(p, "close")->click();
    });
}

TEST(QtPreview, ZoomFitsThePageTheWidthAndSteps) {
    const test::TempDir dir;
    const PageImageQueue pages = three_pages(dir);
    on_preview(pages, [](PreviewWindow* p) {
        const QWidget* viewport = p->findChild<QScrollArea*>()->viewport();
        const QLabel* zoom = p->findChild<QLabel*>("zoom");

        // The whole page in the visible area, proportions kept.
        button(p, "fit_page")->click();
        QApplication::processEvents();
        QRectF r = p->page_rect();
        EXPECT_LE(r.height(), viewport->height());
        EXPECT_LE(r.width(), viewport->width());
        EXPECT_NEAR(r.width() / r.height(), 8500.0 / 11000.0, 0.01);
        const double fitted = r.width();

        // The percentage is the page's width on the screen against its width on paper.
        const double dpi = p->view().logicalDpiX();
        EXPECT_NEAR(p->zoom_percent(), r.width() / (8.5 * dpi) * 100, 1.0);
        EXPECT_EQ(zoom->text(), QStringLiteral("%1 %").arg(p->zoom_percent()));

        button(p, "zoom_in")->click();
        QApplication::processEvents();
        EXPECT_NEAR(p->page_rect().width(), fitted * 1.25, 1.0);
        EXPECT_NEAR(p->zoom_percent(), p->page_rect().width() / (8.5 * dpi) * 100, 1.0);
        EXPECT_EQ(zoom->text(), QStringLiteral("%1 %").arg(p->zoom_percent()));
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
}

// A person must be able to read the page: the grabbed view is saved for a look.
TEST(QtPreview, ScreenshotOfTheFirstPageShowsItsText) {
    const test::TempDir dir;
    const PageImageQueue pages = three_pages(dir);
    on_preview(pages, [](PreviewWindow* p) {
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
}

}  // namespace
}  // namespace vta
