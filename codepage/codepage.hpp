// SPDX-License-Identifier: MIT
// codepage.hpp - Windows-1252, the single-byte code page of the record's text: the wizard's entries
// and the strandel command turn what the user types into its bytes.
#pragma once

#include <optional>

namespace ui::codepage {

// Windows-1252, the single-byte code page the Linux build stores text in.
std::optional<unsigned char> fromUnicode(char32_t c);
char32_t toUnicode(unsigned char byte);

}  // namespace ui::codepage
