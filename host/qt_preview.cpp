// SPDX-License-Identifier: Apache-2.0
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
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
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
// A page shown smaller than this, against its size on paper, is hard to read:
// a screen that cannot show the whole page this large opens at the page's width.
constexpr double kReadable = 0.75;

// A message where the page would be, dark on light and larger than the
// window's text, so that it reads on the grey ground.
void paint_notice(QPainter& painter, const QRect& area, const QString& text) {
    QFont font = painter.font();
    font.setPointSizeF(font.pointSizeF() * 1.4);
    painter.setFont(font);
    const QRect box = painter.fontMetrics()
                          .boundingRect(area.adjusted(40, 40, -40, -40), Qt::AlignCenter | Qt::TextWordWrap, text)
                          .adjusted(-24, -16, 24, 16);
    painter.fillRect(box, Qt::white);
    painter.setPen(Qt::black);
    painter.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, text);
}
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
        // The visible part of the view: the view itself is as tall as the page.
        const QRect visible = visibleRegion().boundingRect();
        if (!owner_.read_error().empty())
            return paint_notice(painter, visible, QString::fromStdString(owner_.read_error()));
        if (owner_.current_page() == 0)
            return paint_notice(painter, visible, QStringLiteral("El reporte no tiene páginas."));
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
    setModal(true);
    files_.reserve(pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) files_.push_back(pages.name(i));

    const auto button = [this](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // Enter acts on the button that has the focus, never on a default one:
        // Enter in the page box or on the page must not print by accident.
        b->setAutoDefault(false);
        return b;
    };
    previous_ = button(QStringLiteral("Anterior"), "previous");
    next_ = button(QStringLiteral("Siguiente"), "next");
    auto* page_label = new QLabel(QStringLiteral("&Página"), this);
    page_box_ = new QSpinBox(this);
    page_box_->setObjectName("page_box");
    page_box_->setRange(files_.empty() ? 0 : 1, page_count());
    // The page turns when the number is complete (Enter, or the focus leaves), not at its first digit.
    page_box_->setKeyboardTracking(false);
    page_box_->setAlignment(Qt::AlignRight);
    page_label->setBuddy(page_box_);
    page_total_ = new QLabel(QStringLiteral("de %1").arg(page_count()), this);
    page_total_->setObjectName("page_total");
    auto* fit_page_b = button(QStringLiteral("Ajustar página"), "fit_page");
    auto* fit_width_b = button(QStringLiteral("Ajustar ancho"), "fit_width");
    auto* zoom_out_b = button(QStringLiteral("Alejar"), "zoom_out");
    zoom_ = new QLabel(this);
    zoom_->setObjectName("zoom");
    zoom_->setToolTip(QStringLiteral("Tamaño de la página en la pantalla frente a su tamaño en papel"));
    // Wide enough for any zoom (four digits), so that the buttons do not move as it changes.
    zoom_->setMinimumWidth(zoom_->fontMetrics().horizontalAdvance(QStringLiteral("0000 %")));
    zoom_->setAlignment(Qt::AlignCenter);
    auto* zoom_in_b = button(QStringLiteral("Acercar"), "zoom_in");
    auto* print_b = button(QStringLiteral("&Imprimir"), "print");
    auto* close_b = button(QStringLiteral("&Cerrar"), "close");

    connect(previous_, &QPushButton::clicked, this, [this] { previous_page(); });
    connect(next_, &QPushButton::clicked, this, [this] { next_page(); });
    connect(page_box_, &QSpinBox::valueChanged, this, [this](int n) { show_page(n); });
    connect(fit_page_b, &QPushButton::clicked, this, [this] { fit_page(); });
    connect(fit_width_b, &QPushButton::clicked, this, [this] { fit_width(); });
    connect(zoom_in_b, &QPushButton::clicked, this, [this] { zoom_in(); });
    connect(zoom_out_b, &QPushButton::clicked, this, [this] { zoom_out(); });
    connect(print_b, &QPushButton::clicked, this, [this] { print(); });
    connect(close_b, &QPushButton::clicked, this, [this] { done(kClose); });
    auto* print_key = new QShortcut(QKeySequence::Print, this);
    connect(print_key, &QShortcut::activated, this, [this] { print(); });

    auto* bar = new QHBoxLayout;
    bar->addWidget(previous_);
    bar->addWidget(page_label);
    bar->addWidget(page_box_);
    bar->addWidget(page_total_);
    bar->addWidget(next_);
    bar->addSpacing(16);
    for (QWidget* w : {static_cast<QWidget*>(fit_page_b), static_cast<QWidget*>(fit_width_b),
                       static_cast<QWidget*>(zoom_out_b), static_cast<QWidget*>(zoom_), static_cast<QWidget*>(zoom_in_b)})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(print_b);
    bar->addWidget(close_b);

    view_ = new PageView(*this);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("pages");
    scroll_->setWidgetResizable(true);
    scroll_->setWidget(view_);
    // Where the keys go unless the person moves the focus: the frame shows it.
    scroll_->setStyleSheet(QStringLiteral("QScrollArea#pages { border: 2px solid transparent; }"
                                          "QScrollArea#pages:focus { border: 2px solid palette(highlight); }"));
    // The scroll area would spend the paging keys on scrolling alone; here they
    // scroll through the page and then turn it.
    scroll_->installEventFilter(this);
    page_box_->installEventFilter(this);
    view_->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(scroll_, 1);

    // An empty run has nothing to print or to zoom.
    for (QWidget* w : {static_cast<QWidget*>(print_b), static_cast<QWidget*>(page_box_),
                       static_cast<QWidget*>(fit_page_b), static_cast<QWidget*>(fit_width_b),
                       static_cast<QWidget*>(zoom_in_b), static_cast<QWidget*>(zoom_out_b)})
        w->setEnabled(!files_.empty());
    print_key->setEnabled(!files_.empty());

    // The focus is shown from the start, not only once the person pressed Tab.
    setAttribute(Qt::WA_KeyboardFocusChange);
    scroll_->setFocus();

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        resize(std::min(900, avail.width() * 9 / 10), avail.height() * 9 / 10);
    }
    show_page(1);
    refresh_controls();
}

PreviewWindow::~PreviewWindow() = default;

QWidget& PreviewWindow::view() const { return *view_; }

QRectF PreviewWindow::page_rect() const { return view_->page_rect(); }

int PreviewWindow::zoom_percent() const {
    // A thousandth of an inch on paper is logicalDpiX / 1000 pixels at 100 %.
    return static_cast<int>(std::lround(view_->scale() * 100000.0 / view_->logicalDpiX()));
}

void PreviewWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (opened_) return;
    opened_ = true;
    // The layout has given the view its size: the whole page, unless it would be too small to read.
    if (current_ > 0 && zoom_percent() < kReadable * 100) fit_width();
    refresh_zoom();
}

bool PreviewWindow::page_key(int key, Qt::KeyboardModifiers modifiers) {
    switch (key) {
        case Qt::Key_PageDown: page_down(); return true;
        case Qt::Key_PageUp: page_up(); return true;
        case Qt::Key_Home: show_page(1); return true;
        case Qt::Key_End: show_page(page_count()); return true;
        case Qt::Key_Plus:
        case Qt::Key_Equal:  // the plus sign's key without Shift
            if (!(modifiers & Qt::ControlModifier) || files_.empty()) return false;
            zoom_in();
            return true;
        case Qt::Key_Minus:
            if (!(modifiers & Qt::ControlModifier) || files_.empty()) return false;
            zoom_out();
            return true;
        default: return false;
    }
}

void PreviewWindow::page_down() {
    QScrollBar* bar = scroll_->verticalScrollBar();
    if (bar->value() < bar->maximum()) return bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    if (current_ >= page_count()) return;
    next_page();
    bar->setValue(bar->minimum());
}

void PreviewWindow::page_up() {
    QScrollBar* bar = scroll_->verticalScrollBar();
    if (bar->value() > bar->minimum()) return bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    if (current_ <= 1) return;
    previous_page();
    // The page before is read from the bottom up, as it ends.
    bar->setValue(bar->maximum());
}

void PreviewWindow::print() {
    if (!files_.empty()) done(kPrint);
}

void PreviewWindow::keyPressEvent(QKeyEvent* e) {
    if (page_key(e->key(), e->modifiers())) return;
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (auto* b = qobject_cast<QPushButton*>(focusWidget()); b && b->isEnabled()) b->click();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool PreviewWindow::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        // In the page box, Home and End move in the number being typed.
        const bool paging = k->key() == Qt::Key_PageDown || k->key() == Qt::Key_PageUp;
        if ((watched == scroll_ || (watched == page_box_ && paging)) && page_key(k->key(), k->modifiers())) return true;
    }
    // The fitted zooms change with the window's size.
    if (watched == view_ && e->type() == QEvent::Resize) refresh_zoom();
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
    scroll_->verticalScrollBar()->setValue(0);
    refresh_controls();
    refresh_zoom();
}

void PreviewWindow::fit_page() {
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view_->set_zoom(PageView::Zoom::page);
    refresh_zoom();
}

void PreviewWindow::fit_width() {
    // A scroll bar that came and went would change the width being fitted.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view_->set_zoom(PageView::Zoom::width);
    refresh_zoom();
}

void PreviewWindow::zoom_in() {
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view_->set_zoom(PageView::Zoom::fixed, view_->scale() * kZoomStep);
    refresh_zoom();
}

void PreviewWindow::zoom_out() {
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view_->set_zoom(PageView::Zoom::fixed, view_->scale() / kZoomStep);
    refresh_zoom();
}

void PreviewWindow::refresh_controls() {
    const QSignalBlocker quiet(page_box_);
    page_box_->setValue(current_);
    previous_->setEnabled(current_ > 1);
    next_->setEnabled(current_ < page_count());
    // The window list and the task bar tell where the person is too.
    setWindowTitle(current_ == 0 ? QStringLiteral("Vista previa — sin páginas")
                                 : QStringLiteral("Vista previa — página %1 de %2").arg(current_).arg(page_count()));
}

void PreviewWindow::refresh_zoom() {
    zoom_->setText(current_ == 0 ? QString() : QStringLiteral("%1 %").arg(zoom_percent()));
}

std::uint8_t run_preview_window(const PageImageQueue& pages) {
    PreviewWindow window(pages, QApplication::activeWindow());
    return window.exec() == PreviewWindow::kPrint ? 1 : 0;
}

}  // namespace vta
