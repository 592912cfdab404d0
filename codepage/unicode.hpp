// SPDX-License-Identifier: MIT
// unicode.hpp - UTF-8 and UTF-16, the encodings text reaches the code page through: the strandel
// command's arguments and values file, the toolkits' strings, Linux file names. One decoder each,
// so that every program reads a byte sequence the same way.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ui::unicode {

// Strict UTF-8: nothing when the text has an overlong form, a surrogate, a code point past
// U+10FFFF, a stray continuation byte or a sequence cut short.
std::optional<std::u32string> fromUtf8(std::string_view text);
// For showing text that need not be UTF-8, such as a file name: each byte that starts no valid
// sequence becomes U+FFFD, and the decoding goes on after it.
std::u32string fromUtf8Lossy(std::string_view text);
void appendUtf8(std::string& out, char32_t c);

// UTF-16 as it comes, one unit at a time (a typed character may come in two messages): a character
// beyond the basic plane comes in two halves and is one character. A half without its partner is
// a character of its own, which no code page has.
class Utf16Decoder {
public:
    // Appends what `unit` completes to `out`.
    void push(char16_t unit, std::u32string& out);
    // Appends a first half still waiting for its partner.
    void finish(std::u32string& out);

private:
    char16_t high_ = 0;
};

std::u32string fromUtf16(std::u16string_view text);
void appendUtf16(std::u16string& out, char32_t c);

}  // namespace ui::unicode
