// SPDX-License-Identifier: Apache-2.0
#include "form/report.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "form/electronic_block.h"
#include "form/layout.h"
#include "platform/base/encoding.h"
#include "platform/files/windows.h"
#include "platform/page/font_metrics.h"
#include "platform/page/image.h"

namespace vta {

namespace {

// An image is decoded at this many pixels per inch of its rectangle at most.
constexpr int kImageDotsPerInch = 200;

// A text made smaller to fit stays readable: 6 pt as an em height, rounded up
// so that it is never less.
constexpr int kSmallestHeight = (6 * 1000 + 71) / 72;

constexpr std::string_view drop_leading_blanks(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return s.substr(i);
}

bool is_detail_band(int band) {
    if (band < 1 || band > kHighestControl) return false;
    const ControlDef& c = control_def(band);
    return c.kind == ControlKind::band && c.band_kind == BandKind::detail;
}

bool draws_text(const ControlDef& c) { return c.kind == ControlKind::text || c.kind == ControlKind::field; }

// Texts, fields and images take room in a row; lines and bands do not.
bool takes_room(const ControlDef& c) { return draws_text(c) || c.kind == ControlKind::image; }

// The text with what comes before its last word cut as keep_last_word says,
// written to out with its advances moved to match; s itself when it fits.
std::string_view keep_amount_whole(std::string_view s, std::span<std::int16_t> adv, std::size_t chars, int width,
                                   char* out) {
    const KeptEnd k = keep_last_word(s, adv, chars, width);
    if (k.head == k.word) return s;
    const std::size_t word_chars = s.size() - k.word;
    std::size_t n = k.head;
    std::memcpy(out, s.data(), n);
    if (n > 0) {
        out[n] = ' ';
        adv[n] = adv[k.word - 1];
        ++n;
    }
    std::memcpy(out + n, s.data() + k.word, word_chars);
    std::memmove(adv.data() + n, adv.data() + k.word, word_chars * sizeof adv[0]);
    return {out, n + word_chars};
}

// A text field of blanks alone, or empty.
bool is_blank(const FieldRef& f) {
    if (f.data == nullptr || (f.kind != FieldKind::fixed_text && f.kind != FieldKind::c_text)) return f.data == nullptr;
    const std::string_view s(static_cast<const char*>(f.data),
                             f.kind == FieldKind::c_text ? ::strnlen(static_cast<const char*>(f.data), f.width) : f.width);
    return s.find_first_not_of(' ') == std::string_view::npos;
}

PageFrame frame_for(bool landscape) {
    return page_frame(landscape, kDetailArea.bottom(), band_of(BandKind::page_footer).y);
}

}  // namespace

Report::Report() = default;

Report::Report(const Bindings& bindings) { create(bindings); }

Report::~Report() { close(); }

void Report::create(const Bindings& bindings) {
    bindings_ = bindings;
    for (const ControlDef& c : form_controls()) {
        if (!draws_text(c)) continue;
        ControlStyle& style = controls_[c.number];
        style.picture = parse_picture(c.picture);
        style.font = FontSpec::make(c.face, c.points, c.bold);
        style.metrics = &metrics_for(style.font);
        style.smaller.clear();
    }
    find_row_limits();
    place_footer_fields();
    landscape_ = false;
    electronic_form_.reset();
    open();
}

void Report::place_footer_fields() {
    // Each bound field of the page footer gets its place in the copy, once.
    kept_.clear();
    std::size_t size = 0;
    for (const ControlDef& c : controls_of(band_of(BandKind::page_footer).number)) {
        for (const Field shown : {c.field, c.shown_with}) {
            if (shown == Field::none) continue;
            const std::size_t f = index_of(shown);
            if (!bindings_[f].data) continue;
            if (std::any_of(kept_.begin(), kept_.end(), [f](const KeptField& k) { return k.field == f; })) continue;
            kept_.push_back({f, size});
            size += bindings_[f].width;
        }
    }
    footer_copy_.assign(size, 0);
    footer_fields_ = bindings_;
    for (const KeptField& k : kept_) footer_fields_[k.field].data = footer_copy_.data() + k.at;
}

void Report::open() {
    frame_ = frame_for(landscape_);
    reset_pages();
    // What a run's printing counts starts again with it; close leaves it to be read.
    pages_finished_ = 0;
    pages_not_stored_ = 0;
    store_error_.reset();
}

void Report::reset_pages() {
    pagination_ = Pagination(kDetailArea.y);
    electronic_.reset();
    qr_place_.reset();
    waiting_.clear();
    clear_page();
}

void Report::set_font(int control, std::string_view typeface, int points, std::uint32_t colour, std::int32_t style) {
    if (control < 1 || control > kHighestControl) return;
    const ControlDef& c = control_def(control);
    // Bands, lines and the image take the font too, but nothing of theirs shows it.
    FontSpec f = FontSpec::make(clip(typeface), points, false);
    const int weight = style & kStyleWeight;
    f.weight = static_cast<std::int16_t>(weight == 0 ? 400 : weight);
    f.italic = (style & kStyleItalic) != 0;
    f.underline = (style & kStyleUnderline) != 0;
    f.strikeout = (style & kStyleStrikeout) != 0;
    f.color = colour;
    ControlStyle& kept = controls_[control];
    kept.font = f;
    kept.font_page = 0;
    kept.smaller.clear();
    if (draws_text(c)) {
        kept.metrics = &metrics_for(f);
        find_row_limits();
    }
}

void Report::set_landscape() {
    landscape_ = true;
    frame_ = frame_for(landscape_);
}

void Report::find_row_limits() {
    for (const ControlDef& c : form_controls()) {
        ControlStyle& style = controls_[c.number];
        style.row_limit = 0;
        if (!draws_text(c) || c.width > 0) continue;
        const int line_height = style.metrics->ascent + style.metrics->descent;
        for (const ControlDef& next : controls_of(c.band)) {
            // One row: their tops less than half a line of this text apart.
            if (!takes_room(next) || next.x <= c.x || 2 * std::abs(next.y - c.y) >= line_height) continue;
            if (style.row_limit == 0 || next.x < style.row_limit) style.row_limit = next.x;
        }
    }
}

void Report::attach_page_store(PageImageQueue& queue, bool kept, PageStore::Written written) {
    store_ = std::make_unique<PageStore>(queue, kept, std::move(written));
    printer_ = nullptr;
    page_invoices_.clear();
    invoice_first_pages_.clear();
}

void Report::attach_page_printer(PagePrinter& printer) {
    store_.reset();
    printer_ = &printer;
    page_invoices_.clear();
    invoice_first_pages_.clear();
}

std::string Report::page_folder() const { return store_ ? store_->folder() : std::string(); }

void Report::set_image_file(int control, std::string_view file) {
    if (control < 1 || control > kHighestControl) return;
    const ControlDef& c = control_def(control);
    if (c.kind != ControlKind::image) return;
    const std::string_view name = clip(file);
    ControlStyle& style = controls_[control];
    if (name == style.image_name) return;
    style.image_name.assign(name);
    if (name.empty()) {
        style.image.reset();
        return;
    }
    std::pair<int, std::string> key{control, style.image_name};
    auto it = decoded_.find(key);
    if (it == decoded_.end()) {
        auto dib = load_dib(style.image_name, c.width * kImageDotsPerInch / 1000, c.height * kImageDotsPerInch / 1000);
        // Told once per file and run: the name is not decoded again, whatever the invoices that name it.
        if (!dib) window_system().message(utf8_to_cp1252("Se imprime sin logotipo: " + dib.error().message), "Aviso");
        it = decoded_.emplace(std::move(key), dib ? *std::move(dib) : nullptr).first;
    }
    style.image = it->second;
}

std::string_view Report::invoice_number() const {
    const FieldRef& f = bindings_[index_of(band_of(BandKind::invoice_break).field)];
    if (f.data == nullptr) return {};
    const char* s = static_cast<const char*>(f.data);
    return {s, f.kind == FieldKind::c_text ? ::strnlen(s, f.width) : f.width};
}

void Report::print_band(int band) {
    if (!is_detail_band(band)) return;
    const std::string_view number = invoice_number();
    const BandGrowth growth = growth_of(band);
    int height = control_def(band).height + growth.by;
    // The QR code stands on the totals band's page, below the band's top.
    const bool with_qr = electronic_form_ && band == kElectronicLayout.qr.band;
    const int qr_grown_by = kElectronicLayout.qr.y > growth.after_y ? growth.by : 0;
    if (with_qr) height = height_with_qr(height, qr_grown_by);
    const DetailPlan plan = pagination_.plan(number, height, frame_.detail_bottom);
    if (plan.break_footer) {
        // The group footer closes the finished page; it takes no room on the next.
        draw_band(band_of(BandKind::group_footer).number, kDetailArea.x, pagination_.print_y(), bindings_);
        finish_page();
    }
    if (plan.overflow) finish_page();
    if (plan.begin_page) begin_page();
    draw_band(band, kDetailArea.x, pagination_.print_y(), bindings_, growth);
    if (with_qr) qr_place_ = QrPlace{kDetailArea.x, pagination_.print_y(), qr_grown_by};
    pagination_.band_printed(number, height);
    keep_footer_fields();
}

void Report::keep_footer_fields() {
    for (const KeptField& k : kept_)
        std::memcpy(footer_copy_.data() + k.at, bindings_[k.field].data, bindings_[k.field].width);
}

BandGrowth Report::growth_of(int band) {
    BandGrowth g;
    for (const ControlDef& c : controls_of(band)) {
        if (!c.wraps) continue;
        const int lines = line_count(c, field_text(c, bindings_));
        if (lines <= 1) continue;
        // The first control below the field, wherever it stands across.
        int below = control_def(band).height;
        for (const ControlDef& other : controls_of(band))
            if (other.kind != ControlKind::band && other.y > c.y) below = std::min(below, other.y);
        const FontMetrics& m = *controls_[c.number].metrics;
        const int end = c.y + lines * (m.ascent + m.descent);
        if (end > below) g = {c.y, std::max(g.by, end - below)};
    }
    return g;
}

int Report::line_count(const ControlDef& c, std::string_view s) {
    s = clip(s).substr(0, std::min(clip(s).size(), kLineCapacity));
    const FontMetrics& m = *controls_[c.number].metrics;
    for (std::size_t i = 0; i < s.size(); ++i) advances_[i] = m.advance[static_cast<unsigned char>(s[i])];
    int lines = 0;
    for (std::size_t at = 0; at < s.size(); ++lines)
        at += break_line(s.substr(at), std::span<const std::int16_t>(advances_.data() + at, s.size() - at), c.width).next;
    return lines;
}

void Report::set_electronic(ElectronicForm form) { electronic_form_ = std::move(form); }

void Report::mark_electronic(ElectronicMark mark) {
    if (pagination_.page_open()) electronic_ = std::move(mark);
}

void Report::invoice_complete() {
    if (electronic_ && pagination_.page_open()) {
        // The invoice's pages are the ones waiting for it and the open one:
        // now that their number is known, each shows it.
        const ControlDef& header = band_of(BandKind::page_header);
        const int footer_x = band_of(BandKind::page_footer).x;
        const int pages = static_cast<int>(waiting_.size()) + 1;
        for (int i = 0; i < pages; ++i)
            draw_electronic_page(i + 1 < pages ? waiting_[static_cast<std::size_t>(i)].page : page_, *electronic_, i + 1,
                                 pages, header.x, header.y, footer_x, frame_.footer_y);
        if (qr_place_) draw_qr_code(page_, electronic_->qr_text, qr_place_->x, qr_place_->y, qr_place_->grown_by);
    }
    electronic_.reset();
    qr_place_.reset();
    pagination_.invoice_complete();
    store_waiting_pages();
}

void Report::withdraw_invoice() {
    pages_finished_ -= static_cast<int>(waiting_.size());
    waiting_.clear();
    // Every invoice begins on a page of its own: its open page holds nothing else.
    electronic_.reset();
    if (pagination_.withdraw_invoice()) {
        qr_place_.reset();
        // The fonts found on the page before may be gone from it.
        ++page_number_;
    }
}

void Report::end_page() {
    if (pagination_.page_open()) finish_page();
    store_waiting_pages();
    if (store_) {
        PageStore::Failures failed = store_->finish();
        if (pages_not_stored_ == 0 && failed.first) store_error_ = std::move(failed.first);
        pages_not_stored_ += failed.pages;
    }
    pagination_.pages_stored();
}

void Report::close() {
    reset_pages();
    store_.reset();
    printer_ = nullptr;
}

void Report::drop_page_files() {
    if (store_) store_->drop_files();
}

void Report::begin_page() {
    clear_page();
    page_.width = static_cast<std::int16_t>(frame_.width);
    page_.height = static_cast<std::int16_t>(frame_.height);
    const ControlDef& header = band_of(BandKind::page_header);
    draw_band(header.number, header.x, header.y, bindings_);
    if (electronic_form_) draw_electronic_header(page_, *electronic_form_, header.x, header.y);
    pagination_.begin_page();
}

void Report::finish_page() {
    const ControlDef& footer = band_of(BandKind::page_footer);
    draw_band(footer.number, footer.x, frame_.footer_y, footer_fields_);
    // The page belongs to the invoice of its last band, whenever it is stored.
    const Pagination::FinishedPage finished = pagination_.finish_page();
    std::string invoice(finished.invoice);
    if (finished.waits)
        waiting_.push_back({std::move(page_), std::move(invoice), finished.invoice_first});
    else
        store_page(page_, std::move(invoice), finished.invoice_first);
    ++pages_finished_;
}

void Report::store_page(Page& page, std::string invoice, bool invoice_first) {
    if (printer_) {
        // The printer tells the invoices apart itself: a batch's list of them
        // would grow with its pages.
        printer_->add(page, clip(invoice), invoice_first);
        // The next page is composed in this one's storage.
        page.clear();
        return;
    }
    if (!store_) return;
    if (auto stored = store_->store(page); !stored) {
        if (pages_not_stored_++ == 0) store_error_ = stored.error();
    } else {
        page_invoices_.push_back(invoice);
        invoice_first_pages_.push_back(invoice_first);
    }
}

void Report::store_waiting_pages() {
    for (WaitingPage& w : waiting_) store_page(w.page, std::move(w.invoice), w.invoice_first);
    waiting_.clear();
}

void Report::clear_page() {
    page_.clear();
    ++page_number_;
}

std::uint16_t Report::page_font(int control) {
    ControlStyle& style = controls_[control];
    if (style.font_page != page_number_) {
        style.font_index = page_.font(style.font);
        style.font_page = page_number_;
    }
    return style.font_index;
}

std::string_view Report::field_text(const ControlDef& c, const Bindings& fields) {
    // The picture's count of such a field is kept when it is drawn.
    const Picture whole{PictureKind::text, static_cast<std::uint16_t>(kLineCapacity)};
    return format_field(c.keeps_last_word ? whole : controls_[c.number].picture, fields[index_of(c.field)], text_.data(),
                        text_.size());
}

std::string_view Report::led_text(const ControlDef& c, const Bindings& fields, std::string_view otherwise) {
    const std::size_t lead = std::min(c.lead.size(), text_.size());
    const std::string_view value = format_field(controls_[c.number].picture, fields[index_of(c.field)],
                                                text_.data() + lead, text_.size() - lead);
    if (value.find_first_not_of(' ') == std::string_view::npos) return otherwise;
    if (c.shown_with != Field::none && is_blank(fields[index_of(c.shown_with)])) return otherwise;
    c.lead.copy(text_.data(), lead);
    return {text_.data(), lead + value.size()};
}

void Report::draw_band(int band, int x, int y, const Bindings& fields, BandGrowth growth) {
    for (const ControlDef& c : controls_of(band)) {
        const int cy = y + (c.y > growth.after_y ? growth.by : 0);
        switch (c.kind) {
            case ControlKind::text:
                if (electronic_form_ && c.number == STRING33)
                    draw_electronic_text(page_, kElectronicLayout.title, x, cy, kElectronicTitle);
                else if (electronic_form_ && c.number == STRING27)
                    draw_text(c, x, cy, kNumberingAuthorization, false);
                else
                    draw_text(c, x, cy, c.field == Field::none ? c.text : led_text(c, fields, c.text), false);
                break;
            case ControlKind::field: {
                const PictureKind k = controls_[c.number].picture.kind;
                draw_text(c, x, cy, c.lead.empty() ? field_text(c, fields) : led_text(c, fields, {}),
                          k == PictureKind::amount || k == PictureKind::amount_blank);
                break;
            }
            case ControlKind::line:
                page_.line(x + c.x, cy + c.y, x + c.x + c.width, cy + c.y);
                break;
            case ControlKind::image:
                if (const std::shared_ptr<const Dib>& dib = controls_[c.number].image) {
                    const Rect box{static_cast<std::int16_t>(x + c.x), static_cast<std::int16_t>(cy + c.y),
                                   static_cast<std::int16_t>(x + c.x + c.width),
                                   static_cast<std::int16_t>(cy + c.y + c.height)};
                    page_.image(fit_image(box, dib->width, dib->height), dib);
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
    const FontMetrics& m = *controls_[c.number].metrics;
    std::span<std::int16_t> adv(advances_.data(), s.size());
    int width = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        adv[i] = m.advance[static_cast<unsigned char>(s[i])];
        width += adv[i];
    }
    char kept[kLineCapacity];
    if (c.keeps_last_word) {
        const std::size_t chars = controls_[c.number].picture.count;
        s = keep_amount_whole(s, adv, chars, c.width > 0 ? c.width - c.indent : 0, kept);
        s = s.substr(0, std::min(s.size(), chars));
        adv = adv.first(s.size());
    }
    const int left = x + c.x;
    const int top = y + c.y;
    if (c.wraps && c.width > 0) {
        // Each line under the one before, one line of the font apart.
        int line_top = top;
        for (std::size_t at = 0; at < s.size(); line_top += m.ascent + m.descent) {
            const LineBreak line = break_line(s.substr(at), adv.subspan(at), c.width);
            draw_line_of_text(c, left, line_top, left, s.substr(at, line.length), adv.subspan(at, line.length));
            at += line.next;
        }
        return;
    }
    int start = left + c.indent;
    // Amounts end at one right edge per column: fifteen digit widths from x.
    if (amount) start = left + static_cast<int>(kAmountWidth) * m.advance[static_cast<unsigned char>('0')] - width;
    // An amount keeps its column's right edge, which a smaller size would not move.
    const ControlStyle& style = controls_[c.number];
    if (!amount && style.row_limit > 0 && -style.font.height > kSmallestHeight) {
        const int limit = x + style.row_limit;
        if (start + width > limit) return draw_smaller(c, top, start, limit, s, adv);
    }
    draw_line_of_text(c, left, top, start, s, adv);
}

void Report::draw_smaller(const ControlDef& c, int top, int start, int limit, std::string_view s,
                          std::span<std::int16_t> adv) {
    const ControlStyle& style = controls_[c.number];
    const int full = -style.font.height;
    // A blank of its size stays before the next control, so that a code and
    // the description after it do not read as one word.
    const auto room = [&](const FontMetrics& m) { return limit - m.advance[static_cast<unsigned char>(' ')]; };
    const auto fits = [&](int h) {
        const FontMetrics& m = smaller_metrics(c.number, h);
        return start + m.width(s) <= room(m);
    };
    // Advances only grow with the height: a first guess in proportion to the
    // room, then steps of one unit of the font record, find the largest that fits.
    int width = 0;
    for (const std::int16_t a : adv) width += a;
    int height = std::clamp(static_cast<int>(static_cast<long long>(full) * std::max(limit - start, 0) /
                                             std::max(width, 1)),
                            kSmallestHeight, full - 1);
    if (fits(height)) {
        while (height + 1 < full && fits(height + 1)) ++height;
    } else {
        while (height > kSmallestHeight && !fits(height)) --height;
    }
    const FontMetrics& m = smaller_metrics(c.number, height);
    for (std::size_t i = 0; i < s.size(); ++i) adv[i] = m.advance[static_cast<unsigned char>(s[i])];
    // What does not fit even at the smallest size ends, in whole characters, a blank before the next control.
    std::size_t n = chars_within(adv, start, room(m));
    while (n > 0 && s[n - 1] == ' ') --n;
    if (n == 0) return;
    FontSpec font = style.font;
    font.height = static_cast<std::int16_t>(-height);
    page_.text(start, top + style.metrics->ascent, page_.font(font), s.substr(0, n), adv.first(n), nullptr);
}

const FontMetrics& Report::smaller_metrics(int control, int height) {
    ControlStyle& style = controls_[control];
    if (style.smaller.empty())
        style.smaller.assign(static_cast<std::size_t>(-style.font.height - kSmallestHeight), nullptr);
    const FontMetrics*& m = style.smaller[static_cast<std::size_t>(height - kSmallestHeight)];
    if (!m) {
        FontSpec font = style.font;
        font.height = static_cast<std::int16_t>(-height);
        m = &metrics_for(font);
    }
    return *m;
}

void Report::draw_line_of_text(const ControlDef& c, int left, int top, int start, std::string_view s,
                               std::span<const std::int16_t> adv) {
    const FontMetrics& m = *controls_[c.number].metrics;
    Rect box;
    const Rect* clip_to = nullptr;
    std::size_t n = s.size();
    if (c.width > 0) {
        // Readers that ignore the clip rectangle must not draw past the edge either.
        const int right = left + c.width;
        n = chars_before_edge(adv, start, right);
        box = {static_cast<std::int16_t>(left), static_cast<std::int16_t>(top), static_cast<std::int16_t>(right),
               static_cast<std::int16_t>(top + std::max(c.height, m.ascent + m.descent))};
        clip_to = &box;
    } else if (controls_[c.number].row_limit > 0) {
        // Whole characters up to where the next control of the row begins, so
        // that no reader draws over it.
        n = chars_within(adv, start, left - c.x + controls_[c.number].row_limit);
        while (n > 0 && s[n - 1] == ' ') --n;
    }
    if (n == 0) return;
    page_.text(start, top + m.ascent, page_font(c.number), s.substr(0, n), adv.first(n), clip_to);
}

}  // namespace vta
