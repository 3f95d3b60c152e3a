#include "form/report.h"

#include <algorithm>
#include <cstring>

#include "form/layout.h"
#include "platform/font_metrics.h"
#include "platform/image.h"
#include "platform/qt_app.h"

namespace vta {

namespace {

// ?FCT:N_FACTURA starts this far right of its x.
constexpr int kInvoiceNumberIndent = 60;
// The logo is decoded at this many pixels per inch of its rectangle at most.
constexpr int kLogoDotsPerInch = 200;

constexpr std::string_view drop_leading_blanks(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return s.substr(i);
}

bool is_detail_band(int band) { return band == DETAIL1 || band == UNNAMED_2 || band == UNNAMED_4; }

bool draws_text(const ControlDef& c) { return c.kind == ControlKind::text || c.kind == ControlKind::field; }

}  // namespace

Report::Report() = default;

Report::Report(const Bindings& bindings) { create(bindings); }

Report::~Report() { close(); }

void Report::create(const Bindings& bindings) {
    bindings_ = bindings;
    ensure_gui_application();
    for (const ControlDef& c : form_controls()) {
        if (!draws_text(c)) continue;
        pictures_[c.number] = parse_picture(c.picture);
        fonts_[c.number] = FontSpec::make(c.face, c.points, c.bold);
        metrics_[c.number] = &metrics_for(fonts_[c.number]);
    }
    landscape_ = false;
    open();
}

void Report::open() {
    page_open_ = false;
    print_y_ = kDetailArea.y;
    printed_before_ = false;
    last_invoice_len_ = 0;
    pages_finished_ = 0;
    clear_page();
}

void Report::set_font(int control, std::string_view typeface, int points, std::uint32_t colour, std::int32_t style) {
    if (control < 1 || control > kHighestControl) return;
    const ControlDef& c = control_def(control);
    // Bands, lines and the image take the font too, but nothing of theirs shows it.
    FontSpec f = FontSpec::make(clip(typeface), points, false);
    const int weight = style & 0xFFF;
    f.weight = static_cast<std::int16_t>(weight == 0 ? 400 : weight);
    f.italic = (style & 0x1000) != 0;
    f.underline = (style & 0x2000) != 0;
    f.strikeout = (style & 0x4000) != 0;
    f.color = colour;
    fonts_[control] = f;
    font_page_[control] = 0;
    if (draws_text(c)) metrics_[control] = &metrics_for(f);
}

void Report::set_landscape() { landscape_ = true; }

void Report::attach_page_store(PageImageQueue& queue) { store_ = std::make_unique<PageStore>(queue); }

std::string Report::page_folder() const { return store_ ? store_->folder() : std::string(); }

std::string Report::store_error() const { return store_ ? store_->error() : std::string(); }

bool Report::failed() const { return store_ && !store_->error().empty(); }

void Report::set_image_file(int control, std::string_view file) {
    if (control != LOGO) return;
    const std::string_view name = clip(file);
    if (name == logo_name_) return;
    logo_name_.assign(name);
    if (name.empty()) {
        logo_.reset();
        return;
    }
    auto it = decoded_.find(name);
    if (it == decoded_.end()) {
        const ControlDef& c = control_def(LOGO);
        it = decoded_.emplace(logo_name_, load_dib(logo_name_, c.width * kLogoDotsPerInch / 1000,
                                                   c.height * kLogoDotsPerInch / 1000)).first;
    }
    logo_ = it->second;
}

std::string_view Report::invoice_number() const {
    const FieldRef& f = bindings_[index_of(Field::FCT_N_FACTURA)];
    if (f.data == nullptr) return {};
    const char* s = static_cast<const char*>(f.data);
    return {s, f.kind == FieldKind::c_text ? ::strnlen(s, f.width) : f.width};
}

void Report::print_band(int band) {
    if (!is_detail_band(band)) return;
    const std::string_view number = invoice_number();
    const bool changed = invoice_changed(printed_before_, {last_invoice_, last_invoice_len_}, number);
    const int height = control_def(band).height;
    const DetailPlan plan = plan_detail_band(page_open_, print_y_, height, kDetailArea.bottom(), changed);
    if (plan.break_footer) {
        // The group footer closes the finished page; it takes no room on the next.
        draw_band(RPT_FOOTER, kDetailArea.x, print_y_);
        finish_page();
    }
    if (plan.overflow) finish_page();
    if (plan.begin_page) begin_page();
    draw_band(band, kDetailArea.x, print_y_);
    print_y_ += height;
    printed_before_ = true;
    last_invoice_len_ = std::min(number.size(), sizeof last_invoice_);
    std::memcpy(last_invoice_, number.data(), last_invoice_len_);
}

void Report::invoice_break_check() {
    if (!page_open_ || !invoice_changed(printed_before_, {last_invoice_, last_invoice_len_}, invoice_number()))
        return;
    draw_band(RPT_FOOTER, kDetailArea.x, print_y_);
    finish_page();
    // The group is closed: the next detail band opens a new one on a new page.
    printed_before_ = false;
}

void Report::end_page() {
    if (page_open_) finish_page();
}

void Report::close() {
    page_open_ = false;
    printed_before_ = false;
    clear_page();
    store_.reset();
}

void Report::begin_page() {
    clear_page();
    page_.width = static_cast<std::int16_t>(landscape_ ? kPaperHeight : kPaperWidth);
    page_.height = static_cast<std::int16_t>(landscape_ ? kPaperWidth : kPaperHeight);
    draw_band(UNNAMED, control_def(UNNAMED).x, control_def(UNNAMED).y);
    print_y_ = kDetailArea.y;
    page_open_ = true;
}

void Report::finish_page() {
    draw_band(UNNAMED_7, control_def(UNNAMED_7).x, control_def(UNNAMED_7).y);
    if (store_) store_->store(page_);
    ++pages_finished_;
    page_open_ = false;
}

void Report::clear_page() {
    page_.clear();
    ++page_number_;
}

std::uint16_t Report::page_font(int control) {
    if (font_page_[control] != page_number_) {
        font_index_[control] = page_.font(fonts_[control]);
        font_page_[control] = page_number_;
    }
    return font_index_[control];
}

void Report::draw_band(int band, int x, int y) {
    for (const ControlDef& c : controls_of(band)) {
        switch (c.kind) {
            case ControlKind::text:
                draw_text(c, x, y, c.text, false);
                break;
            case ControlKind::field: {
                const Picture& picture = pictures_[c.number];
                const std::string_view s =
                    format_field(picture, bindings_[index_of(c.field)], text_.data(), text_.size());
                const bool amount = picture.kind == PictureKind::amount || picture.kind == PictureKind::amount_blank;
                draw_text(c, x, y, s, amount);
                break;
            }
            case ControlKind::line:
                page_.line(x + c.x, y + c.y, x + c.x + c.width, y + c.y);
                break;
            case ControlKind::image:
                if (logo_) {
                    const Rect box{static_cast<std::int16_t>(x + c.x), static_cast<std::int16_t>(y + c.y),
                                   static_cast<std::int16_t>(x + c.x + c.width),
                                   static_cast<std::int16_t>(y + c.y + c.height)};
                    page_.image(fit_image(box, logo_->width, logo_->height), logo_);
                }
                break;
            case ControlKind::band:
                break;
        }
    }
}

void Report::draw_text(const ControlDef& c, int x, int y, std::string_view s, bool amount) {
    s = clip(s);
    if (amount) s = drop_leading_blanks(s);
    s = s.substr(0, std::min(s.size(), kLineCapacity));
    if (s.empty()) return;
    const FontMetrics& m = *metrics_[c.number];
    const std::span<std::int16_t> adv(advances_.data(), s.size());
    int width = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        adv[i] = m.advance[static_cast<unsigned char>(s[i])];
        width += adv[i];
    }
    const int left = x + c.x;
    const int top = y + c.y;
    int start = left;
    if (c.number == FCT_N_FACTURA) start += kInvoiceNumberIndent;
    // Amounts end at one right edge per column: fifteen digit widths from x.
    if (amount) start = left + static_cast<int>(kAmountWidth) * m.advance[static_cast<unsigned char>('0')] - width;

    Rect box;
    const Rect* clip_to = nullptr;
    std::size_t n = s.size();
    if (c.width > 0) {
        // Readers that ignore the clip rectangle must not draw past the edge either.
        const int right = left + c.width;
        n = chars_before_edge(adv, start, right);
        if (n == 0) return;
        box = {static_cast<std::int16_t>(left), static_cast<std::int16_t>(top), static_cast<std::int16_t>(right),
               static_cast<std::int16_t>(top + std::max(c.height, m.ascent + m.descent))};
        clip_to = &box;
    }
    page_.text(start, top + m.ascent, page_font(c.number), s.substr(0, n), adv.first(n), clip_to);
}

}  // namespace vta
