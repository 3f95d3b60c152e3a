// SPDX-License-Identifier: Apache-2.0
// The preview window of the Qt face: one page at a time, read from its page
// image only when it is shown, with paging, zoom, Print and Close, all of it
// from the keyboard too.
#pragma once

#include <QDialog>
#include <QRectF>

#include <cstdint>
#include <string>

#include "host/page_queue.h"
#include "platform/page/page.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QSpinBox;

namespace vta {

class PageView;

class PreviewWindow final : public QDialog {
public:
    // Result codes of exec(): what the preview answers the run.
    static constexpr int kPrint = 1;
    static constexpr int kClose = 0;

    explicit PreviewWindow(const PageImageQueue& pages, QWidget* parent = nullptr);
    ~PreviewWindow() override;

    int page_count() const { return static_cast<int>(files_.size()); }
    int current_page() const { return current_; }  // from 1; 0 when the run has no pages
    void show_page(int number);
    void next_page() { show_page(current_ + 1); }
    void previous_page() { show_page(current_ - 1); }

    void fit_page();
    void fit_width();
    void zoom_in();
    void zoom_out();
    // The page's size on the screen against its size on paper, in percent.
    int zoom_percent() const;

    // The page on the screen as read from its file, and where the view draws it.
    const Page& shown_page() const { return page_; }
    const std::string& read_error() const { return error_; }
    QWidget& view() const;
    QRectF page_rect() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    // Page Down and Page Up scroll through a page taller than the view and
    // then turn it, Home and End go to the first and last, Ctrl+ and Ctrl- zoom.
    bool page_key(int key, Qt::KeyboardModifiers modifiers);
    void page_down();
    void page_up();
    void print();
    void refresh_controls();
    void refresh_zoom();

    std::vector<std::string> files_;
    int current_ = 0;
    Page page_;
    std::string error_;
    bool opened_ = false;
    QScrollArea* scroll_ = nullptr;
    PageView* view_ = nullptr;
    QSpinBox* page_box_ = nullptr;
    QLabel* page_total_ = nullptr;
    QLabel* zoom_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
};

// Shows the preview modally; 1 when the person chose to print, 0 when not.
std::uint8_t run_preview_window(const PageImageQueue& pages);

}  // namespace vta
