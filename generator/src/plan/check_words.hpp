// SPDX-License-Identifier: MIT
// check_words.hpp - the bytes of an @word@ that the check weighs as a placeholder its author may
// have meant. Not part of the language (the scanner copies such a word as text): the check's
// judgement, which the editors' highlighting repeats so that an editor marks what the check
// reports. Kept here, apart from the check, so that the build tool writing the editors' files
// takes it without the generator.
#pragma once

namespace strandel {

constexpr bool isCheckWordByte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace strandel
