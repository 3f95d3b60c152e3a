// SPDX-License-Identifier: Apache-2.0
#include "tests/support/x_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "tests/support/pages.h"

namespace vta::test {

namespace {

using Clock = std::chrono::steady_clock;

// Fractions of a second count down to the millisecond, 0.25 giving 250 ms. The steady clock keeps
// deadlines unmoved when the system's time is set.
Clock::time_point after(double seconds) {
    return Clock::now() + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
}

void pause_briefly() { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }

}  // namespace

XDisplay::XDisplay(int width, int height) {
    int fds[2];
    if (::pipe(fds) != 0) {
        why_ = "no pipe for Xvfb";
        return;
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // The pipe's write end stays open across exec under the same number, so Xvfb can be told it as
    // text.
    const std::string fd = std::to_string(fds[1]);
    server_ = ::fork();
    if (server_ == 0) {
        ::close(fds[0]);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                 "-noreset", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    // Xvfb writes the number of the display it took once it accepts clients.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    const auto deadline = after(20);
    // Each poll waits at most 200 ms so that the deadline is checked again. The parent has closed
    // its write end, so an Xvfb that dies closes the pipe and ends the loop early.
    while (Clock::now() < deadline && ::poll(&p, 1, 200) >= 0) {
        if (!(p.revents & (POLLIN | POLLHUP))) continue;
        char c;
        // End of file and the newline both end the number: "99" and a newline give display ":99",
        // while nothing read leaves it empty, the sign of a failed start.
        if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    ::close(fds[0]);
    if (number.empty()) {
        why_ = "Xvfb did not start (is the xvfb package installed?)";
        return;
    }
    display_ = ":" + number;
    // x_client() puts display_ into its command, so it must be set before this check. Clearing it
    // afterwards makes ok() false, while server_ stays set for the destructor to stop Xvfb.
    if (x_client("xdotool version >/dev/null") != 0) {
        why_ = "xdotool is missing";
        display_.clear();
    }
}

XDisplay::~XDisplay() {
    // server_ is -1 when the pipe or the fork failed, and kill with -1 would signal every process
    // the user may reach.
    if (server_ <= 0) return;
    ::kill(server_, SIGTERM);
    ::waitpid(server_, nullptr, 0);
}

int XDisplay::x_client(const std::string& command, std::string* out) const {
    // The DISPLAY assignment reaches only the first simple command, so command should be a single
    // one.
    const std::string line = "DISPLAY=" + display_ + " " + command + " 2>/dev/null";
    FILE* pipe = ::popen(line.c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    std::size_t n;
    // The output is read to its end even when nobody wants it, so the client does not stall on a
    // full pipe.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        if (out) out->append(buffer, n);
    const int raw = ::pclose(pipe);
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

bool XDisplay::has_window(const std::string& title) const {
    std::string names;
    x_client("xdotool search --onlyvisible --name " + quoted(title) + " getwindowname %@", &names);
    // The names printed decide, not xdotool's exit status.
    return !names.empty();
}

std::optional<std::string> XDisplay::wait_for_window(const std::string& title, double seconds) const {
    const auto deadline = after(seconds);
    // The screen is looked at once at least, even when seconds is 0.
    do {
        std::string names;
        if (x_client("xdotool search --onlyvisible --name " + quoted(title) + " getwindowname %@", &names) == 0 &&
            !names.empty()) {
            // A window just mapped takes its first events a moment later.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            // xdotool prints one name a line for all the matches; the first line is kept.
            return names.substr(0, names.find('\n'));
        }
        pause_briefly();
    } while (Clock::now() < deadline);
    return std::nullopt;
}

void XDisplay::keys(const std::string& keys) const {
    // The keys stay unquoted so that the shell splits them: "shift+Tab Return" becomes two
    // arguments, pressed in turn.
    x_client("xdotool key --delay 80 " + keys);
    // The window acts on the last key before the next look at the screen.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
}

void XDisplay::type(const std::string& text) const {
    x_client("xdotool type --delay 40 " + quoted(text));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

std::string XDisplay::screenshot(const std::filesystem::path& png) const {
    std::string pixels;
    // The pixels and the PNG come from two captures, one after the other, so they show the same
    // picture only while the screen stands still.
    x_client("xwd -root -silent", &pixels);
    x_client("import -silent -window root " + quoted(png.string()));
    return pixels;
}

Background::Background(const std::string& command_line) {
    const std::string out = (dir_ / "out").string(), err = (dir_ / "err").string();
    pid_ = ::fork();
    // The child leads a process group of its own whose id equals its pid. That is why signals go
    // to -pid_: they reach the shell and what it started, but not the test program.
    if (pid_ == 0) {
        ::setpgid(0, 0);
        const int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, 0);
        ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
        ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
        ::execl("/bin/sh", "sh", "-c", command_line.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
}

Background::~Background() {
    // running() collects a process that has already ended, so the kill goes only to one not yet
    // waited for, whose pid cannot have been reused.
    if (running()) {
        ::kill(-pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

bool Background::running() {
    // A process can be waited for only once, so its status is kept and later calls answer from it.
    // A failed fork also counts as not running.
    if (status_ || pid_ <= 0) return false;
    int raw = 0;
    // WNOHANG makes waitpid return 0 at once while the process still runs.
    if (::waitpid(pid_, &raw, WNOHANG) != pid_) return true;
    // An end by a signal has no exit status and is kept as -1.
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return false;
}

void Background::signal(int number) {
    if (running()) ::kill(-pid_, number);
}

std::optional<int> Background::wait(double seconds) {
    const auto deadline = after(seconds);
    while (running() && Clock::now() < deadline) pause_briefly();
    // When the time runs out the process goes on running and the result is nullopt, so the caller
    // may wait again.
    return status_;
}

// Both files can be read while the process runs and then hold what it has written so far.
std::string Background::out() const { return read_file(dir_ / "out"); }
std::string Background::err() const { return read_file(dir_ / "err"); }

}  // namespace vta::test
