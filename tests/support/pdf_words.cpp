// SPDX-License-Identifier: Apache-2.0
#include "tests/support/pdf_words.h"

#include <regex>
#include <utility>

#include "tests/support/pages.h"
#include "tests/support/test_env.h"

namespace vta::test {

namespace {

std::string unescaped(std::string s) {
    // "&amp;" stands last so that each entity is undone once: "&amp;lt;" becomes "&lt;" and stays
    // so, where an earlier turn for "&amp;" would leave "<".
    static const std::pair<std::string, std::string> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [from, to] : entities)
        for (auto at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
            s.replace(at, from.size(), to);
    return s;
}

}  // namespace

std::vector<Box> pdf_words(const std::filesystem::path& pdf, int page) {
    const std::string k = std::to_string(page);
    // The same number as first and last page limits the output to that page.
    const std::string html = run_process("pdftotext -f " + k + " -l " + k + " -bbox " + quoted(pdf.string()) + " -").out;
    static const std::regex word(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    std::vector<Box> boxes;
    // Group 5 is the text and groups 1 to 4 are the box, in the order of Box's fields. Output
    // without a matching element gives an empty vector.
    for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it)
        boxes.push_back({unescaped((*it)[5]), std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]),
                         std::stod((*it)[4])});
    return boxes;
}

}  // namespace vta::test
