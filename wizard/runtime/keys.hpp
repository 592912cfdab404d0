// SPDX-License-Identifier: MIT
// keys.hpp - what a key press means to the window, the same on every backend: the window's own keys
// (Enter, Esc, Tab, Alt with a mnemonic, the paste keys), text for the focused entry, or an editing
// key that the native control keeps.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ui {

// A key as a backend reports it. Letters and digits are their upper-case ASCII codes, as both
// Qt's key codes and Windows' virtual keys have them; the named keys lie beyond Unicode.
enum class Key : char32_t {
    None = 0,
    Enter = 0x110000,  // Return and the keypad's Enter
    Escape,
    Tab,  // with Shift (or Qt's Backtab): backwards
    Insert,
};

struct KeyPress {
    char32_t key = 0;            // a letter or digit, or a Key
    std::u32string_view text{};  // the characters the key produces, if the backend knows them here
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

constexpr char32_t keyCode(Key k) {
    return static_cast<char32_t>(k);
}

enum class KeyAction : std::uint8_t {
    Enter,     // presses the focused button, else the default button
    Close,     // as the frame's close button
    Tab,       // next control
    Backtab,   // previous control
    Mnemonic,  // Alt with a letter or digit: presses the button it marks, if any; never text
    Frame,     // Alt with anything else (Alt+Space, Alt+F4): the frame's own, never text
    Paste,     // Ctrl+V or Shift+Insert: the clipboard into the focused entry
    Edit,      // another of an entry's editing keys (kEditingKeys): the window has the entry do it
    Typed,     // characters for the focused control: an entry takes them under its rules
    Editing,   // caret, selection, deletion, copy, undo: the native control's own
};

// The editing keys every entry has, whatever its toolkit offers: Ctrl with a letter. A toolkit
// that sends them on as control characters (Win32: Ctrl+A as 0x01) is read through the same list.
enum class Edit : std::uint8_t { SelectAll, Copy, Paste, Cut, Undo };
struct EditingKey {
    char32_t letter;
    Edit edit;
};
inline constexpr EditingKey kEditingKeys[] = {
    {U'A', Edit::SelectAll}, {U'C', Edit::Copy}, {U'V', Edit::Paste}, {U'X', Edit::Cut}, {U'Z', Edit::Undo},
};

constexpr std::optional<Edit> editingKey(const KeyPress& k) {
    if (k.shift && !k.ctrl && !k.alt && k.key == keyCode(Key::Insert)) return Edit::Paste;
    if (!k.ctrl || k.alt || k.shift) return std::nullopt;
    for (const EditingKey& e : kEditingKeys)
        if (k.key == e.letter) return e.edit;
    return std::nullopt;
}

constexpr std::optional<Edit> editingCharacter(char32_t c) {
    for (const EditingKey& e : kEditingKeys)
        if (c == e.letter - U'@') return e.edit;
    return std::nullopt;
}

constexpr bool isAlphanumeric(char32_t c) {
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9');
}

constexpr KeyAction classify(const KeyPress& k) {
    const bool plainAlt = k.alt && !k.ctrl;  // Ctrl+Alt is AltGr on Windows: it types characters
    if (k.key == keyCode(Key::Escape)) return KeyAction::Close;
    if (plainAlt) return isAlphanumeric(k.key) ? KeyAction::Mnemonic : KeyAction::Frame;
    if (k.key == keyCode(Key::Enter) && !k.ctrl) return KeyAction::Enter;
    if (k.key == keyCode(Key::Tab) && !k.ctrl) return k.shift ? KeyAction::Backtab : KeyAction::Tab;
    if (const std::optional<Edit> edit = editingKey(k))
        return *edit == Edit::Paste ? KeyAction::Paste : KeyAction::Edit;
    if (k.ctrl && !k.alt) return KeyAction::Editing;
    const bool printable = !k.text.empty() && k.text.front() >= 0x20 && k.text.front() != 0x7f;
    return printable ? KeyAction::Typed : KeyAction::Editing;
}

// A button caption's mnemonic letter (after "&"), or 0.
constexpr char32_t mnemonicOf(std::string_view caption) {
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] != '&') return static_cast<unsigned char>(caption[i + 1]);
        ++i;  // "&&" is an ampersand
    }
    return 0;
}

}  // namespace ui
