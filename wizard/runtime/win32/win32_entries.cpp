// SPDX-License-Identifier: MIT
// win32_entries.cpp - the Win32 backend's entries. The edit controls are subclassed as Unicode
// windows, so that every character arrives as the user typed it (a character the code page lacks
// is not turned into "?" on the way) and goes through the window's entry rules; pastes by key,
// by the context menu and by message all come here, and so does text dropped on an entry, which
// the edit control would not take by itself.
#include <algorithm>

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

FORMATETC textFormat(CLIPFORMAT format) {
    return {format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

bool offersText(IDataObject* data) {
    FORMATETC unicode = textFormat(CF_UNICODETEXT);
    FORMATETC ansi = textFormat(CF_TEXT);
    return data && (data->QueryGetData(&unicode) == S_OK || data->QueryGetData(&ansi) == S_OK);
}

// The dragged text as Unicode; a source that offers only the ANSI form is read in the system's
// code page, as Windows writes it.
std::optional<std::u32string> draggedText(IDataObject* data) {
    FORMATETC unicode = textFormat(CF_UNICODETEXT);
    STGMEDIUM medium{};
    if (data->GetData(&unicode, &medium) == S_OK) {
        std::optional<std::u32string> text;
        if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(medium.hGlobal))) {
            text = fromWide(wide);
            GlobalUnlock(medium.hGlobal);
        }
        ReleaseStgMedium(&medium);
        return text;
    }
    FORMATETC ansi = textFormat(CF_TEXT);
    if (data->GetData(&ansi, &medium) != S_OK) return std::nullopt;
    std::optional<std::u32string> text;
    if (const auto* bytes = static_cast<const char*>(GlobalLock(medium.hGlobal))) {
        const int n = MultiByteToWideChar(CP_ACP, 0, bytes, -1, nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 1), L'\0');
        if (n > 0) MultiByteToWideChar(CP_ACP, 0, bytes, -1, wide.data(), n);
        text = fromWide(wide.c_str());
        GlobalUnlock(medium.hGlobal);
    }
    ReleaseStgMedium(&medium);
    return text;
}

}  // namespace

// An entry's OLE drop target: it only says whether text is on offer and hands a drop to the
// window, whose paste rules decide. A drop is always a copy, so a refused one leaves the text
// where it came from.
// COM interfaces have no virtual destructor: an object deletes itself in Release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class EntryDropTarget final : public IDropTarget {
public:
    EntryDropTarget(EntryData& entry, HWND control) : entry_(entry), control_(control) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropTarget)) {
            *object = static_cast<IDropTarget*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
        hasText_ = offersText(data);
        *effect = hasText_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
        *effect = hasText_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override {
        hasText_ = false;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL where, DWORD* effect) override {
        hasText_ = false;
        *effect = DROPEFFECT_NONE;
        if (!data) return S_OK;
        const std::optional<std::u32string> text = draggedText(data);
        if (text && entry_.window->textDropped(entry_, control_, where, *text)) *effect = DROPEFFECT_COPY;
        return S_OK;
    }

private:
    ~EntryDropTarget() = default;

    EntryData& entry_;
    HWND control_;
    ULONG references_ = 1;
    bool hasText_ = false;
};
#pragma GCC diagnostic pop

void Win32Window::subclassEntry(HWND control, int feq) {
    entries_.push_back(std::make_unique<EntryData>(EntryData{this, feq}));
    EntryData& entry = *entries_.back();
    SetWindowLongPtrW(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&entry));
    // A Unicode procedure makes the control a Unicode window: WM_CHAR carries UTF-16.
    entry.original = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Win32Window::entryProc)));
    entry.drop = new EntryDropTarget(entry, control);
    if (FAILED(RegisterDragDrop(control, entry.drop))) {
        entry.drop->Release();
        entry.drop = nullptr;
    }
}

// Dropped text is pasted where it is dropped, under the same rules as any paste.
bool Win32Window::textDropped(const EntryData& entry, HWND window, POINTL where, std::u32string_view text) {
    POINT point{where.x, where.y};
    ScreenToClient(window, &point);
    focusTarget_ = window;
    SetFocus(window);
    const auto length = static_cast<WPARAM>(GetWindowTextLengthW(window));
    const LRESULT hit = SendMessageW(window, EM_CHARFROMPOS, 0, MAKELPARAM(point.x, point.y));
    const WPARAM at = std::min<WPARAM>(LOWORD(hit), length);
    SendMessageW(window, EM_SETSEL, at, static_cast<LPARAM>(at));
    return textPasted(entry.feq, text);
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
            const auto unit = static_cast<char16_t>(wParam & 0xFFFF);
            // Backspace is the edit control's own; the other editing keys come as control
            // characters, and mean what the window's list says.
            if (unit == '\b') break;
            if (editingCharacter(entry.feq, unit)) return 0;
            std::u32string typed;
            entry.typing.push(unit, typed);
            if (message == WM_IME_CHAR)
                textComposed(entry.feq, typed);
            else
                charactersTyped(entry.feq, typed, GetKeyState(VK_SHIFT) < 0);
            return 0;
        }
        case WM_UNICHAR: {
            if (wParam == UNICODE_NOCHAR) return TRUE;  // yes, this window takes UTF-32 characters
            const char32_t typed[] = {static_cast<char32_t>(wParam)};
            charactersTyped(entry.feq, std::u32string_view(typed, 1), GetKeyState(VK_SHIFT) < 0);
            return 0;
        }
        case WM_PASTE: textPasted(entry.feq, clipboardText()); return 0;
        case WM_DESTROY:
            if (entry.drop) {
                RevokeDragDrop(window);
                entry.drop->Release();
                entry.drop = nullptr;
            }
            break;
        default: break;
    }
    return CallWindowProcW(entry.original, window, message, wParam, lParam);
}

WindowBase::EntryState Win32Window::entryState(int feq) const {
    const HWND control = handle(feq);
    if (!control) return {};
    EntryState e;
    e.text = text::toCodePage(fromWide(wideText(control)));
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

void Win32Window::edit(int feq, Edit what) {
    const HWND control = handle(feq);
    if (!control) return;
    switch (what) {
        case Edit::SelectAll: SendMessageW(control, EM_SETSEL, 0, -1); break;
        case Edit::Copy: SendMessageW(control, WM_COPY, 0, 0); break;
        case Edit::Cut: SendMessageW(control, WM_CUT, 0, 0); break;
        case Edit::Undo: SendMessageW(control, EM_UNDO, 0, 0); break;
        case Edit::Paste: break;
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
            text = fromWide(wide);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

}  // namespace ui::win32
