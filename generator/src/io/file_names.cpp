// SPDX-License-Identifier: MIT
// file_names.cpp - code-page names to UTF-8 and UTF-16.
#include "io/file_names.hpp"

#include "codepage.hpp"
#include "unicode.hpp"

namespace strandel {

std::string diskName(std::string_view codePageName) {
    std::string out;
    // The reserve is only a guess at the UTF-8 size of the name; the string grows past it when a
    // name needs more.
    out.reserve(codePageName.size() + codePageName.size() / 2);
    for (const char b : codePageName)
        ui::unicode::appendUtf8(out, ui::codepage::toUnicode(static_cast<unsigned char>(b)));
    return out;
}

#if defined(_WIN32)
std::wstring wideName(std::string_view codePageName) {
    std::u16string units;
    for (const char b : codePageName)
        ui::unicode::appendUtf16(units, ui::codepage::toUnicode(static_cast<unsigned char>(b)));
    // Each UTF-16 unit is copied into one wchar_t, which is 16 bits on Windows.
    return std::wstring(units.begin(), units.end());
}

std::wstring widenUtf8(std::string_view utf8) {
    std::u16string units;
    // The UTF-8 path is decoded to code points first, and each code point is then appended as its
    // UTF-16 units.
    for (const char32_t c : ui::unicode::fromUtf8Lossy(utf8)) ui::unicode::appendUtf16(units, c);
    return std::wstring(units.begin(), units.end());
}
#endif

}  // namespace strandel
