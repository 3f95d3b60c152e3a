// SPDX-License-Identifier: Apache-2.0
// A real X server for the tests of the windows: Xvfb on a display of its own,
// driven with xdotool as a person at the keyboard would, and screenshots of it.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/test_env.h"

namespace vta::test {

class XDisplay {
public:
    // Starts Xvfb with one screen of width x height pixels on a free display.
    XDisplay(int width, int height);
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    // Whether the server is up; why not, when it is not.
    bool ok() const { return !display_.empty(); }
    const std::string& why() const { return why_; }
    const std::string& display() const { return display_; }  // ":N"

    // The title of the first visible window whose title matches the extended
    // regular expression, once one shows within the time; nullopt when none did.
    std::optional<std::string> wait_for_window(const std::string& title, double seconds) const;
    // Whether a visible window with such a title is on the screen now.
    bool has_window(const std::string& title) const;
    // Presses keys as xdotool names them ("ctrl+p", "Next", "shift+Tab Return"), one after the other.
    void keys(const std::string& keys) const;
    void type(const std::string& text) const;
    // The whole screen, as raw pixels to compare (XWD) and as a PNG beside it to look at.
    std::string screenshot(const std::filesystem::path& png) const;

private:
    int x_client(const std::string& command, std::string* out = nullptr) const;
    pid_t server_ = -1;
    std::string display_, why_;
};

// A process started through /bin/sh in the background, its standard output
// and error in files; killed when the object goes while it still runs.
class Background {
public:
    explicit Background(const std::string& command_line);
    ~Background();
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

    bool running();
    // Sends the signal to the process and to what it started.
    void signal(int number);
    // The exit status once it ended within the time; nullopt while it runs.
    std::optional<int> wait(double seconds);
    std::string out() const;
    std::string err() const;

private:
    TempDir dir_;
    pid_t pid_ = -1;
    std::optional<int> status_;
};

}  // namespace vta::test
