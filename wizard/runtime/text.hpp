// SPDX-License-Identifier: MIT
// text.hpp - text between the window's code page and the UTF-16 the toolkits speak (decoding
// is in unicode.hpp). Both backends convert through these, so that a character the code page
// lacks is handled the same way everywhere.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ui::text {

// Code-page bytes as the characters they stand for, in UTF-16.
std::u16string toUtf16(std::string_view bytes);

// Text in the code page, for showing: a character it lacks shows as "?". An entry never holds one,
// since its rules refuse such a character before it gets there; a folder's name can.
std::string toCodePage(std::u32string_view text);

}  // namespace ui::text
