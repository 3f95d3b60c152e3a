// SPDX-License-Identifier: Apache-2.0
// The window system behind one interface. Headless: titles, texts and message
// dialogs go to the host's sink (none: they are not said), nothing blocks.
// Windowed (device/, with Qt): real windows.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/base/result.h"

namespace vta {

enum class WindowControlKind { progress_bar, text_centred, button };

struct WindowControl {
    int number;
    WindowControlKind kind;
    int x, y, width, height;  // dialog units
    std::string_view text;    // Windows-1252
};

struct WindowSpec {
    std::string_view title;   // Windows-1252
    int width, height;        // dialog units
    std::span<const WindowControl> controls;
};

class Window {
public:
    virtual ~Window() = default;
    virtual void open() = 0;
    virtual bool is_open() const = 0;
    virtual void set_title(std::string_view text) = 0;
    virtual void set_text(int control, std::string_view text) = 0;
    // Processes pending events once, acts on none of them, never blocks; also
    // shows the current value of the bound progress byte.
    virtual void event_pass() = 0;
    virtual std::string_view title() const = 0;
    virtual std::string_view text(int control) const = 0;
};

class WindowSystem {
public:
    virtual ~WindowSystem() = default;
    virtual std::unique_ptr<Window> create_window(const WindowSpec& layout, const std::uint8_t* bound_value) = 0;
    // Modal message with the information icon and one OK button.
    virtual void message(std::string_view text, std::string_view caption) = 0;
    // A host's modal warning with one OK button, in UTF-8 (a host's texts
    // name files and servers that Windows-1252 may not hold): the text shown,
    // and details behind a button when there are more than fit in a box.
    virtual void warn(std::string_view text, std::string_view caption, std::string_view details) = 0;
    virtual bool headless() const = 0;
};

// The window system in use; headless until select_windows(true) finds a display.
WindowSystem& window_system();
// Chooses the face; an error (the headless face chosen all the same) when
// windows were asked for and there is no display, or it cannot be opened.
Result<void> select_windows(bool windows);

// The maker of the windowed face, which the room that draws installs once
// before windows are selected: an error when there is no display or the one
// named cannot be opened; nullptr when the windows' application belongs to
// another thread. Without one, windows are never available.
using WindowedFaceMaker = Result<std::unique_ptr<WindowSystem>> (*)();
void set_windowed_face(WindowedFaceMaker make);

// What the headless face says, as a person would read it in a window.
enum class HeadlessSaying {
    window_opened,  // text: the window's title, when it opens or changes
    progress,       // text: a progress text that changed
    message,        // caption and text of a message dialog
    window_closed,  // a window that was open closed; no text
};
// Texts are UTF-8 with control characters shown. Called on the run's thread;
// runs on several threads may call it at once.
using HeadlessSink = std::function<void(HeadlessSaying, std::string_view caption, std::string_view text)>;
// The host's sink; an empty one (the default) hears nothing.
void set_headless_sink(HeadlessSink sink);

}  // namespace vta
