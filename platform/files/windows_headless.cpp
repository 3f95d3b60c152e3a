// SPDX-License-Identifier: Apache-2.0
// The headless face: every window text a person would read goes to the
// host's sink, in UTF-8, and nothing waits for a person.
#include <atomic>
#include <map>
#include <mutex>
#include <string>

#include "platform/base/encoding.h"
#include "platform/files/windows.h"

namespace vta {

namespace {

// Window texts pass from a HeadlessWindow or the window system through say, which turns
// Windows-1252 into UTF-8, to say_utf8, which calls the host's sink. The sink and the chosen
// window system are process-wide, each behind its own mutex. A reference from window_system()
// lasts only until the next select_windows, which destroys the system it replaces. A windowed face
// can be chosen only after set_windowed_face has installed its maker.
std::mutex g_sink_mutex;
std::shared_ptr<const HeadlessSink> g_sink;

void say_utf8(HeadlessSaying what, std::string_view caption, std::string_view text) {
    // The lock covers only the copy of the pointer. The sink runs unlocked, so it may itself call
    // set_headless_sink, and a sink replaced meanwhile lives until this call ends.
    std::shared_ptr<const HeadlessSink> sink;
    {
        const std::lock_guard lock(g_sink_mutex);
        sink = g_sink;
    }
    if (!sink || !*sink) return;
    (*sink)(what, shown_controls(caption), shown_controls(text));
}

void say(HeadlessSaying what, std::string_view caption_1252, std::string_view text_1252) {
    say_utf8(what, cp1252_to_utf8(caption_1252), cp1252_to_utf8(text_1252));
}

class HeadlessWindow final : public Window {
public:
    explicit HeadlessWindow(const WindowSpec& layout) : title_(layout.title) {
        for (const auto& c : layout.controls) texts_[c.number] = std::string(c.text);
    }
    // Window has no close call, so destruction is what reports the closing; a window never opened
    // says nothing.
    ~HeadlessWindow() override {
        if (open_) say(HeadlessSaying::window_closed, {}, {});
    }
    void open() override {
        open_ = true;
        say(HeadlessSaying::window_opened, {}, title_);
    }
    bool is_open() const override { return open_; }
    void set_title(std::string_view t) override {
        title_ = t;
        if (open_) say(HeadlessSaying::window_opened, {}, title_);
    }
    // A batch sets the same percentage for many invoices in a row: each text
    // is said once, when it changes.
    void set_text(int control, std::string_view t) override {
        // The text is stored even when it is not said, so text() gives the latest one. An empty
        // text leaves said_ alone: "10", "", "10" on an open window is said once.
        texts_[control] = t;
        if (!open_ || t.empty()) return;
        std::string& said = said_[control];
        if (said == t) return;
        said = t;
        say(HeadlessSaying::progress, {}, t);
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
        say(HeadlessSaying::message, caption, text);
    }
    // A host's warning is a message to the sink, its details after its text.
    void warn(std::string_view text, std::string_view caption, std::string_view details) override {
        // The text is UTF-8 already, so this goes round say: a second conversion would turn the
        // two bytes of "é" into "Ã©".
        std::string said(text);
        if (!details.empty()) said.append(" ").append(details);
        say_utf8(HeadlessSaying::message, caption, said);
    }
    bool headless() const override { return true; }
};

std::mutex g_mutex;
std::unique_ptr<WindowSystem> g_system;
constinit std::atomic<WindowedFaceMaker> g_windowed{nullptr};

}  // namespace

void set_windowed_face(WindowedFaceMaker make) { g_windowed.store(make); }

void set_headless_sink(HeadlessSink sink) {
    auto kept = std::make_shared<const HeadlessSink>(std::move(sink));
    const std::lock_guard lock(g_sink_mutex);
    g_sink = std::move(kept);
}

WindowSystem& window_system() {
    std::lock_guard lock(g_mutex);
    if (!g_system) g_system = std::make_unique<HeadlessWindowSystem>();
    return *g_system;
}

Result<void> select_windows(bool windows) {
    Result<void> selected;
    std::unique_ptr<WindowSystem> chosen;
    if (windows) {
        // The maker runs before g_mutex is taken, so it may call window_system() without a
        // deadlock.
        const WindowedFaceMaker make = g_windowed.load();
        if (!make)
            selected = Error{"Este programa no tiene ventanas; se sigue sin ellas.", {}};
        else if (auto windowed = make())
            chosen = std::move(*windowed);
        else
            selected = windowed.error();
    }
    // Reached without windows asked for, after an error, or when the maker succeeded with nullptr;
    // in that last case selected still reports success.
    if (!chosen) chosen = std::make_unique<HeadlessWindowSystem>();
    std::lock_guard lock(g_mutex);
    g_system = std::move(chosen);
    return selected;
}

}  // namespace vta
