// SPDX-License-Identifier: Apache-2.0
// The entries of a PDF dictionary, written once and in order: "/Key value",
// with the blank PDF needs between a key and a number and none elsewhere.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vta {

class PdfEntries {
public:
    explicit PdfEntries(std::string& out) : out_(out) {}

    // A name value: name("Type", "Page") is /Type/Page.
    PdfEntries& name(std::string_view key, std::string_view name);
    PdfEntries& number(std::string_view key, long long value);
    // An indirect reference: /Key n 0 R.
    PdfEntries& ref(std::string_view key, std::uint32_t object);
    // An array of indirect references: /Key[a 0 R b 0 R ]; after each one,
    // spill() may write out what the output holds so far.
    template <class Objects, class Spill>
    PdfEntries& refs(std::string_view key, const Objects& objects, Spill spill) {
        key_of(key);
        out_ += '[';
        for (const std::uint32_t object : objects) {
            put_ref(object);
            out_ += ' ';
            spill();
        }
        out_ += ']';
        return *this;
    }
    template <class Objects>
    PdfEntries& refs(std::string_view key, const Objects& objects) {
        return refs(key, objects, [] {});
    }
    // A value already in PDF's syntax: a string, an array, a dictionary.
    PdfEntries& value(std::string_view key, std::string_view written);

private:
    void key_of(std::string_view key);
    void put_ref(std::uint32_t object);

    std::string& out_;
};

// A whole dictionary, << the entries fill writes >>, appended to out.
template <class Fill>
void put_dict(std::string& out, Fill fill) {
    out += "<<";
    PdfEntries entries(out);
    fill(entries);
    out += ">>";
}

}  // namespace vta
