// SPDX-License-Identifier: Apache-2.0
#include "app/stderr_messages.h"

#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <string>

#include <vta51/messages.h>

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

void line(const std::string& text) {
    const std::lock_guard lock(g_line_mutex);
    end_progress_line_locked();
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
}

void progress(std::string_view text) {
    static const bool terminal = ::isatty(STDERR_FILENO) != 0;
    if (!terminal) return line(std::string(text));
    std::string shown = "\r\x1b[K";
    shown += text;
    const std::lock_guard lock(g_line_mutex);
    std::fwrite(shown.data(), 1, shown.size(), stderr);
    std::fflush(stderr);
    g_progress_line_open = true;
}

}  // namespace

void say_messages_on_stderr(bool quiet) {
    set_message_sink([quiet](MessageKind kind, std::string_view caption, std::string_view text) {
        switch (kind) {
            case MessageKind::window_opened:
                if (!quiet) line("Ventana: " + std::string(text));
                break;
            case MessageKind::progress:
                if (!quiet) progress(text);
                break;
            case MessageKind::message:
                line("Mensaje [" + std::string(caption) + "]: " + std::string(text));
                break;
            case MessageKind::window_closed: {
                const std::lock_guard lock(g_line_mutex);
                end_progress_line_locked();
                break;
            }
        }
    });
}

}  // namespace vta
