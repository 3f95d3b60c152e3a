#include "host/services.h"

namespace vta {

std::string FNSQLFMT(std::string_view text) {
    // The host's texts end at their zero byte; neither database stores one in a text.
    const std::size_t end = text.find('\0');
    if (end != std::string_view::npos) text = text.substr(0, end);
    std::string literal;
    literal.reserve(text.size() + 2);
    literal += '\'';
    for (char c : text) {
        if (c == '\'') literal += '\'';
        literal += c;
    }
    literal += '\'';
    return literal;
}

}  // namespace vta
