// SPDX-License-Identifier: MIT
// text.cpp - conversions between the code page, UTF-16 and UTF-8.
#include "text.hpp"

#include "codepage.hpp"

namespace ui::text {

void Utf16Decoder::push(char16_t unit, std::u32string& out) {
    const bool isHigh = unit >= 0xD800 && unit <= 0xDBFF;
    const bool isLow = unit >= 0xDC00 && unit <= 0xDFFF;
    if (isLow && high_ != 0) {
        out.push_back(0x10000 + ((static_cast<char32_t>(high_) - 0xD800) << 10) + (unit - 0xDC00u));
        high_ = 0;
        return;
    }
    finish(out);
    if (isHigh)
        high_ = unit;
    else
        out.push_back(unit);
}

void Utf16Decoder::finish(std::u32string& out) {
    if (high_ != 0) out.push_back(high_);
    high_ = 0;
}

std::u32string fromUtf16(std::u16string_view text) {
    std::u32string characters;
    Utf16Decoder decoder;
    for (const char16_t unit : text) decoder.push(unit, characters);
    decoder.finish(characters);
    return characters;
}

std::u32string fromUtf8(std::string_view text) {
    std::u32string characters;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80    ? 1
                                   : lead >= 0xF0 ? 4
                                   : lead >= 0xE0 ? 3
                                   : lead >= 0xC0 ? 2
                                                  : 1;
        char32_t c = length == 1 ? lead : lead & (0x3Fu >> (length - 1));
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
        characters.push_back(c);
        i += length;
    }
    return characters;
}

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
