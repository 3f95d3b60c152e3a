// SPDX-License-Identifier: Apache-2.0
// The invoice report: the form of controls.h drawn from its bound fields into
// pages, band by band, with the invoice break and the page footer; finished
// pages go to the page store once one is attached.
//
// A page ends when a detail band shows another invoice number than the last
// one printed or belongs to the invoice after a complete one, when a band
// does not fit, or at end_page. Its page footer shows
// what the footer's fields held when the page's last detail band was printed,
// so an invoice's last page keeps that invoice's values (its observation lines
// among them) whatever the next invoice's rows do to the fields afterwards.
//
// A finished page that holds bands of an invoice not yet complete waits in
// memory: it is stored when the invoice is complete (or at end_page), and
// withdrawn with the invoice when that cannot be printed whole; a printer
// that takes the pages as they come gets none of a withdrawn invoice either.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "form/band_printer.h"
#include "form/bindings.h"
#include "form/controls.h"
#include "form/layout.h"
#include "form/page_store.h"
#include "form/pagination.h"
#include "form/pictures.h"
#include "host/page_queue.h"
#include "platform/base/text_list.h"
#include "platform/files/print_job.h"
#include "platform/page/page.h"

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
    // style: the weight in its kStyleWeight bits (0: 400) and the kStyle flags;
    // colour a COLORREF 0x00BBGGRR.
    static constexpr std::int32_t kStyleWeight = 0xFFF, kStyleItalic = 0x1000, kStyleUnderline = 0x2000,
                                  kStyleStrikeout = 0x4000;
    void set_font(int control, std::string_view typeface, int points, std::uint32_t colour, std::int32_t style);
    // Paper 11000 wide and 8500 high for pages begun afterwards: the page footer
    // stands at the bottom of that paper and the detail area ends above it;
    // every position inside a band stays as it is.
    void set_landscape();
    // Every page finished afterwards becomes a file named in the queue; kept:
    // the files will outlive the run, so they start for the disk at once;
    // written: as PageStore's.
    void attach_page_store(PageImageQueue& queue, bool kept = false, PageStore::Written written = {});
    // Instead, every page finished afterwards goes into printer as it is
    // stored, and into no file.
    void attach_page_printer(PagePrinter& printer);
    // The image file of an image control (?LOGO) for every band drawn afterwards;
    // an empty name leaves its rectangle empty.
    void set_image_file(int control, std::string_view file) override;
    // A detail band: 42 (item), 46 (concept) or 48 (totals).
    void print_band(int band) override;
    void set_electronic(ElectronicForm form) override;
    void mark_electronic(ElectronicMark mark) override;
    void invoice_complete() override;
    void withdraw_invoice() override;
    // Finishes the open page, if any, stores every page still waiting and
    // waits until their files are written.
    void end_page();
    // Ends printing: the open page is dropped, the page files are removed.
    void close();
    // Nothing reads the page files any more: their removal starts at once,
    // alongside what the run still does; close waits for it.
    void drop_page_files();

    static constexpr int highest_control() { return kHighestControl; }
    int pages_finished() const { return pages_finished_; }  // since open
    // The invoice number (FCT:N_FACTURA) of each page stored, in the queue's
    // order, and whether the page is its invoice's first: two invoices side
    // by side may carry one number. Empty with a printer attached.
    const TextList& page_invoices() const { return page_invoices_; }
    const std::vector<bool>& invoice_first_pages() const { return invoice_first_pages_; }
    // Finished pages the attached store could not keep, and why the first could not.
    int pages_not_stored() const { return pages_not_stored_; }
    const std::optional<Error>& store_error() const { return store_error_; }
    // The folder of the attached page store; empty when none.
    std::string page_folder() const;
    bool failed() const override { return store_error_.has_value() || (store_ && store_->failing()); }

private:
    void begin_page();
    void finish_page();
    void store_page(Page& page, std::string invoice, bool invoice_first);
    void store_waiting_pages();
    void clear_page();
    // No page open, none waiting, nothing of an invoice printed: as open and close leave it.
    void reset_pages();
    // The page's index of the control's font, searched once per page and control.
    std::uint16_t page_font(int control);
    void draw_band(int band, int x, int y, const Bindings& fields, BandGrowth growth = {});
    void draw_text(const ControlDef& c, int x, int y, std::string_view s, bool amount);
    void draw_line_of_text(const ControlDef& c, int left, int top, int start, std::string_view s,
                           std::span<const std::int16_t> adv);
    // An auto-width text that does not end by limit, in the largest smaller size
    // of its font that lets it end a blank before (6 pt at least), on its own
    // baseline; cut there at 6 pt.
    void draw_smaller(const ControlDef& c, int top, int start, int limit, std::string_view s,
                      std::span<std::int16_t> adv);
    // The control's font at this em height, measured once per report and font.
    const FontMetrics& smaller_metrics(int control, int height);
    // The control's text under its picture, in text_.
    std::string_view field_text(const ControlDef& c, const Bindings& fields);
    // The control's lead and then its field, in text_; `otherwise` when the field is blank.
    std::string_view led_text(const ControlDef& c, const Bindings& fields, std::string_view otherwise);
    BandGrowth growth_of(int band);
    // The lines a wrapping field's text takes.
    int line_count(const ControlDef& c, std::string_view s);
    // Where each auto-width text must end: the x of the next control of its row.
    void find_row_limits();
    // The copy of the page footer's fields and the bindings that read it.
    void place_footer_fields();
    void keep_footer_fields();
    std::string_view invoice_number() const;

    Bindings bindings_{};
    // What the report keeps of each control, by its number.
    struct ControlStyle {
        FontSpec font{};
        const FontMetrics* metrics = nullptr;
        Picture picture{};
        int row_limit = 0;  // 0: nothing to its right
        // Its font at the smaller em heights a text was drawn at, by height;
        // null where none was measured yet.
        std::vector<const FontMetrics*> smaller;
        // The page's index of its font, and the page (by page_number_) it was found on.
        std::uint32_t font_page = 0;
        std::uint16_t font_index = 0;
        // An image control's file last set, and its decoding (null: nothing to draw).
        std::string image_name;
        std::shared_ptr<const Dib> image;
    };
    std::array<ControlStyle, kHighestControl + 1> controls_{};
    bool landscape_ = false;
    PageFrame frame_{};

    // The page footer's fields at the last detail band, and bindings to them.
    struct KeptField {
        std::size_t field, at;  // index of the field, offset in the copy
    };
    std::vector<KeptField> kept_;
    std::vector<unsigned char> footer_copy_;
    Bindings footer_fields_{};

    Pagination pagination_;
    int pages_finished_ = 0;
    int pages_not_stored_ = 0;
    std::optional<Error> store_error_;

    Page page_;
    // The finished pages that hold bands of an invoice not yet complete.
    struct WaitingPage {
        Page page;
        std::string invoice;
        bool invoice_first;
    };
    std::vector<WaitingPage> waiting_;
    // Counts pages cleared, from 1; a control's font index holds for the page it was found on.
    std::uint32_t page_number_ = 1;
    std::unique_ptr<PageStore> store_;
    PagePrinter* printer_ = nullptr;
    TextList page_invoices_;
    std::vector<bool> invoice_first_pages_;
    // One drawn line: the longest fixed text of the form is 131 characters.
    static constexpr std::size_t kLineCapacity = 256;
    std::array<char, kLineCapacity> text_{};
    std::array<std::int16_t, kLineCapacity> advances_{};

    // Each file decoded once per control: the size depends on its rectangle.
    std::map<std::pair<int, std::string>, std::shared_ptr<const Dib>> decoded_;
    // Set when the invoices are electronic.
    std::optional<ElectronicForm> electronic_form_;
    // The mark of the invoice printed last, until it is complete.
    std::optional<ElectronicMark> electronic_;
    // Where the open page's totals band was drawn, its QR code's place.
    struct QrPlace {
        int x, y, grown_by;
    };
    std::optional<QrPlace> qr_place_;
};

}  // namespace vta
