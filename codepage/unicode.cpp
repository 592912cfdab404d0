// SPDX-License-Identifier: MIT
// unicode.cpp - UTF-8 and UTF-16.
#include "unicode.hpp"

#include <cstddef>

namespace ui::unicode {

namespace {

struct Decoded {
    char32_t c;
    std::size_t length;
};

// The character that starts at `text[i]`, or nothing when no valid sequence starts there.
std::optional<Decoded> decodeAt(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t more = 0;
    char32_t c = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        return Decoded{lead, 1};
    } else if ((lead & 0xE0) == 0xC0) {
        more = 1, c = lead & 0x1Fu, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2, c = lead & 0x0Fu, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        more = 3, c = lead & 0x07u, least = 0x10000;
    } else {
        return std::nullopt;
    }
    if (i + more >= text.size()) return std::nullopt;
    for (std::size_t k = 1; k <= more; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        c = (c << 6) | (next & 0x3Fu);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    return Decoded{c, more + 1};
}

}  // namespace

std::optional<std::u32string> fromUtf8(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const std::optional<Decoded> d = decodeAt(text, i);
        if (!d) return std::nullopt;
        out.push_back(d->c);
        i += d->length;
    }
    return out;
}

std::u32string fromUtf8Lossy(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const std::optional<Decoded> d = decodeAt(text, i);
        out.push_back(d ? d->c : U'\uFFFD');
        i += d ? d->length : 1;
    }
    return out;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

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

void appendUtf16(std::u16string& out, char32_t c) {
    if (c >= 0x10000) {
        out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(c));
    }
}

}  // namespace ui::unicode
