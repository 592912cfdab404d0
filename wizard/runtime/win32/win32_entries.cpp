// SPDX-License-Identifier: MIT
// win32_entries.cpp - the Win32 backend's entries. The edit controls are subclassed as Unicode
// windows, so that every character arrives as the user typed it (a character the code page lacks
// is not turned into "?" on the way) and goes through the window's entry rules; pastes by key,
// by the context menu and by message all come here.
#include "runtime/entry_rules.hpp"
#include "win32_window.hpp"

namespace ui::win32 {

namespace {

std::wstring wideText(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    const int n = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return text;
}

std::wstring wideFromBytes(std::string_view bytes) {
    std::wstring wide;
    for (const char b : bytes)
        wide.push_back(static_cast<wchar_t>(codepage::toUnicode(static_cast<unsigned char>(b))));
    return wide;
}

}  // namespace

void Win32Window::subclassEntry(HWND control, int feq) {
    entries_.push_back(std::make_unique<EntryData>(EntryData{this, feq}));
    EntryData& entry = *entries_.back();
    SetWindowLongPtrW(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&entry));
    // A Unicode procedure makes the control a Unicode window: WM_CHAR carries UTF-16.
    entry.original = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Win32Window::entryProc)));
}

LRESULT CALLBACK Win32Window::entryProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* entry = reinterpret_cast<EntryData*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return entry->window->onEntryMessage(*entry, window, message, wParam, lParam);
}

LRESULT Win32Window::onEntryMessage(EntryData& entry, HWND window, UINT message, WPARAM wParam,
                                    LPARAM lParam) {
    switch (message) {
        case WM_SETFOCUS: entryFocusGained(entry.feq); break;
        case WM_CHAR:
        case WM_IME_CHAR: {
            auto c = static_cast<char32_t>(wParam & 0xFFFF);
            // The edit control's own editing keys arrive as control characters: Backspace, and
            // Ctrl with C, X and Z. Ctrl+A selects all; Ctrl+V pastes under the rules.
            if (c == '\b' || c == 0x03 || c == 0x18 || c == 0x1A) break;
            if (c == 0x01) {
                SendMessageW(window, EM_SETSEL, 0, -1);
                return 0;
            }
            if (c == 0x16) {
                textPasted(entry.feq, clipboardText());
                return 0;
            }
            // A character beyond the basic plane comes in two halves: it is one input.
            if (c >= 0xD800 && c <= 0xDBFF) {
                entry.highSurrogate = static_cast<wchar_t>(c);
                return 0;
            }
            if (c >= 0xDC00 && c <= 0xDFFF && entry.highSurrogate != 0)
                c = 0x10000 + ((static_cast<char32_t>(entry.highSurrogate) - 0xD800) << 10) + (c - 0xDC00);
            entry.highSurrogate = 0;
            const char32_t typed[] = {c};
            charactersTyped(entry.feq, std::u32string_view(typed, 1), GetKeyState(VK_SHIFT) < 0);
            return 0;
        }
        case WM_UNICHAR: {
            if (wParam == UNICODE_NOCHAR) return TRUE;  // yes, this window takes UTF-32 characters
            const char32_t typed[] = {static_cast<char32_t>(wParam)};
            if (typed[0] >= 0x20)
                charactersTyped(entry.feq, std::u32string_view(typed, 1), GetKeyState(VK_SHIFT) < 0);
            return 0;
        }
        case WM_PASTE: textPasted(entry.feq, clipboardText()); return 0;
        default: break;
    }
    return CallWindowProcW(entry.original, window, message, wParam, lParam);
}

WindowBase::EntryState Win32Window::entryState(int feq) const {
    const HWND control = handle(feq);
    if (!control) return {};
    EntryState e;
    for (const wchar_t c : wideText(control))
        e.text.push_back(static_cast<char>(codepage::fromUnicode(c).value_or('?')));
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(control, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    e.start = start;
    e.end = end;
    return e;
}

void Win32Window::replaceSelection(int feq, std::string_view bytes) {
    if (const HWND control = handle(feq)) {
        const std::wstring wide = wideFromBytes(bytes);
        SendMessageW(control, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(wide.c_str()));
    }
}

bool Win32Window::drawsCharacter(int feq, char32_t c) const {
    const HWND control = handle(feq);
    return control && fontHas(control, c);
}

// The clipboard's text as Unicode: Windows offers every text so, and from it a character the code
// page lacks shows as itself.
std::u32string Win32Window::clipboardText() const {
    std::u32string text;
    if (!OpenClipboard(frame_)) return text;
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
            for (const wchar_t* p = wide; *p != 0; ++p) {
                char32_t c = static_cast<char16_t>(*p);
                if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
                    c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(p[1]) - 0xDC00u);
                    ++p;
                }
                text.push_back(c);
            }
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

}  // namespace ui::win32
