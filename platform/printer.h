// The printer settings the runtime keeps for each thread, and printing
// of stored page images. Settings apply to printing started after they change.
// Printer and file names are Windows-1252 bytes.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace vta {

class PrinterSettings {
public:
    // Initially the system's default printer; empty when there is none.
    std::string current_printer();
    void set_current_printer(std::string_view name);
    bool print_to_file();
    void set_print_to_file(bool on);
    std::string print_file_name();
    void set_print_file_name(std::string_view name);
    int copies();
    // Fewer than one copy prints one.
    void set_copies(int n);

private:
    std::mutex mutex_;
    bool printer_known_ = false;
    std::string printer_;
    bool to_file_ = false;
    std::string file_name_;
    int copies_ = 1;
};

PrinterSettings& printer_settings();

// Where printing sends the pages: the print file or the printer (Windows-1252).
struct PrintTarget {
    bool to_file = false;
    std::string name;
};

// Reads each page image and prints the pages in order, the whole set as many
// times as the copies say: into a PDF file when printing to a file is on, else
// on the current printer. An error naming the file or printer when nothing
// could be printed or a page could not be read.
Result<PrintTarget> print_page_files(const std::vector<std::string>& files);

}  // namespace vta
