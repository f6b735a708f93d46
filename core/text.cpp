/*
 * Trims and upper-cases text byte by byte, with no regard to the locale.
 */
#include "text.h"

#include <algorithm>

namespace pendra {

std::string trimmed(std::string_view text)
{
    constexpr std::string_view blanks = " \t\n\r\f\v";
    const auto first = text.find_first_not_of(blanks);
    // Empty text and text of nothing but blanks both end here.
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(blanks);
    return std::string(text.substr(first, last - first + 1));
}

std::string upperCased(std::string_view text)
{
    std::string out(text);
    // Bytes outside a–z stay as they are, including those of multi-byte UTF-8 letters.
    std::transform(out.begin(), out.end(), out.begin(), [](char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; });
    return out;
}

}  // namespace pendra
