// SPDX-License-Identifier: Apache-2.0
// The Qt face: a real progress window and modal message boxes. Every window
// runs on the thread that owns the application object, which is the run's.
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <map>
#include <string>

#include "platform/device/qt_app.h"
#include "platform/files/interrupt.h"
#include "platform/files/windows.h"

namespace vta {

namespace {

bool env_set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

QString utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Dialog units of the window's font: a horizontal unit is a quarter of the
// average character width, a vertical one an eighth of the character height.
struct DialogUnits {
    int char_width, char_height;
    explicit DialogUnits(const QFont& font) {
        const QFontMetrics m(font);
        char_width = m.averageCharWidth();
        char_height = m.height();
    }
    int x(int units) const { return (units * char_width + 2) / 4; }
    int y(int units) const { return (units * char_height + 4) / 8; }
};

// The progress window takes no input the run acts on: closing it or pressing
// Escape leaves it on the screen.
class ProgressDialog final : public QDialog {
public:
    void reject() override {}
protected:
    void closeEvent(QCloseEvent* e) override { e->ignore(); }
};

class QtWindow final : public Window {
public:
    QtWindow(const WindowSpec& layout, const std::uint8_t* bound) : title_(layout.title), bound_(bound) {
        dialog_.setWindowTitle(from_1252(title_));
        const DialogUnits du(dialog_.font());
        dialog_.setFixedSize(du.x(layout.width), du.y(layout.height));
        for (const auto& c : layout.controls) {
            QWidget* w = nullptr;
            switch (c.kind) {
                case WindowControlKind::progress_bar: {
                    auto* bar = new QProgressBar(&dialog_);
                    bar->setRange(0, 100);
                    bar->setValue(bound_ ? *bound_ : 0);
                    // The window's own text control says the percentage; the bar saying it too would be twice.
                    bar->setTextVisible(false);
                    bar_ = bar;
                    w = bar;
                    break;
                }
                case WindowControlKind::text_centred: {
                    auto* label = new QLabel(from_1252(c.text), &dialog_);
                    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
                    w = label;
                    break;
                }
                case WindowControlKind::button: {
                    // Drawn for the person's sake; nothing in the run looks at it.
                    auto* button = new QPushButton(from_1252(c.text), &dialog_);
                    button->setAutoDefault(false);
                    w = button;
                    break;
                }
            }
            w->setObjectName(QStringLiteral("control_%1").arg(c.number));
            w->setGeometry(du.x(c.x), du.y(c.y), du.x(c.width), du.y(c.height));
            controls_[c.number] = Control{w, std::string(c.text)};
        }
    }

    void open() override {
        dialog_.show();
        open_ = true;
    }
    bool is_open() const override { return open_; }

    void set_title(std::string_view t) override {
        title_ = t;
        dialog_.setWindowTitle(from_1252(title_));
    }

    void set_text(int control, std::string_view t) override {
        auto& c = controls_[control];
        c.text = t;
        const QString s = from_1252(t);
        if (auto* label = qobject_cast<QLabel*>(c.widget)) label->setText(s);
        else if (auto* button = qobject_cast<QPushButton*>(c.widget)) button->setText(s);
    }

    void event_pass() override {
        if (bar_ && bound_) bar_->setValue(*bound_);
        QCoreApplication::processEvents();
    }

    std::string_view title() const override { return title_; }
    std::string_view text(int control) const override {
        const auto it = controls_.find(control);
        return it == controls_.end() ? std::string_view{} : std::string_view{it->second.text};
    }

private:
    struct Control {
        QWidget* widget = nullptr;
        std::string text;
    };
    ProgressDialog dialog_;
    std::string title_;
    const std::uint8_t* bound_;
    QProgressBar* bar_ = nullptr;
    std::map<int, Control> controls_;
    bool open_ = false;
};

class QtWindowSystem final : public WindowSystem {
public:
    std::unique_ptr<Window> create_window(const WindowSpec& layout, const std::uint8_t* bound_value) override {
        return std::make_unique<QtWindow>(layout, bound_value);
    }

    void message(std::string_view text, std::string_view caption) override {
        QMessageBox box(QMessageBox::Information, from_1252(caption), from_1252(text), QMessageBox::Ok,
                        QApplication::activeWindow());
        // A text that names a file or holds data is shown as it is, never read as markup.
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }

    void warn(std::string_view text, std::string_view caption, std::string_view details) override {
        QMessageBox box(QMessageBox::Warning, utf8(caption), utf8(text), QMessageBox::Ok, QApplication::activeWindow());
        box.setObjectName("warning");
        box.setTextFormat(Qt::PlainText);
        // A file name or a reason can be copied into a mail to whoever fixes it.
        box.setTextInteractionFlags(Qt::TextSelectableByMouse);
        if (!details.empty()) box.setDetailedText(utf8(details));
        // The box comes when the run is over: a signal that asks the program
        // to stop (a session that logs out) is not kept waiting for the person.
        QTimer stop;
        QObject::connect(&stop, &QTimer::timeout, &box, [&box] {
            if (interrupted()) box.done(QMessageBox::Ok);
        });
        stop.start(100);
        box.exec();
    }

    bool headless() const override { return false; }
};

bool x_display_reachable() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool reachable = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reachable;
}

// The windowed face, or why there is none.
Result<std::unique_ptr<WindowSystem>> make_qt_window_system() {
    const bool display = env_set("DISPLAY") || env_set("WAYLAND_DISPLAY");
    // A platform named in the environment (offscreen, for instance) serves without a display.
    if (!display && !env_set("QT_QPA_PLATFORM"))
        return Error{"No hay pantalla (DISPLAY no está definida); se sigue sin ventanas.", {}};
    // Qt aborts the process when its X display cannot be reached (a variable
    // left over in an SSH session or a cron job): try the display first.
    if (!env_set("QT_QPA_PLATFORM") && !env_set("WAYLAND_DISPLAY") && !x_display_reachable()) {
        const std::string name = std::getenv("DISPLAY");
        return Error{"No se pudo abrir la pantalla " + name + "; se sigue sin ventanas.", name};
    }
    ensure_gui_application(true);
    // Widgets need a QApplication (not a bare QGuiApplication) and its thread.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || app->thread() != QThread::currentThread()) return std::unique_ptr<WindowSystem>();
    return std::unique_ptr<WindowSystem>(std::make_unique<QtWindowSystem>());
}

const bool installed = (set_windowed_face(make_qt_window_system), true);

}  // namespace

}  // namespace vta
