// The invoice report: the form of controls.h drawn from its bound fields into
// pages, band by band, with the invoice break and the page footer; finished
// pages go to the page store once one is attached.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "form/band_printer.h"
#include "form/bindings.h"
#include "form/controls.h"
#include "form/page_store.h"
#include "form/pictures.h"
#include "host/page_queue.h"
#include "platform/page.h"

namespace vta {

struct FontMetrics;

class Report : public BandPrinter {
public:
    Report();
    // As create(bindings).
    explicit Report(const Bindings& bindings);
    ~Report() override;
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // Binds the fields and takes the form's own fonts; nothing is drawn.
    void create(const Bindings& bindings);
    // Ready to print; no page is begun yet.
    void open();
    // The font of one control (1 to 87) for all that is drawn afterwards.
    // style: weight in the low 12 bits (0: 400), 0x1000 italic, 0x2000
    // underline, 0x4000 strikeout; colour a COLORREF 0x00BBGGRR.
    void set_font(int control, std::string_view typeface, int points, std::uint32_t colour, std::int32_t style);
    // Paper 11000 wide and 8500 high; every position stays as it is.
    void set_landscape();
    // Every page finished afterwards becomes a file named in the queue.
    void attach_page_store(PageImageQueue& queue);
    // The logo of every page begun afterwards (control ?LOGO only).
    void set_image_file(int control, std::string_view file) override;
    // A detail band: 42 (item), 46 (concept) or 48 (totals).
    void print_band(int band) override;
    // When FCT's invoice number differs from the one at the last detail band,
    // the previous invoice's group ends now: its footer, then its last page is
    // finished while the page footer's fields still hold that invoice's values.
    void invoice_break_check() override;
    // Finishes the open page, if any.
    void end_page();
    // Ends printing: the open page is dropped, the page files are removed.
    void close();

    static constexpr int highest_control() { return kHighestControl; }
    int pages_finished() const { return pages_finished_; }  // since open
    // The folder of the attached page store; empty when none.
    std::string page_folder() const;
    // Why the page store could not keep a page (Spanish); empty while all went well.
    std::string store_error() const;
    bool failed() const override;

private:
    void begin_page();
    void finish_page();
    void clear_page();
    // The page's index of the control's font, searched once per page and control.
    std::uint16_t page_font(int control);
    void draw_band(int band, int x, int y);
    void draw_text(const ControlDef& c, int x, int y, std::string_view s, bool amount);
    std::string_view invoice_number() const;

    Bindings bindings_{};
    std::array<FontSpec, kHighestControl + 1> fonts_{};
    std::array<const FontMetrics*, kHighestControl + 1> metrics_{};
    std::array<Picture, kHighestControl + 1> pictures_{};
    bool landscape_ = false;

    bool page_open_ = false;
    int print_y_ = 0;
    bool printed_before_ = false;
    char last_invoice_[32] = {};
    std::size_t last_invoice_len_ = 0;
    int pages_finished_ = 0;

    Page page_;
    // Counts pages cleared, from 1; a control's font index holds for the page it was found on.
    std::uint32_t page_number_ = 1;
    std::array<std::uint32_t, kHighestControl + 1> font_page_{};
    std::array<std::uint16_t, kHighestControl + 1> font_index_{};
    std::unique_ptr<PageStore> store_;
    // One drawn line: the longest fixed text of the form is 131 characters.
    static constexpr std::size_t kLineCapacity = 256;
    std::array<char, kLineCapacity> text_{};
    std::array<std::int16_t, kLineCapacity> advances_{};

    std::string logo_name_;
    std::shared_ptr<const Dib> logo_;
    std::map<std::string, std::shared_ptr<const Dib>, std::less<>> decoded_;
};

}  // namespace vta
