// SPDX-License-Identifier: MIT
// win32_runtime.cpp - windows built from a definition out of native Win32 controls. The window
// procedure translates messages into the shared window state's user actions and shows what that
// state asks for; what a key or a button means is decided there, not here.
#include "win32_runtime.hpp"

// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>
#include <olectl.h>
// clang-format on

#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "runtime/dialog_units.hpp"
#include "runtime/entry_rules.hpp"
#include "runtime/window_base.hpp"

namespace ui::win32 {

namespace {

constexpr const char* kWindowClass = "PlinthorWindow";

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

template <class T>
class ComRef {
public:
    ComRef() = default;
    ~ComRef() {
        if (p_) p_->Release();
    }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    T** out() { return &p_; }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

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

// --- fonts and text

OwnedFont makeFont(const char* face, int points, int weight) {
    const ScreenDc screen;
    const int height = -MulDiv(points, GetDeviceCaps(screen.get(), LOGPIXELSY), 72);
    return OwnedFont(CreateFontA(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                 OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                 DEFAULT_PITCH | FF_DONTCARE, face));
}

// The window's base font: "System" at 8 points. Windows has System in one size only, its stock
// object; asking for 8 points gets that size there, while Wine's scalable stand-in would shrink.
HFONT systemFont() {
    return static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

struct TextSize {
    int width;
    int height;  // the font's full cell height
};

TextSize measureText(HFONT font, std::string_view text) {
    const ScreenDc screen;
    const HGDIOBJ old = SelectObject(screen.get(), font);
    SIZE size{};
    GetTextExtentPoint32A(screen.get(), text.data(), static_cast<int>(text.size()), &size);
    TEXTMETRICA metrics{};
    GetTextMetricsA(screen.get(), &metrics);
    SelectObject(screen.get(), old);
    return {size.cx, metrics.tmHeight};
}

std::string windowText(HWND window) {
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    const int n = GetWindowTextA(window, text.data(), static_cast<int>(text.size()));
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return text;
}

// Whether the control's font draws the code-page character `c`. A font that cannot tell (no glyph
// table) is taken at its word.
bool fontHas(HWND control, unsigned char c) {
    const HDC dc = GetDC(control);
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)));
    const char text = static_cast<char>(c);
    WORD glyph = 0;
    const DWORD got = GetGlyphIndicesA(dc, &text, 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return got == GDI_ERROR || glyph != 0xFFFF;
}

// The clipboard's text in the system code page; none when some character of it has no byte there.
struct ClipboardText {
    bool present = false;
    std::optional<std::string> bytes;
};

ClipboardText readClipboard(HWND owner) {
    ClipboardText result;
    if (!OpenClipboard(owner)) return result;
    // Windows offers every text as Unicode too; from it, a character the code page lacks shows.
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
            result.present = true;
            BOOL lossy = FALSE;
            const int n =
                WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, -1, nullptr, 0, nullptr, &lossy);
            if (n > 0 && !lossy) {
                std::string bytes(static_cast<std::size_t>(n), '\0');
                WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, -1, bytes.data(), n, nullptr,
                                    nullptr);
                bytes.resize(static_cast<std::size_t>(n) - 1);
                result.bytes = std::move(bytes);
            }
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return result;
}

// --- pictures

std::optional<std::string> resourceBytes(HINSTANCE module, const std::string& name) {
    const HRSRC found = FindResourceA(module, name.c_str(), RT_RCDATA);
    if (!found) return std::nullopt;
    const HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) return std::nullopt;
    return std::string(static_cast<const char*>(data), SizeofResource(module, found));
}

std::optional<std::string> fileBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Decodes a GIF (or any picture OLE knows) with OleLoadPicture, which Windows and Wine both
// provide, and draws it once onto the face colour at its own pixel size.
Bitmap decodePicture(const std::string& bytes) {
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!memory) return nullptr;
    std::memcpy(GlobalLock(memory), bytes.data(), bytes.size());
    GlobalUnlock(memory);
    ComRef<IStream> stream;
    if (FAILED(CreateStreamOnHGlobal(memory, TRUE, stream.out()))) {
        GlobalFree(memory);
        return nullptr;
    }
    ComRef<IPicture> picture;
    if (FAILED(OleLoadPicture(stream.get(), static_cast<LONG>(bytes.size()), FALSE, IID_IPicture,
                              reinterpret_cast<void**>(picture.out()))))
        return nullptr;

    OLE_XSIZE_HIMETRIC hmWidth = 0;
    OLE_YSIZE_HIMETRIC hmHeight = 0;
    picture->get_Width(&hmWidth);
    picture->get_Height(&hmHeight);
    const ScreenDc screen;
    SIZE size{MulDiv(hmWidth, GetDeviceCaps(screen.get(), LOGPIXELSX), 2540),
              MulDiv(hmHeight, GetDeviceCaps(screen.get(), LOGPIXELSY), 2540)};
    // A bitmap picture knows its pixels exactly; the metric size is rounded.
    SHORT type = PICTYPE_UNINITIALIZED;
    OLE_HANDLE handle = 0;
    if (SUCCEEDED(picture->get_Type(&type)) && type == PICTYPE_BITMAP &&
        SUCCEEDED(picture->get_Handle(&handle))) {
        BITMAP info{};
        if (GetObjectA(reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(handle)), sizeof info, &info) != 0)
            size = {info.bmWidth, info.bmHeight};
    }
    if (size.cx <= 0 || size.cy <= 0) return nullptr;

    Bitmap bitmap(CreateCompatibleBitmap(screen.get(), size.cx, size.cy));
    const HDC dc = CreateCompatibleDC(screen.get());
    const HGDIOBJ old = SelectObject(dc, bitmap.get());
    const RECT all{0, 0, size.cx, size.cy};
    FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
    // Metric coordinates run upwards: start at the bottom and go up by the height.
    picture->Render(dc, 0, 0, size.cx, size.cy, 0, hmHeight, hmWidth, -hmHeight, nullptr);
    SelectObject(dc, old);
    DeleteDC(dc);
    return bitmap;
}

// --- the window

class Win32Window;

// What an entry keeps beside its edit control.
struct EntryData {
    Win32Window* window;
    int feq;
    bool capitalise;
    WNDPROC original = nullptr;
    std::size_t limit = 0;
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

private:
    void waitForEvents() override;
    void showVisible(int feq, bool visible) override;
    void showEnabled(int feq, bool enabled) override;
    void showDefault(int feq, bool isDefault) override;
    void showPicture(int feq, const PictureSource& source) override;
    void showText(int feq, std::string_view text) override;
    std::string entryText(int feq) const override;
    int focusedControl() const override;
    void moveFocus(int feq) override;

    static void registerClass(HINSTANCE module);
    static LRESULT CALLBACK frameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK entryProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT onFrameMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT onEntryMessage(EntryData& entry, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool translateKey(const MSG& message);
    void paste(EntryData& entry, HWND window);
    HWND build(const Control& c);
    void addTip(HWND control, std::string_view tip);
    HFONT fontOf(const Control& c) const;
    HWND handle(int feq) const { return handles_[static_cast<std::size_t>(feq - 1)]; }
    bool isOurs(HWND window) const { return window && (window == frame_ || IsChild(frame_, window)); }
    void redrawUnder(HWND control);

    HINSTANCE module_;
    Win32Runtime::Beep beep_;
    HFONT baseFont_;  // measured for the dialog units only; a stock object, never deleted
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

void Win32Window::registerClass(HINSTANCE module) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &Win32Window::frameProc;
    wc.hInstance = module;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));  // the 3-D face
    wc.lpszClassName = kWindowClass;
    RegisterClassExA(&wc);  // fails harmlessly when a window before this one registered it
}

Win32Window::Win32Window(const WindowDefinition& definition, std::span<const Variable> variables,
                         HINSTANCE module, const Win32Runtime::Beep& beep)
    : WindowBase(definition, variables),
      module_(module),
      beep_(beep),
      baseFont_(systemFont()),
      regular_(makeFont("Tahoma", 8, FW_NORMAL)),
      bold_(makeFont("Tahoma", 8, FW_BOLD)),
      handles_(definition.controls.size(), nullptr),
      pictures_(definition.controls.size()) {
    const TextSize alphabet = measureText(baseFont_, kAlphabet);
    base_ = baseUnits(alphabet.width, alphabet.height);
    registerClass(module);

    // A fixed frame: caption, system menu with the icon, minimise and close; no maximise, no sizing.
    constexpr DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT outer{0, 0, toPixelsX(definition.width, base_), toPixelsY(definition.height, base_)};
    AdjustWindowRectEx(&outer, style, FALSE, 0);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    const Point at =
        centred({work.left, work.top, work.right - work.left, work.bottom - work.top}, width, height);
    const std::string title(definition.title);
    frame_ = CreateWindowExA(0, kWindowClass, title.c_str(), style, at.x, at.y, width, height, nullptr,
                             nullptr, module, this);
    if (!frame_) return;

    const std::string icon(definition.icon);
    bigIcon_.reset(static_cast<HICON>(LoadImageA(
        module, icon.c_str(), IMAGE_ICON, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0)));
    smallIcon_.reset(static_cast<HICON>(LoadImageA(
        module, icon.c_str(), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0)));
    SendMessageA(frame_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_.get()));
    SendMessageA(frame_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.get()));

    tips_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, frame_, nullptr,
                            module, nullptr);
    muted_ = true;
    for (const Control& c : definition.controls) handles_[static_cast<std::size_t>(c.feq - 1)] = build(c);
    muted_ = false;

    start();
    ShowWindow(frame_, SW_SHOW);
    UpdateWindow(frame_);
    SetForegroundWindow(frame_);
}

HFONT Win32Window::fontOf(const Control& c) const {
    // A control that declares no font takes its page's, which takes its sheet's.
    for (const Control* at = &c;; at = &definition().control(at->parent)) {
        if (at->font == Font::Bold) return bold_.get();
        if (at->font == Font::Regular || at->parent == 0) return regular_.get();
    }
}

HWND Win32Window::build(const Control& c) {
    const std::string text(c.text);
    const char* windowClass = "STATIC";
    DWORD style = WS_CHILD;
    DWORD exStyle = 0;
    switch (c.kind) {
        case Kind::Page: return nullptr;
        case Kind::Sheet: {
            // Drawn by the window itself: a raised frame round the page area, no tab strip.
            const PixelRect r = toPixels(c.x, c.y, c.width, c.height, base_);
            sheets_.push_back({c.feq, {r.x, r.y, r.right(), r.bottom()}, false});
            return nullptr;
        }
        case Kind::String:
        case Kind::Prompt: style |= SS_LEFT | SS_NOPREFIX; break;
        case Kind::Image: style |= SS_BITMAP; break;
        case Kind::Panel:
            style |= c.height <= 2 ? SS_ETCHEDHORZ : SS_ETCHEDFRAME;
            break;  // sunken, then raised
        case Kind::Entry:
            windowClass = "EDIT";
            style |= ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP;
            exStyle = WS_EX_CLIENTEDGE;
            break;
        case Kind::Button:
            windowClass = "BUTTON";
            style |= BS_PUSHBUTTON | WS_TABSTOP;
            break;
    }
    const HFONT font = fontOf(c);
    PixelRect r = toPixels(c.x, c.y, c.width == kFit ? 0 : c.width, c.height == kFit ? 0 : c.height, base_);
    if (c.kind != Kind::Image && (c.width == kFit || c.height == kFit)) {
        const TextSize fit = measureText(font, text);
        if (c.width == kFit) r.width = fit.width;
        if (c.height == kFit) r.height = fit.height;
    }
    if (c.kind == Kind::String && (c.attributes & kIndent) != 0) {
        const int indent = toPixelsX(4, base_);
        r.x += indent;
        r.width -= indent;
    }
    const HWND control = CreateWindowExA(
        exStyle, windowClass, c.kind == Kind::Image ? nullptr : text.c_str(), style, r.x, r.y, r.width,
        r.height, frame_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.feq)), module_, nullptr);
    if (!control) return nullptr;
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (c.kind == Kind::Entry) {
        if ((c.attributes & kIndent) != 0)
            SendMessageA(control, EM_SETMARGINS, EC_LEFTMARGIN, MAKELPARAM(toPixelsX(1, base_), 0));
        entries_.push_back(
            std::make_unique<EntryData>(EntryData{this, c.feq, (c.attributes & kCapitalise) != 0}));
        EntryData& entry = *entries_.back();
        SetWindowLongPtrA(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&entry));
        entry.original = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Win32Window::entryProc)));
        if (!c.tip.empty()) addTip(control, c.tip);
    }
    return control;
}

void Win32Window::addTip(HWND control, std::string_view tip) {
    if (!tips_) return;
    std::string text(tip);  // the tip control keeps its own copy
    TTTOOLINFOA info{};
    // The size every version of the common controls accepts, with or without a manifest.
    info.cbSize = TTTOOLINFOA_V2_SIZE;
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = frame_;
    info.uId = reinterpret_cast<UINT_PTR>(control);
    info.lpszText = text.data();
    SendMessageA(tips_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
}

// --- messages

void Win32Window::waitForEvents() {
    MSG message;
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    if (got <= 0) {
        // Nothing more will come to this thread: end as the frame's close button would.
        closeRequested();
        return;
    }
    if (translateKey(message)) return;
    TranslateMessage(&message);
    DispatchMessageA(&message);
}

// Keys the window handles itself, whichever control has the focus. Taken before they are
// translated, so that no control ever sees Enter, Esc or Tab as a character.
bool Win32Window::translateKey(const MSG& message) {
    if (!isOurs(message.hwnd)) return false;
    if (message.message == WM_KEYDOWN) {
        switch (message.wParam) {
            case VK_RETURN: enterPressed(); return true;
            case VK_ESCAPE: closeRequested(); return true;
            case VK_TAB: tabPressed(GetKeyState(VK_SHIFT) < 0); return true;
            default: return false;
        }
    }
    if (message.message == WM_SYSCHAR) {
        // Alt with a letter or digit is a mnemonic; Alt+Space and the rest stay the frame's.
        const auto c = static_cast<unsigned char>(message.wParam);
        const bool alphanumeric = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!alphanumeric) return false;
        mnemonicPressed(static_cast<char>(c));
        return true;
    }
    return false;
}

LRESULT CALLBACK Win32Window::frameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (message == WM_NCDESTROY) SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    return self ? self->onFrameMessage(window, message, wParam, lParam)
                : DefWindowProcA(window, message, wParam, lParam);
}

LRESULT Win32Window::onFrameMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // While the window is being built or torn down, its controls' messages are not the user's.
    if (!frame_) return DefWindowProcA(window, message, wParam, lParam);
    const int count = static_cast<int>(handles_.size());
    switch (message) {
        case WM_COMMAND: {
            const int feq = LOWORD(wParam);
            if (feq < 1 || feq > count || reinterpret_cast<HWND>(lParam) != handle(feq)) break;
            const Kind kind = definition().control(feq).kind;
            const WORD code = HIWORD(wParam);
            if (kind == Kind::Button && code == BN_CLICKED) buttonPressed(feq);
            if (kind == Kind::Entry && code == EN_CHANGE && !muted_) entryEdited(feq);
            if (kind == Kind::Entry && code == EN_KILLFOCUS) entryFocusLost(feq);
            return 0;
        }
        case WM_CTLCOLORSTATIC: {
            const int feq = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
            if (feq < 1 || feq > count || (definition().control(feq).attributes & kTransparent) == 0) break;
            const auto dc = reinterpret_cast<HDC>(wParam);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
        }
        case WM_PAINT: {
            PAINTSTRUCT paint;
            const HDC dc = BeginPaint(window, &paint);
            for (SheetFrame& sheet : sheets_)
                if (sheet.visible) DrawEdge(dc, &sheet.rect, EDGE_RAISED, BF_RECT);
            EndPaint(window, &paint);
            return 0;
        }
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                const HWND focus = GetFocus();
                if (focus && IsChild(window, focus)) focusTarget_ = focus;
            }
            break;
        case WM_SETFOCUS:
            // The window itself takes no keys: the focus goes on to the control that had it.
            if (focusTarget_ && IsWindowVisible(focusTarget_) && IsWindowEnabled(focusTarget_)) {
                SetFocus(focusTarget_);
                return 0;
            }
            break;
        case WM_CLOSE:
            // The frame's close button, Alt+F4 and the system menu ask; the program decides.
            closeRequested();
            return 0;
        default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK Win32Window::entryProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* entry = reinterpret_cast<EntryData*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    return entry->window->onEntryMessage(*entry, window, message, wParam, lParam);
}

LRESULT Win32Window::onEntryMessage(EntryData& entry, HWND window, UINT message, WPARAM wParam,
                                    LPARAM lParam) {
    switch (message) {
        case WM_SETFOCUS:
            entry.limit = entryLimit(entry.feq, static_cast<std::size_t>(GetWindowTextLengthA(window)));
            // The control's own limit stands behind ours for whatever else might insert text.
            SendMessageA(window, EM_SETLIMITTEXT, entry.limit, 0);
            break;
        case WM_CHAR: {
            const auto c = static_cast<unsigned char>(wParam);
            // The edit control's own editing keys arrive as control characters: Backspace, and
            // Ctrl with C, V, X and Z. They stay the control's; Ctrl+A selects all.
            if (c == '\b' || c == 0x03 || c == 0x16 || c == 0x18 || c == 0x1A) break;
            if (c == 0x01) {
                SendMessageA(window, EM_SETSEL, 0, -1);
                return 0;
            }
            std::optional<unsigned char> byte = c;
            if (c >= 0x20 && !fontHas(window, c)) byte.reset();
            DWORD start = 0;
            DWORD end = 0;
            SendMessageA(window, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
            const std::string text = windowText(window);
            std::optional<unsigned char> before;
            if (start > 0 && start <= text.size()) before = static_cast<unsigned char>(text[start - 1]);
            const entry::Typed typed =
                entry::type({byte, GetKeyState(VK_SHIFT) < 0}, before, text.size() - (end - start),
                            entry.limit, entry.capitalise);
            switch (typed.outcome) {
                case entry::Outcome::Insert:
                    return CallWindowProcA(entry.original, window, message,
                                           static_cast<unsigned char>(typed.byte), lParam);
                case entry::Outcome::Refuse: beep(); return 0;
                case entry::Outcome::Ignore: return 0;
            }
            return 0;
        }
        case WM_PASTE: paste(entry, window); return 0;
        default: break;
    }
    return CallWindowProcA(entry.original, window, message, wParam, lParam);
}

void Win32Window::paste(EntryData& entry, HWND window) {
    ClipboardText clip = readClipboard(window);
    if (!clip.present) return;
    if (clip.bytes) {
        const std::string_view line =
            std::string_view(*clip.bytes).substr(0, clip.bytes->find_first_of("\r\n"));
        for (const char c : line)
            if (!fontHas(window, static_cast<unsigned char>(c))) clip.bytes.reset();
    }
    DWORD start = 0;
    DWORD end = 0;
    SendMessageA(window, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const std::size_t length = static_cast<std::size_t>(GetWindowTextLengthA(window)) - (end - start);
    const std::optional<std::string> accepted = entry::paste(clip.bytes, length, entry.limit);
    if (!accepted) return beep();
    SendMessageA(window, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(accepted->c_str()));
}

// --- what the shared state asks for

void Win32Window::showVisible(int feq, bool visible) {
    if (const HWND control = handle(feq)) {
        ShowWindow(control, visible ? SW_SHOWNA : SW_HIDE);
        return;
    }
    for (SheetFrame& sheet : sheets_) {
        if (sheet.feq != feq || sheet.visible == visible) continue;
        sheet.visible = visible;
        InvalidateRect(frame_, &sheet.rect, TRUE);
    }
}

void Win32Window::showEnabled(int feq, bool enabled) {
    if (const HWND control = handle(feq)) EnableWindow(control, enabled);
}

void Win32Window::showDefault(int feq, bool isDefault) {
    if (const HWND control = handle(feq))
        SendMessageA(control, BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void Win32Window::showPicture(int feq, const PictureSource& source) {
    const HWND control = handle(feq);
    if (!control) return;
    Bitmap picture;
    if (const std::optional<std::string> bytes = resourceBytes(module_, source.resource))
        picture = decodePicture(*bytes);
    if (!picture) {
        if (const std::optional<std::string> bytes = fileBytes(source.file)) picture = decodePicture(*bytes);
    }
    SendMessageA(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture.get()));
    BITMAP info{};
    if (picture) GetObjectA(picture.get(), sizeof info, &info);
    // The control no longer shows the old picture; only now may it go.
    pictures_[static_cast<std::size_t>(feq - 1)] = std::move(picture);

    const Control& c = definition().control(feq);
    if (c.width != kFit && c.height != kFit) return;
    RECT r{};
    GetWindowRect(control, &r);
    SetWindowPos(control, nullptr, 0, 0, c.width == kFit ? info.bmWidth : r.right - r.left,
                 c.height == kFit ? info.bmHeight : r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A transparent control draws only its text; what lay under the old text is the window's to paint.
void Win32Window::redrawUnder(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, frame_, reinterpret_cast<POINT*>(&r), 2);
    RedrawWindow(frame_, &r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void Win32Window::showText(int feq, std::string_view text) {
    const HWND control = handle(feq);
    if (!control) return;
    const std::string bytes(text);
    muted_ = true;  // a refresh is not an edit
    SetWindowTextA(control, bytes.c_str());
    muted_ = false;
    if ((definition().control(feq).attributes & kTransparent) != 0) redrawUnder(control);
}

std::string Win32Window::entryText(int feq) const {
    const HWND control = handle(feq);
    return control ? windowText(control) : std::string();
}

int Win32Window::focusedControl() const {
    const HWND focus = GetFocus();
    for (std::size_t i = 0; focus && i < handles_.size(); ++i)
        if (handles_[i] == focus) return static_cast<int>(i) + 1;
    return 0;
}

void Win32Window::moveFocus(int feq) {
    const HWND control = handle(feq);
    if (!control) return;
    focusTarget_ = control;
    SetFocus(control);
    // As when tabbing into a field: its whole text is selected, ready to be typed over.
    if (definition().control(feq).kind == Kind::Entry) SendMessageA(control, EM_SETSEL, 0, -1);
}

void Win32Window::close() {
    if (!frame_) return;
    const HWND frame = frame_;
    frame_ = nullptr;
    handles_.assign(handles_.size(), nullptr);
    focusTarget_ = nullptr;
    DestroyWindow(frame);  // its controls and its tips go with it
    tips_ = nullptr;
}

}  // namespace

Win32Runtime::Win32Runtime(HINSTANCE module, Beep beep) : module_(module), beep_(std::move(beep)) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    // The picture decoder is an OLE object and wants COM on this thread.
    comStarted_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

Win32Runtime::~Win32Runtime() {
    if (comStarted_) CoUninitialize();
}

std::unique_ptr<Window> Win32Runtime::open(const WindowDefinition& definition,
                                           std::span<const Variable> variables) {
    return std::make_unique<Win32Window>(definition, variables, module_, beep_);
}

}  // namespace ui::win32
