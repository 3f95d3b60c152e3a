// SPDX-License-Identifier: Apache-2.0
#include "host/pg_address.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <string_view>

#include "host/database.h"

namespace vta::db {

namespace {

// Where an address holds a password, as byte ranges of its text.
struct Span {
    std::size_t start, length;
};

bool is_keyword(std::string_view name) {
    // libpq's own list of connection keywords, read once.
    static const std::vector<std::string> keywords = [] {
        std::vector<std::string> names;
        char* error = nullptr;
        PQconninfoOption* options = PQconninfoParse("", &error);
        PQfreemem(error);
        for (const PQconninfoOption* o = options; o && o->keyword; ++o) names.emplace_back(o->keyword);
        PQconninfoFree(options);
        return names;
    }();
    for (const std::string& k : keywords)
        if (k == name) return true;
    return false;
}

// A query parameter starts at i: "keyword=" follows.
bool parameter_at(std::string_view uri, std::size_t i) {
    const std::size_t equals = uri.find('=', i);
    return equals != std::string_view::npos && is_keyword(uri.substr(i, equals - i));
}

constexpr std::string_view kBlanks = " \t\n\r\f\v";

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Equal letter for letter, whatever their case.
bool same_letters(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

// The length of the URI scheme that starts source, written in any case, as a
// scheme may be; 0 when none. libpq itself reads only the lower-case one.
std::size_t scheme_length(std::string_view source) {
    for (std::string_view scheme : {"postgresql://", "postgres://"})
        if (same_letters(source.substr(0, scheme.size()), scheme)) return scheme.size();
    return 0;
}

// libpq's other form, "keyword = value ...": its first word is a connection
// keyword, in any case ("HOST=db" is still meant for a server, and libpq then
// says what is wrong with it), with '=' after it. A file name never starts so
// ("/srv/a=b.db").
bool is_keyword_form(std::string_view source) {
    const std::size_t start = source.find_first_not_of(kBlanks);
    if (start == std::string_view::npos) return false;
    std::size_t end = start;
    while (end < source.size() && kBlanks.find(source[end]) == std::string_view::npos && source[end] != '=') ++end;
    const std::size_t equals = source.find_first_not_of(kBlanks, end);
    if (equals == std::string_view::npos || source[equals] != '=') return false;
    std::string word(source.substr(start, end - start));
    std::transform(word.begin(), word.end(), word.begin(), lower);
    return is_keyword(word);
}


// The values of every password of the keyword form, as libpq reads them: a
// value is a word, or quoted in '...'; a backslash takes the next character
// as it is. The ranges are taken wide, more hidden, never less: a "password"
// that lacks its '=' hides the word after it, and the words that follow an
// unquoted password up to the next "keyword=" belong to it.
std::vector<Span> keyword_password_spans(std::string_view s) {
    std::vector<Span> spans;
    const auto blank = [&](std::size_t i) { return kBlanks.find(s[i]) != std::string_view::npos; };
    std::size_t i = 0;
    while (true) {
        while (i < s.size() && blank(i)) ++i;
        if (i >= s.size()) break;
        const std::size_t keyword_at = i;
        while (i < s.size() && !blank(i) && s[i] != '=') ++i;
        const std::string_view keyword = s.substr(keyword_at, i - keyword_at);
        while (i < s.size() && blank(i)) ++i;
        if (i < s.size() && s[i] == '=') {
            ++i;
            while (i < s.size() && blank(i)) ++i;
        } else if (!same_letters(keyword, "password")) {
            continue;
        }
        const std::size_t value_at = i;
        if (i < s.size() && s[i] == '\'') {
            for (++i; i < s.size() && s[i] != '\''; ++i)
                if (s[i] == '\\' && i + 1 < s.size()) ++i;
            if (i < s.size()) ++i;
        } else {
            const auto skip_word = [&] {
                for (; i < s.size() && !blank(i); ++i)
                    if (s[i] == '\\' && i + 1 < s.size()) ++i;
            };
            skip_word();
            while (same_letters(keyword, "password")) {
                std::size_t next = i;
                while (next < s.size() && blank(next)) ++next;
                if (next >= s.size() || is_keyword_form(s.substr(next))) break;
                i = next;
                skip_word();
            }
        }
        if (same_letters(keyword, "password")) spans.push_back({value_at, i - value_at});
    }
    return spans;
}

// A value of the keyword form as libpq reads it: quotes removed, each
// backslash taking the character after it.
std::string keyword_value(std::string_view raw) {
    const bool quoted = !raw.empty() && raw.front() == '\'';
    if (quoted) raw.remove_prefix(1);
    if (quoted && !raw.empty() && raw.back() == '\'') raw.remove_suffix(1);
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size()) ++i;
        out += raw[i];
    }
    return out;
}

// The password of the user information and every password= parameter. A
// password may hold a bare '/', '?', '@' or '&' that libpq would cut it at;
// the person still typed it as the password, so the ranges are taken wide:
// the query starts only where a libpq keyword and '=' follow a '?', the user
// information runs to the last '@' before it, and a parameter runs to the next
// '&' that starts another parameter. An '@' in the database name widens the
// range to it: more hidden, never less.
std::vector<Span> uri_password_spans(std::string_view uri) {
    std::vector<Span> spans;
    const std::size_t scheme = uri.find("://");
    if (scheme == std::string_view::npos) return spans;
    const std::size_t start = scheme + 3;
    std::size_t query = uri.find('?', start);
    while (query != std::string_view::npos && !parameter_at(uri, query + 1)) query = uri.find('?', query + 1);
    const std::string_view before_query = uri.substr(0, query);
    const std::size_t at = before_query.rfind('@');
    if (at != std::string_view::npos && at >= start) {
        const std::size_t colon = before_query.find(':', start);
        if (colon < at) spans.push_back({colon + 1, at - colon - 1});
    }
    if (query == std::string_view::npos) return spans;
    constexpr std::string_view key = "password=";
    for (std::size_t p = query + 1; p < uri.size();) {
        std::size_t next = uri.find('&', p);
        while (next != std::string_view::npos && !parameter_at(uri, next + 1)) next = uri.find('&', next + 1);
        const std::size_t end = next == std::string_view::npos ? uri.size() : next;
        if (uri.substr(p, key.size()) == key) spans.push_back({p + key.size(), end - p - key.size()});
        p = end + 1;
    }
    return spans;
}

// The text libpq makes of a percent-encoded value; nothing when it is not well encoded.
std::optional<std::string> percent_decoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        unsigned value = 0;
        if (text.size() - i < 3) return std::nullopt;
        const auto [end, ec] = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
        if (ec != std::errc() || end != text.data() + i + 3) return std::nullopt;
        out += static_cast<char>(value);
        i += 2;
    }
    return out;
}

// Where a source of either form holds a password.
std::vector<Span> password_spans(std::string_view source) {
    return scheme_length(source) ? uri_password_spans(source) : keyword_password_spans(source);
}

}  // namespace

// The source as libpq reads it: a URI's scheme in lower case.
std::string libpq_source(const std::string& source) {
    std::string out = source;
    const std::size_t n = scheme_length(out);
    std::transform(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n), out.begin(), lower);
    return out;
}

Secrets::Secrets(const std::string& uri) {
    std::optional<std::string> expected;
    const bool is_uri = scheme_length(uri) > 0;
    for (const Span& span : password_spans(uri)) {
        const std::string_view raw = std::string_view(uri).substr(span.start, span.length);
        expected = is_uri ? percent_decoded(raw) : keyword_value(raw);
        add(std::string(raw));
        if (expected) add(*expected);
    }
    std::sort(values_.begin(), values_.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
    // libpq cuts a password at a bare '/', '@' or '&' (a blank, in the
    // keyword form) and may quote the pieces in its message as a host, a
    // port, a parameter or a word. It did when
    // the password it reads differs from the one typed (the last one
    // counts), or when it cannot read the address at all.
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(uri.c_str(), &error);
    PQfreemem(error);
    std::optional<std::string> read;
    for (const PQconninfoOption* o = options; o && o->keyword; ++o)
        if (std::string_view(o->keyword) == "password" && o->val) read = o->val;
    const bool misread = !options || read != expected;
    PQconninfoFree(options);
    if (!misread) return;
    for (const std::string& value : values_) {
        for (std::size_t p = 0; p < value.size();) {
            const std::size_t end = std::min(value.find_first_of("/@&:?= \t\n\r\f\v", p), value.size());
            if (end > p) pieces_.push_back(value.substr(p, end - p));
            p = end + 1;
        }
    }
}

std::string Secrets::mask(std::string text) const {
    for (const std::string& value : values_)
        for (std::size_t at = text.find(value); at != std::string::npos; at = text.find(value, at + 3))
            text.replace(at, value.size(), "***");
    if (!pieces_.empty()) mask_quoted_pieces(text);
    return text;
}

void Secrets::add(std::string value) {
    if (!value.empty()) values_.push_back(std::move(value));
}

// libpq quotes every value it names in a message: a quoted value that
// holds a piece of a password is hidden whole.
void Secrets::mask_quoted_pieces(std::string& text) const {
    for (std::size_t open = text.find('"'); open != std::string::npos;) {
        const std::size_t close = text.find('"', open + 1);
        if (close == std::string::npos) break;
        const std::string_view quoted = std::string_view(text).substr(open + 1, close - open - 1);
        const bool holds = std::any_of(pieces_.begin(), pieces_.end(),
                                       [&](const std::string& piece) { return quoted.find(piece) != std::string_view::npos; });
        if (holds) text.replace(open + 1, quoted.size(), "***");
        open = text.find('"', (holds ? open + 4 : close) + 1);
    }
}

bool is_server_source(const std::string& source) { return scheme_length(source) > 0 || is_keyword_form(source); }

std::string printable_source(const std::string& source) {
    if (!is_server_source(source)) return source;
    std::string shown = source;
    const std::vector<Span> spans = password_spans(source);
    for (auto span = spans.rbegin(); span != spans.rend(); ++span) shown.replace(span->start, span->length, "***");
    return shown;
}

}  // namespace vta::db
