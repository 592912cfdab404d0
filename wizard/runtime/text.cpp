// SPDX-License-Identifier: MIT
// text.cpp - conversions between the code page and UTF-16.
#include "text.hpp"

#include "codepage.hpp"

namespace ui::text {

std::u16string toUtf16(std::string_view bytes) {
    std::u16string units;
    units.reserve(bytes.size());
    for (const char b : bytes)
        units.push_back(static_cast<char16_t>(codepage::toUnicode(static_cast<unsigned char>(b))));
    return units;
}

std::string toCodePage(std::u32string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (const char32_t c : text) bytes.push_back(static_cast<char>(codepage::fromUnicode(c).value_or('?')));
    return bytes;
}

}  // namespace ui::text
