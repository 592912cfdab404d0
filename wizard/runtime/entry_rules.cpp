// SPDX-License-Identifier: MIT
// entry_rules.cpp - the entries' input rules.
#include "entry_rules.hpp"

#include <algorithm>
#include <cstring>

namespace ui::entry {

namespace {

bool isAlphanumeric(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// A letter starts a word at the start of the text, or after anything but a letter, a digit, an
// apostrophe ("O'brien") or a character from the upper half of the Latin-1 range, which are
// letters too.
bool startsWord(std::optional<unsigned char> before) {
    if (!before) return true;
    return !isAlphanumeric(*before) && *before != '\'' && *before < 192;
}

}  // namespace

Typed type(Keystroke key, std::optional<unsigned char> before, std::size_t length, std::size_t limit,
           bool capitalise) {
    // Tab, Enter, line feed and Esc belong to the window; no control character is text.
    if (key.byte && (*key.byte < 0x20 || *key.byte == 0x7f)) return {Outcome::Ignore, 0};
    if (!key.byte || length >= limit) return {Outcome::Refuse, 0};
    unsigned char c = *key.byte;
    if (capitalise && !key.shift && c >= 'a' && c <= 'z' && startsWord(before))
        c = static_cast<unsigned char>(c - 'a' + 'A');
    return {Outcome::Insert, static_cast<char>(c)};
}

std::optional<std::string> paste(const std::optional<std::string>& text, std::size_t length,
                                 std::size_t limit) {
    if (!text || length + text->size() > limit) return std::nullopt;
    return text;
}

void store(std::string_view text, const Variable& variable) {
    if (variable.size == 0) return;
    if (variable.type == Variable::Type::Terminated) {
        const std::size_t n = std::min(text.size(), variable.size - 1);
        std::memcpy(variable.data, text.data(), n);
        variable.data[n] = '\0';
    } else {
        const std::size_t n = std::min(text.size(), variable.size);
        std::memcpy(variable.data, text.data(), n);
        std::memset(variable.data + n, ' ', variable.size - n);
    }
}

std::string shown(const Variable& variable, std::size_t picture) {
    std::size_t n = variable.size;
    if (variable.type == Variable::Type::Terminated) {
        const void* nul = std::memchr(variable.data, '\0', variable.size);
        if (nul) n = static_cast<std::size_t>(static_cast<const char*>(nul) - variable.data);
    }
    if (picture != 0) n = std::min(n, picture);
    while (n > 0 && variable.data[n - 1] == ' ') --n;
    return {variable.data, n};
}

}  // namespace ui::entry
