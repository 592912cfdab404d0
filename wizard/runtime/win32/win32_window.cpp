// SPDX-License-Identifier: MIT
// win32_window.cpp - the Win32 backend's frame and message loop: builds the native controls from
// a definition where the shared layout puts them, forwards messages to the shared window state,
// and shows what that state asks for. What a key or a button means is decided there, not here.
#include <ole2.h>
#include <shobjidl.h>

#include "runtime/entry_rules.hpp"
#include "win32_window.hpp"

namespace ui::win32 {

namespace {

constexpr const char* kWindowClass = "PlinthorWindow";

}  // namespace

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
      dpi_(screenDpi()),
      regular_(makeFont(kTextFace.name, kTextFace.points, FW_NORMAL)),
      bold_(makeFont(kTextFace.name, kTextFace.points, FW_BOLD)),
      handles_(definition.controls.size(), nullptr),
      pictures_(definition.controls.size()) {
    base_ = systemBaseUnits(dpi_);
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
    return resolvedFont(definition(), c) == Font::Bold ? bold_.get() : regular_.get();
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
            style |= static_cast<DWORD>(panelShape(c) == PanelShape::Line ? SS_ETCHEDHORZ : SS_ETCHEDFRAME);
            break;  // sunken, then raised
        case Kind::Entry:
            windowClass = "EDIT";
            style |= ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP;
            // A one-pixel sunken edge: the two-pixel client edge would leave the bold text's
            // descenders outside an entry 8 units high.
            exStyle = WS_EX_STATICEDGE;
            break;
        case Kind::Button:
            windowClass = "BUTTON";
            style |= BS_PUSHBUTTON | WS_TABSTOP;
            break;
    }
    const HFONT font = fontOf(c);
    const Placement place = placement(c, base_, measureText(font, text));
    PixelRect r = place.box;
    if (c.kind != Kind::Entry) {
        // A static control cannot indent its text: the control moves instead.
        r.x += place.textIndent;
        r.width -= place.textIndent;
    }
    const HWND control = CreateWindowExA(
        exStyle, windowClass, c.kind == Kind::Image ? nullptr : text.c_str(), style, r.x, r.y, r.width,
        r.height, frame_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.feq)), module_, nullptr);
    if (!control) return nullptr;
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (c.kind == Kind::Entry) {
        SendMessageA(control, EM_SETMARGINS, EC_LEFTMARGIN, MAKELPARAM(place.textIndent, 0));
        subclassEntry(control, c.feq);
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
    // Unicode messages: a typed character reaches the entries as itself.
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got <= 0) {
        // Nothing more will come to this thread: end as the frame's close button would.
        closeRequested();
        return;
    }
    if (translateKey(message)) return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

// Every key goes through the window's key map before it is translated, so that no control ever
// sees Enter, Esc or Tab as a character. Characters come later, as WM_CHAR, to the entries; Alt
// with a character comes as WM_SYSCHAR, which the frame keeps unless it is a mnemonic.
bool Win32Window::translateKey(const MSG& message) {
    if (!isOurs(message.hwnd)) return false;
    KeyPress k;
    if (message.message == WM_KEYDOWN) {
        switch (message.wParam) {
            case VK_RETURN: k.key = keyCode(Key::Enter); break;
            case VK_ESCAPE: k.key = keyCode(Key::Escape); break;
            case VK_TAB: k.key = keyCode(Key::Tab); break;
            case VK_INSERT: k.key = keyCode(Key::Insert); break;
            default:
                if ((message.wParam >= 'A' && message.wParam <= 'Z') ||
                    (message.wParam >= '0' && message.wParam <= '9'))
                    k.key = static_cast<char32_t>(message.wParam);
        }
        k.ctrl = GetKeyState(VK_CONTROL) < 0;
        k.alt = GetKeyState(VK_MENU) < 0;
    } else if (message.message == WM_SYSCHAR) {
        const auto c = static_cast<char32_t>(message.wParam);
        k.key = c >= U'a' && c <= U'z' ? c - U'a' + U'A' : c;
        k.alt = true;
    } else {
        return false;
    }
    k.shift = GetKeyState(VK_SHIFT) < 0;
    switch (keyPressed(k)) {
        case KeyAction::Enter:
        case KeyAction::Close:
        case KeyAction::Tab:
        case KeyAction::Backtab:
        case KeyAction::Mnemonic:
        case KeyAction::Paste:
        case KeyAction::Edit: return true;
        default: return false;
    }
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
    // The art is drawn at the screen's scale; from the double-size art wherever that is larger
    // than the art itself.
    const double scale = dpi_ / 96.0;
    const auto load = [&](const std::string& name, bool isFile) -> std::optional<Decoded> {
        const std::optional<std::string> bytes = isFile ? fileBytes(name) : resourceBytes(module_, name);
        if (!bytes) return std::nullopt;
        return decodePicture(*bytes, !isFile && name == source.resource2x, scale);
    };
    std::optional<Decoded> picture = lookUpPicture(source, scale > 1.0, load);
    const HBITMAP bitmap = picture ? picture->bitmap.get() : nullptr;
    SendMessageA(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
    const PixelSize size =
        pictureSize(definition().control(feq), base_, picture ? picture->art : PixelSize{0, 0}, scale);
    // The control no longer shows the old picture; only now may it go.
    pictures_[static_cast<std::size_t>(feq - 1)] = picture ? std::move(picture->bitmap) : Bitmap();
    SetWindowPos(control, nullptr, 0, 0, size.width, size.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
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
    const std::wstring wide = wideFromBytes(text);
    muted_ = true;  // a refresh is not an edit
    SetWindowTextW(control, wide.c_str());
    muted_ = false;
    if ((definition().control(feq).attributes & kTransparent) != 0) redrawUnder(control);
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

namespace {

// UTF-8 lines for a box, which breaks lines at CR LF.
std::wstring boxLines(std::string_view utf8) {
    std::u16string lines;
    for (const char32_t c : unicode::fromUtf8Lossy(utf8)) {
        if (c == U'\n') lines.push_back(u'\r');
        unicode::appendUtf16(lines, c);
    }
    return {lines.begin(), lines.end()};
}

}  // namespace

void Win32Window::message(std::string_view text) {
    MessageBoxW(frame_, boxLines(text).c_str(), wideFromBytes(definition().title).c_str(),
                MB_OK | MB_ICONWARNING);
}

// A Yes/No box has no Cancel: Esc and the close button do nothing, and only Yes returns IDYES.
bool Win32Window::ask(std::string_view text) {
    return MessageBoxW(frame_, boxLines(text).c_str(), wideFromBytes(definition().title).c_str(),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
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

Win32Runtime::Win32Runtime(HINSTANCE module, Beep beep) : module_(module), beep_(std::move(beep)) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    // The picture decoder is an OLE object and wants COM on this thread; the entries take dropped
    // text through OLE's drag and drop, which wants OLE itself.
    comStarted_ = SUCCEEDED(OleInitialize(nullptr));
}

Win32Runtime::~Win32Runtime() {
    if (comStarted_) OleUninitialize();
}

std::unique_ptr<Window> Win32Runtime::open(const WindowDefinition& definition,
                                           std::span<const Variable> variables) {
    return std::make_unique<Win32Window>(definition, variables, module_, beep_);
}

// The shell's own folder chooser, as Explorer's Open dialogs look. A folder outside the file
// system (Control Panel, a phone) has no path to work in and is not offered.
std::optional<std::string> Win32Runtime::chooseFolder(std::string_view title) {
    IFileOpenDialog* dialog = nullptr;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                reinterpret_cast<void**>(&dialog))))
        return std::nullopt;
    std::optional<std::string> folder;
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
    const std::wstring caption = boxLines(title);
    dialog->SetTitle(caption.c_str());
    IShellItem* item = nullptr;
    if (SUCCEEDED(dialog->Show(nullptr)) && SUCCEEDED(dialog->GetResult(&item))) {
        wchar_t* path = nullptr;
        if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
            std::string utf8;
            for (const char32_t c : fromWide(path)) unicode::appendUtf8(utf8, c);
            folder = std::move(utf8);
            CoTaskMemFree(path);
        }
        item->Release();
    }
    dialog->Release();
    return folder;
}

void Win32Runtime::message(std::string_view title, std::string_view text) {
    MessageBoxW(nullptr, boxLines(text).c_str(), boxLines(title).c_str(), MB_OK | MB_ICONWARNING);
}

}  // namespace ui::win32
