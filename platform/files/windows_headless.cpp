// The headless face: every window text a person would read goes to standard
// error as one line, in UTF-8, and nothing waits for a person.
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <unistd.h>

#include "platform/base/encoding.h"
#include "platform/files/windows.h"

namespace vta {

namespace {

// On a terminal the progress texts overwrite one line instead of scrolling
// thousands of lines past; in a file or a pipe every text keeps its own line.
// Runs on several threads share standard error: one line at a time.
std::mutex g_line_mutex;
bool g_progress_line_open = false;

void end_progress_line_locked() {
    if (g_progress_line_open) std::fputc('\n', stderr);
    g_progress_line_open = false;
}

void end_progress_line() {
    const std::lock_guard lock(g_line_mutex);
    end_progress_line_locked();
}

void say(std::string_view label, std::string_view text_1252) {
    const std::lock_guard lock(g_line_mutex);
    end_progress_line_locked();
    std::string line(label);
    line += shown_controls(cp1252_to_utf8(text_1252));
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void say_progress(std::string_view text_1252) {
    static const bool terminal = ::isatty(STDERR_FILENO) != 0;
    if (!terminal) return say("", text_1252);
    std::string line = "\r\x1b[K";
    line += shown_controls(cp1252_to_utf8(text_1252));
    const std::lock_guard lock(g_line_mutex);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    g_progress_line_open = true;
}

class HeadlessWindow final : public Window {
public:
    explicit HeadlessWindow(const WindowSpec& layout) : title_(layout.title) {
        for (const auto& c : layout.controls) texts_[c.number] = std::string(c.text);
    }
    ~HeadlessWindow() override { end_progress_line(); }
    void open() override {
        open_ = true;
        say("Ventana: ", title_);
    }
    bool is_open() const override { return open_; }
    void set_title(std::string_view t) override {
        title_ = t;
        if (open_) say("Ventana: ", title_);
    }
    // A batch sets the same percentage for many invoices in a row: each text
    // is said once, when it changes.
    void set_text(int control, std::string_view t) override {
        texts_[control] = t;
        if (!open_ || t.empty()) return;
        std::string& said = said_[control];
        if (said == t) return;
        said = t;
        say_progress(t);
    }
    void event_pass() override {}
    std::string_view title() const override { return title_; }
    std::string_view text(int control) const override {
        const auto it = texts_.find(control);
        return it == texts_.end() ? std::string_view{} : std::string_view{it->second};
    }
private:
    std::string title_;
    std::map<int, std::string> texts_;
    std::map<int, std::string> said_;  // the text last said of each control
    bool open_ = false;
};

class HeadlessWindowSystem final : public WindowSystem {
public:
    std::unique_ptr<Window> create_window(const WindowSpec& layout, const std::uint8_t*) override {
        return std::make_unique<HeadlessWindow>(layout);
    }
    void message(std::string_view text, std::string_view caption) override {
        std::string label = "Mensaje [";
        append_cp1252_as_utf8(caption, label);
        label += "]: ";
        say(label, text);
    }
    void warn(std::string_view text, std::string_view caption, std::string_view details) override {
        const std::lock_guard lock(g_line_mutex);
        end_progress_line_locked();
        std::string lines = "Aviso [";
        lines.append(caption).append("]: ").append(text).append("\n");
        if (!details.empty()) lines.append(details).append("\n");
        std::fwrite(lines.data(), 1, lines.size(), stderr);
    }
    bool headless() const override { return true; }
};

std::mutex g_mutex;
std::unique_ptr<WindowSystem> g_system;
constinit std::atomic<WindowedFaceMaker> g_windowed{nullptr};

}  // namespace

void set_windowed_face(WindowedFaceMaker make) { g_windowed.store(make); }

WindowSystem& window_system() {
    std::lock_guard lock(g_mutex);
    if (!g_system) g_system = std::make_unique<HeadlessWindowSystem>();
    return *g_system;
}

Result<void> select_windows(bool windows) {
    Result<void> selected;
    std::unique_ptr<WindowSystem> chosen;
    if (windows) {
        const WindowedFaceMaker make = g_windowed.load();
        if (!make)
            selected = Error{"Este programa no tiene ventanas; se sigue sin ellas.", {}};
        else if (auto windowed = make())
            chosen = std::move(*windowed);
        else
            selected = windowed.error();
    }
    if (!chosen) chosen = std::make_unique<HeadlessWindowSystem>();
    std::lock_guard lock(g_mutex);
    g_system = std::move(chosen);
    return selected;
}

}  // namespace vta
