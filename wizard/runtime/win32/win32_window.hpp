// SPDX-License-Identifier: MIT
// win32_window.hpp - the Win32 backend's window, shared by its parts: the frame and its message
// loop (win32_window.cpp), the entries (win32_entries.cpp), the pictures (win32_pictures.cpp) and
// the fonts and metrics (win32_fonts.cpp). Only the backend includes it.
#pragma once

// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>
// clang-format on

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "runtime/text.hpp"
#include "runtime/window_base.hpp"
#include "unicode.hpp"
#include "win32_runtime.hpp"

namespace ui::win32 {

// --- handles that free themselves

struct GdiDeleter {
    void operator()(void* object) const { DeleteObject(static_cast<HGDIOBJ>(object)); }
};
using OwnedFont = std::unique_ptr<std::remove_pointer_t<HFONT>, GdiDeleter>;
using Bitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, GdiDeleter>;

struct IconDeleter {
    void operator()(HICON icon) const { DestroyIcon(icon); }
};
using Icon = std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter>;

class ScreenDc {
public:
    ScreenDc() : dc_(GetDC(nullptr)) {}
    ~ScreenDc() { ReleaseDC(nullptr, dc_); }
    ScreenDc(const ScreenDc&) = delete;
    ScreenDc& operator=(const ScreenDc&) = delete;
    HDC get() const { return dc_; }

private:
    HDC dc_;
};

// --- text: the system's UTF-16 is the runtime's, in another type

inline std::wstring wideFromBytes(std::string_view bytes) {
    const std::u16string units = text::toUtf16(bytes);
    return {units.begin(), units.end()};
}
inline std::u32string fromWide(std::wstring_view wide) {
    return unicode::fromUtf16(std::u16string(wide.begin(), wide.end()));
}

// --- fonts and metrics (win32_fonts.cpp)

// The screen's pixels per logical inch: 96 at 100 %.
int screenDpi();
// A face at a size in points on this screen.
OwnedFont makeFont(const char* face, int points, int weight);
// The dialog units' base: the window's base font, "System" 8 points, at the screen's DPI.
BaseUnits systemBaseUnits(int dpi);
TextExtent measureText(HFONT font, std::string_view text);
// Whether the control's font draws `c`. A font that cannot tell (no glyph table) is taken at its
// word.
bool fontHas(HWND control, char32_t c);

// --- pictures (win32_pictures.cpp)

std::optional<std::string> resourceBytes(HINSTANCE module, const std::string& name);
std::optional<std::string> fileBytes(const std::string& name);
// The picture's art size in pixels, and a bitmap of it drawn onto the face colour.
struct Decoded {
    PixelSize art;
    Bitmap bitmap;
};
// Decodes a GIF (or any picture OLE knows) and draws it as drawnArt says for a screen of `scale`.
std::optional<Decoded> decodePicture(const std::string& bytes, bool isDouble, double scale);

// --- the window

class Win32Window;
class EntryDropTarget;

// What an entry keeps beside its edit control.
struct EntryData {
    Win32Window* window;
    int feq;
    WNDPROC original = nullptr;
    unicode::Utf16Decoder typing{};   // typed characters come one UTF-16 unit a message
    EntryDropTarget* drop = nullptr;  // takes text dropped on the entry; ours until revoked
};

struct SheetFrame {
    int feq;
    RECT rect;
    bool visible;
};

class Win32Window final : public WindowBase {
public:
    Win32Window(const WindowDefinition& definition, std::span<const Variable> variables, HINSTANCE module,
                const Win32Runtime::Beep& beep);
    ~Win32Window() override { Win32Window::close(); }
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    void beep() override { beep_ ? beep_() : static_cast<void>(MessageBeep(MB_OK)); }
    void close() override;
    void message(std::string_view text) override;
    bool ask(std::string_view text) override;

private:
    void waitForEvents() override;
    void showVisible(int feq, bool visible) override;
    void showEnabled(int feq, bool enabled) override;
    void showDefault(int feq, bool isDefault) override;
    void showPicture(int feq, const PictureSource& source) override;
    void showText(int feq, std::string_view text) override;
    EntryState entryState(int feq) const override;
    void replaceSelection(int feq, std::string_view bytes) override;
    void edit(int feq, Edit what) override;
    bool drawsCharacter(int feq, char32_t c) const override;
    std::u32string clipboardText() const override;
    int focusedControl() const override;
    void moveFocus(int feq) override;

    static void registerClass(HINSTANCE module);
    static LRESULT CALLBACK frameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK entryProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT onFrameMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT onEntryMessage(EntryData& entry, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool textDropped(const EntryData& entry, HWND window, POINTL where, std::u32string_view text);
    friend class EntryDropTarget;
    bool translateKey(const MSG& message);
    HWND build(const Control& c);
    void subclassEntry(HWND control, int feq);
    void addTip(HWND control, std::string_view tip);
    HFONT fontOf(const Control& c) const;
    HWND handle(int feq) const { return handles_[static_cast<std::size_t>(feq - 1)]; }
    bool isOurs(HWND window) const { return window && (window == frame_ || IsChild(frame_, window)); }
    void redrawUnder(HWND control);

    HINSTANCE module_;
    Win32Runtime::Beep beep_;
    int dpi_;
    OwnedFont regular_;
    OwnedFont bold_;
    BaseUnits base_{};
    Icon bigIcon_;
    Icon smallIcon_;
    HWND frame_ = nullptr;
    HWND tips_ = nullptr;
    HWND focusTarget_ = nullptr;  // where the focus goes back to when the window is active again
    std::vector<HWND> handles_;   // by field equate; none for sheets and pages
    std::vector<Bitmap> pictures_;
    std::vector<std::unique_ptr<EntryData>> entries_;
    std::vector<SheetFrame> sheets_;
    bool muted_ = false;  // the program, not the user, is changing an entry's text
};

}  // namespace ui::win32
