// SPDX-License-Identifier: MIT
// win32_entries_test.cpp - the Win32 backend's entries as Windows delivers input to them: UTF-16
// characters as typed, from an input method, and pastes by message. Also what Windows'
// accessibility reads from the controls, and that the bold entry text fits its control. Runs
// under Wine on the test session's display.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runtime/win32/win32_runtime.hpp"
#include "wizard_procedure.hpp"
#include "wizard_window.hpp"

namespace plinthor {
namespace {

struct Opened {
    Title title{};
    MYTPLOPTS record{};
    std::array<ui::Variable, 7> variables = bindVariables(title, record);
    int beeps = 0;
    ui::win32::Win32Runtime runtime{GetModuleHandleA(nullptr), [this] { ++beeps; }};
    std::unique_ptr<ui::Window> window = runtime.open(kWizardWindow, variables);
    HWND frame = FindWindowA("PlinthorWindow", nullptr);

    HWND control(int feq) const { return GetDlgItem(frame, feq); }
    // Shows the entry's page and gives it the focus.
    HWND focusOn(int feq) {
        window->select(Sheet, feq == MytploptsNameLong || feq == MytploptsNameShort ? 2 : 3);
        SetFocus(control(feq));
        return control(feq);
    }
    // The focus leaves the entry, which stores.
    void leave() { SetFocus(control(Close)); }
    std::wstring shown(int feq) const {
        wchar_t text[128] = {};
        GetWindowTextW(control(feq), text, 128);
        return text;
    }
};

void setClipboard(const std::wstring& text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    std::memcpy(GlobalLock(memory), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(memory);
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
}

// One input as Windows delivers it to the focused entry.
struct Input {
    enum Kind { Chars, ImeChars, Paste, CtrlV } kind;
    std::wstring text;
};

struct Case {
    const char* name;
    int entry;
    std::vector<Input> inputs;
    const char* stored;
    int beeps;
};

const char* fieldOf(const MYTPLOPTS& r, int feq) {
    switch (feq) {
        case MytploptsNameLong: return r.NAME_LONG;
        case MytploptsNameShort: return r.NAME_SHORT;
        case MytploptsLanguage: return r.LANGUAGE;
        case MytploptsSourceExt: return r.SOURCE_EXT;
        case MytploptsExternExt: return r.EXTERN_EXT;
        default: return r.DOC_EXT;
    }
}

// The fault seen before: "Ж" and "中" typed were stored as "?" without a beep, the conversion to
// the code page having been made before the entry saw them.
TEST(Win32Entries, EveryWayInMeetsTheSameRules) {
    const Case cases[] = {
        {"typed, capitalised", MytploptsNameLong, {{Input::Chars, L"my file"}}, "My File", 0},
        {"Cyrillic typed", MytploptsNameLong, {{Input::Chars, L"ab\u0416"}}, "Ab", 1},
        {"Chinese typed", MytploptsLanguage, {{Input::Chars, L"\u4e2d"}}, "", 1},
        {"beyond the basic plane: one beep", MytploptsLanguage, {{Input::Chars, L"\U0001F600"}}, "", 1},
        {"code-page letters",
         MytploptsLanguage,
         {{Input::Chars, L"\u00e9t\u00e9 \u20ac"}},
         "\xe9t\xe9 \x80",
         0},
        {"sixth character", MytploptsNameShort, {{Input::Chars, L"abcdef"}}, "abcde", 1},
        {"fifth character", MytploptsExternExt, {{Input::Chars, L"abcde"}}, "abcd", 1},
        {"input method", MytploptsNameShort, {{Input::ImeChars, L"\u00fc\u4e2d"}}, "\xfc", 1},
        {"paste fits", MytploptsNameShort, {{Input::Chars, L"ab"}, {Input::Paste, L"cde"}}, "abcde", 0},
        {"paste too long", MytploptsNameShort, {{Input::Chars, L"ab"}, {Input::Paste, L"cdef"}}, "ab", 1},
        {"paste outside the code page", MytploptsNameShort, {{Input::Paste, L"a\u0416"}}, "", 1},
        {"paste not capitalised", MytploptsNameLong, {{Input::Paste, L"my file"}}, "my file", 0},
        {"Ctrl+V", MytploptsSourceExt, {{Input::CtrlV, L"cbl\r\nx"}}, "cbl", 0},
    };
    for (const Case& c : cases) {
        Opened w;
        ASSERT_NE(w.frame, nullptr);
        const HWND entry = w.focusOn(c.entry);
        for (const Input& in : c.inputs) {
            switch (in.kind) {
                case Input::Chars:
                    for (const wchar_t ch : in.text) SendMessageW(entry, WM_CHAR, ch, 1);
                    break;
                case Input::ImeChars:
                    for (const wchar_t ch : in.text) SendMessageW(entry, WM_IME_CHAR, ch, 1);
                    break;
                case Input::Paste:
                    setClipboard(in.text);
                    SendMessageW(entry, WM_PASTE, 0, 0);
                    break;
                case Input::CtrlV:
                    setClipboard(in.text);
                    SendMessageW(entry, WM_CHAR, 0x16, 1);
                    break;
            }
        }
        w.leave();
        EXPECT_STREQ(fieldOf(w.record, c.entry), c.stored) << c.name;
        EXPECT_EQ(w.beeps, c.beeps) << c.name;
        w.window->close();
    }
}

// Windows' accessibility names an edit control by the static label right before it in z-order,
// and a button by its caption without the mnemonic mark.
TEST(Win32Entries, EachEntryFollowsItsPromptInZOrder) {
    Opened w;
    for (const auto& [entry, prompt] : std::initializer_list<std::pair<int, const char*>>{
             {MytploptsNameLong, "Template Name:"},
             {MytploptsNameShort, "Template Label (Short Name):"},
             {MytploptsLanguage, "Language Name:"},
             {MytploptsSourceExt, "Source Extension:"},
             {MytploptsExternExt, "External File Extension:"},
             {MytploptsDocExt, "Documentation Extension:"}}) {
        const HWND before = GetWindow(w.control(entry), GW_HWNDPREV);
        ASSERT_NE(before, nullptr) << prompt;
        char cls[32] = {}, text[64] = {};
        GetClassNameA(before, cls, sizeof cls);
        GetWindowTextA(before, text, sizeof text);
        EXPECT_STREQ(cls, "Static") << prompt;
        EXPECT_STREQ(text, prompt);
    }
    w.window->close();
}

// The bold text of an entry, descenders included, fits inside the control's client area.
TEST(Win32Entries, BoldEntryTextIsNotClipped) {
    Opened w;
    w.window->select(Sheet, 2);
    const HWND entry = w.control(MytploptsNameLong);
    RECT client{};
    GetClientRect(entry, &client);
    const HDC dc = GetDC(entry);
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(entry, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(entry, dc);
    EXPECT_EQ(metrics.tmWeight, FW_BOLD);
    EXPECT_GE(client.bottom - client.top, metrics.tmHeight);
    w.window->close();
}

}  // namespace
}  // namespace plinthor
