// SPDX-License-Identifier: MIT
// text.hpp - text between the window's code page and the encodings the toolkits and the system
// speak. Both backends convert through these, so that a character is decoded, and one the code
// page lacks is handled, the same way everywhere.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ui::text {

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
// UTF-8 as file names on Linux are; a malformed sequence counts its lead byte as a character.
std::u32string fromUtf8(std::string_view text);

// Code-page bytes as the characters they stand for, in UTF-16.
std::u16string toUtf16(std::string_view bytes);

// Text in the code page, for showing: a character it lacks shows as "?". An entry never holds one,
// since its rules refuse such a character before it gets there; a folder's name can.
std::string toCodePage(std::u32string_view text);

}  // namespace ui::text
