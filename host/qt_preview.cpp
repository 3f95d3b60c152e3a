#include "host/qt_preview.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "platform/device/qt_page_painter.h"
#include "platform/wmf/wmf_player.h"

namespace vta {

namespace {
constexpr int kMargin = 12;             // pixels of grey around the page
constexpr double kZoomStep = 1.25;
constexpr double kMinScale = 0.02;      // pixels per thousandth of an inch: about 20 dpi
constexpr double kMaxScale = 0.6;       // about 600 dpi
}  // namespace

// Draws the shown page, scaled to fit the page, to fit the width, or at a fixed scale.
class PageView final : public QWidget {
public:
    enum class Zoom { page, width, fixed };

    explicit PageView(const PreviewWindow& owner) : owner_(owner) {
        setObjectName("page_view");
        setAutoFillBackground(false);
    }

    // Pixels per thousandth of an inch at the current zoom and size.
    double scale() const {
        const Page& p = owner_.shown_page();
        if (p.width <= 0 || p.height <= 0) return 0;
        const double w = std::max(0, width() - 2 * kMargin), h = std::max(0, height() - 2 * kMargin);
        switch (zoom_) {
            case Zoom::page: return std::min(w / p.width, h / p.height);
            case Zoom::width: return w / p.width;
            case Zoom::fixed: break;
        }
        return scale_;
    }

    QRectF page_rect() const {
        const Page& p = owner_.shown_page();
        const double s = scale();
        const QSizeF size(p.width * s, p.height * s);
        const double x = std::max<double>(kMargin, (width() - size.width()) / 2);
        const double y = std::max<double>(kMargin, (height() - size.height()) / 2);
        return {QPointF(x, y), size};
    }

    void set_zoom(Zoom z, double s = 0) {
        zoom_ = z;
        scale_ = std::clamp(s, kMinScale, kMaxScale);
        update_minimum();
        update();
    }

    // The scroll area gives the view at least the viewport; the minimum size
    // makes it larger, and scrollable, when the page needs more.
    void update_minimum() {
        const Page& p = owner_.shown_page();
        switch (zoom_) {
            case Zoom::page: setMinimumSize(0, 0); break;
            case Zoom::width:
                setMinimumSize(0, p.width > 0 ? static_cast<int>(std::ceil(p.height * double(width() - 2 * kMargin) / p.width)) + 2 * kMargin : 0);
                break;
            case Zoom::fixed:
                setMinimumSize(static_cast<int>(std::ceil(p.width * scale_)) + 2 * kMargin,
                               static_cast<int>(std::ceil(p.height * scale_)) + 2 * kMargin);
                break;
        }
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        if (zoom_ == Zoom::width) update_minimum();
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0x80, 0x80, 0x80));
        if (!owner_.read_error().empty()) {
            painter.setPen(Qt::white);
            painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap,
                             QString::fromStdString(owner_.read_error()));
            return;
        }
        if (owner_.current_page() == 0) {
            painter.setPen(Qt::white);
            painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("El reporte no tiene páginas"));
            return;
        }
        const QRectF r = page_rect();
        painter.fillRect(r, Qt::white);
        painter.setPen(Qt::black);
        painter.drawRect(r.adjusted(-1, -1, 0, 0));
        paint_page(owner_.shown_page(), painter, r);
    }

private:
    const PreviewWindow& owner_;
    Zoom zoom_ = Zoom::page;
    double scale_ = 0.1;
};

PreviewWindow::PreviewWindow(const PageImageQueue& pages, QWidget* parent) : QDialog(parent) {
    setObjectName("preview");
    setWindowTitle(QStringLiteral("Vista previa"));
    setModal(true);
    files_.reserve(pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) files_.push_back(pages.name(i));

    const auto button = [this](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // Enter must not print by accident.
        b->setAutoDefault(false);
        return b;
    };
    previous_ = button(QStringLiteral("Anterior"), "previous");
    next_ = button(QStringLiteral("Siguiente"), "next");
    position_ = new QLabel(this);
    position_->setObjectName("position");
    auto* fit_page_b = button(QStringLiteral("Ajustar página"), "fit_page");
    auto* fit_width_b = button(QStringLiteral("Ajustar ancho"), "fit_width");
    auto* zoom_in_b = button(QStringLiteral("Acercar"), "zoom_in");
    auto* zoom_out_b = button(QStringLiteral("Alejar"), "zoom_out");
    auto* print_b = button(QStringLiteral("Imprimir"), "print");
    auto* close_b = button(QStringLiteral("Cerrar"), "close");

    connect(previous_, &QPushButton::clicked, this, [this] { previous_page(); });
    connect(next_, &QPushButton::clicked, this, [this] { next_page(); });
    connect(fit_page_b, &QPushButton::clicked, this, [this] { fit_page(); });
    connect(fit_width_b, &QPushButton::clicked, this, [this] { fit_width(); });
    connect(zoom_in_b, &QPushButton::clicked, this, [this] { zoom_in(); });
    connect(zoom_out_b, &QPushButton::clicked, this, [this] { zoom_out(); });
    connect(print_b, &QPushButton::clicked, this, [this] { done(kPrint); });
    connect(close_b, &QPushButton::clicked, this, [this] { done(kClose); });

    auto* bar = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(previous_), static_cast<QWidget*>(position_), static_cast<QWidget*>(next_)})
        bar->addWidget(w);
    bar->addSpacing(16);
    for (QWidget* w : {fit_page_b, fit_width_b, zoom_in_b, zoom_out_b}) bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(print_b);
    bar->addWidget(close_b);

    view_ = new PageView(*this);
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setWidget(view_);
    // The scroll area would spend the paging keys on scrolling; they turn pages here.
    scroll_->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(scroll_, 1);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        resize(std::min(900, avail.width() * 9 / 10), avail.height() * 9 / 10);
    }
    refresh_controls();
    show_page(1);
}

PreviewWindow::~PreviewWindow() = default;

QWidget& PreviewWindow::view() const { return *view_; }

QRectF PreviewWindow::page_rect() const { return view_->page_rect(); }

bool PreviewWindow::page_key(int key, Qt::KeyboardModifiers modifiers) {
    switch (key) {
        case Qt::Key_PageDown: next_page(); return true;
        case Qt::Key_PageUp: previous_page(); return true;
        case Qt::Key_Home: show_page(1); return true;
        case Qt::Key_End: show_page(page_count()); return true;
        case Qt::Key_Plus:
            if (!(modifiers & Qt::ControlModifier)) return false;
            zoom_in();
            return true;
        case Qt::Key_Minus:
            if (!(modifiers & Qt::ControlModifier)) return false;
            zoom_out();
            return true;
        default: return false;
    }
}

void PreviewWindow::keyPressEvent(QKeyEvent* e) {
    if (!page_key(e->key(), e->modifiers())) QDialog::keyPressEvent(e);
}

bool PreviewWindow::eventFilter(QObject* watched, QEvent* e) {
    if (watched == scroll_ && e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (page_key(k->key(), k->modifiers())) return true;
    }
    return QDialog::eventFilter(watched, e);
}

void PreviewWindow::show_page(int number) {
    number = std::clamp(number, files_.empty() ? 0 : 1, page_count());
    if (number == current_) return;
    current_ = number;
    error_.clear();
    page_.clear();
    page_.width = Page{}.width;
    page_.height = Page{}.height;
    // Only the page on the screen is read: a long run is not decoded up front.
    if (current_ > 0)
        if (auto read = read_wmf_file(files_[current_ - 1], page_); !read) error_ = read.error().message;
    view_->update_minimum();
    view_->update();
    refresh_controls();
}

void PreviewWindow::fit_page() {
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view_->set_zoom(PageView::Zoom::page);
}

void PreviewWindow::fit_width() {
    // A scroll bar that came and went would change the width being fitted.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view_->set_zoom(PageView::Zoom::width);
}

void PreviewWindow::zoom_in() {
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view_->set_zoom(PageView::Zoom::fixed, view_->scale() * kZoomStep);
}

void PreviewWindow::zoom_out() {
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view_->set_zoom(PageView::Zoom::fixed, view_->scale() / kZoomStep);
}

void PreviewWindow::refresh_controls() {
    position_->setText(QStringLiteral("Página %1 de %2").arg(current_).arg(page_count()));
    previous_->setEnabled(current_ > 1);
    next_->setEnabled(current_ < page_count());
}

std::uint8_t run_preview_window(const PageImageQueue& pages) {
    PreviewWindow window(pages, QApplication::activeWindow());
    return window.exec() == PreviewWindow::kPrint ? 1 : 0;
}

}  // namespace vta
