// SPDX-License-Identifier: Apache-2.0
// What the host application decides before it calls the module: the company
// database, the answers of the output-device dialog, the preview's answer.
// The vta51 command fills it from its options; tests fill it directly.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vta {

struct DeviceAnswers {
    std::string destino = "Pantalla";  // Windows-1252, passed on as typed
    std::string tmpfile;
    std::string genprint;
    int copias = 1;
    bool slcfont = false;
    std::string typeface;
    int fontsize = 0, fontcolor = 0, fontstyle = 0;
    bool landscape = false;
    // Printing: the queue to print on (empty: the current one), and print
    // files the host asks for besides the module's own: one PDF of all the
    // pages, one PDF per invoice in a folder, PDF/A-1b for the archive. They
    // are each run's own: a run that names none prints on the printer.
    std::string printer;
    std::string print_file;
    std::string print_folder;
    bool pdf_a = false;
    // The dialog was not completed: PROCESO left blank, or the response not 1.
    bool clear_proceso = false;
    bool not_accepted = false;
    // Show the output-device dialog, prefilled from these answers (when windows are on).
    bool ask = false;
};

struct HostSetup {
    std::string database;            // SQLite file or PostgreSQL address (URI or keyword=value)
    DeviceAnswers device;
    std::uint8_t preview_answer = 0; // what a headless preview answers: nonzero prints
    bool windows = false;            // real windows (Qt) instead of the headless face
    bool trace_tables = false;
    // Settings served before the company table (a host may keep them
    // elsewhere); key and value are Windows-1252.
    std::function<std::optional<std::string>(std::string_view key)> settings;
};

HostSetup& host_setup();

// The output-device dialog's answers for the runs of the calling thread, when
// the host gives each thread its own output; host_setup().device otherwise.
std::optional<DeviceAnswers>& thread_device_answers();

}  // namespace vta
