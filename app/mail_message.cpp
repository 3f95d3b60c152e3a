// SPDX-License-Identifier: Apache-2.0
#include "app/mail_message.h"

#include <sys/random.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace vta {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

std::string base64(std::string_view bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 3; ++k) v = v << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        for (std::size_t k = 0; k < 4; ++k) out += k <= n ? kDigits[(v >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

// Base64 in lines of 76 characters, as MIME bodies carry it.
std::string base64_lines(std::string_view bytes) {
    const std::string all = base64(bytes);
    std::string out;
    for (std::size_t i = 0; i < all.size(); i += 76) out.append(all, i, 76).append(kLineEnd);
    return out;
}

bool ascii_printable(std::string_view s) {
    for (unsigned char c : s)
        if (c < 0x20 || c > 0x7e) return false;
    return true;
}

// A header's text: as it is when it is printable ASCII and may stand as it
// is, else UTF-8 encoded words of whole characters, each on a line of its own
// after the first. A name beside an address is always encoded: quotes,
// brackets or commas in it would change the address.
enum class Plain { allowed, never };
std::string header_text(std::string_view utf8, Plain plain = Plain::allowed) {
    if (plain == Plain::allowed && ascii_printable(utf8) && utf8.find("=?") == std::string_view::npos)
        return std::string(utf8);
    std::string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        // 39 bytes make 52 characters of base64: a line with the header's
        // name and one word stays within the 76 that encoded words allow.
        std::size_t end = std::min(utf8.size(), i + 39);
        while (end < utf8.size() && end > i && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) --end;
        if (!out.empty()) out.append(kLineEnd).append(" ");
        out.append("=?UTF-8?B?").append(base64(utf8.substr(i, end - i))).append("?=");
        i = end;
    }
    return out;
}

std::string random_hex(std::size_t bytes) {
    std::string raw(bytes, '\0');
    std::size_t got = 0;
    while (got < bytes) {
        const ssize_t n = ::getrandom(raw.data() + got, bytes - got, 0);
        if (n > 0) got += static_cast<std::size_t>(n);
    }
    std::string hex;
    char two[3];
    for (unsigned char c : raw) {
        std::snprintf(two, sizeof two, "%02x", c);
        hex += two;
    }
    return hex;
}

std::string date_header(std::time_t when) {
    std::tm local{};
    ::localtime_r(&when, &local);
    // Day and month names in English whatever the locale, as the format asks.
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const long offset = local.tm_gmtoff / 60;
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", kDays[local.tm_wday],
                  local.tm_mday, kMonths[local.tm_mon], local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec,
                  offset < 0 ? '-' : '+', (offset < 0 ? -offset : offset) / 60, (offset < 0 ? -offset : offset) % 60);
    return text;
}

}  // namespace

bool mail_address_ok(std::string_view text) {
    const auto at = text.find('@');
    if (at == std::string_view::npos || at == 0 || at + 1 == text.size() || text.find('@', at + 1) != text.npos)
        return false;
    for (unsigned char c : text)
        if (c <= 0x20 || c >= 0x7f || std::string_view("\"()<>[]\\,;:").find(static_cast<char>(c)) != text.npos)
            return false;
    return true;
}

std::string mail_message(const MailMessage& m) {
    const std::string boundary = "vta51-" + random_hex(12);
    const std::string domain = m.from.substr(m.from.find('@') + 1);
    std::string out;
    const auto header = [&](std::string_view name, std::string_view value) {
        out.append(name).append(": ").append(value).append(kLineEnd);
    };
    header("From", m.from_name.empty() ? m.from
                                       : header_text(m.from_name, Plain::never) + std::string(kLineEnd) + " <" + m.from +
                                             ">");
    if (!m.to.empty()) header("To", m.to);
    header("Date", date_header(m.date));
    header("Message-ID", "<" + std::to_string(m.date) + "." + random_hex(12) + "@" + domain + ">");
    header("Subject", header_text(m.subject));
    header("MIME-Version", "1.0");
    header("Content-Type", "multipart/mixed; boundary=\"" + boundary + "\"");
    out.append(kLineEnd);
    out.append("--").append(boundary).append(kLineEnd);
    header("Content-Type", "text/plain; charset=UTF-8");
    header("Content-Transfer-Encoding", "base64");
    out.append(kLineEnd).append(base64_lines(m.text));
    out.append("--").append(boundary).append(kLineEnd);
    header("Content-Type", "application/zip; name=\"" + m.attachment_name + "\"");
    header("Content-Transfer-Encoding", "base64");
    header("Content-Disposition", "attachment; filename=\"" + m.attachment_name + "\"");
    out.append(kLineEnd).append(base64_lines(m.attachment_bytes));
    out.append("--").append(boundary).append("--").append(kLineEnd);
    return out;
}

}  // namespace vta
