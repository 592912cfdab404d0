// SPDX-License-Identifier: MIT
// win32_fonts.cpp - the Win32 backend's fonts and text metrics: the faces at the screen's DPI,
// the base font the dialog units come from, text extents and glyph coverage.
#include "win32_window.hpp"

namespace ui::win32 {

int screenDpi() {
    const ScreenDc screen;
    return GetDeviceCaps(screen.get(), LOGPIXELSY);
}

OwnedFont makeFont(const char* face, int points, int weight) {
    const int height = -MulDiv(points, screenDpi(), 72);
    return OwnedFont(CreateFontA(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                 OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                 DEFAULT_PITCH | FF_DONTCARE, face));
}

// Windows has System in one size per DPI, its stock object; at 96 DPI its cell is 16 pixels high
// and that object is the base font. At any other DPI the stock object cannot be relied on (one
// made before the process became DPI aware, or Wine's, which grows in height only, or not at
// all), so the face is taken at its 96 DPI size and its units scaled to the screen.
BaseUnits systemBaseUnits(int dpi) {
    const auto stock = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    if (dpi == 96) {
        const TextExtent alphabet = measureText(stock, kAlphabet);
        return baseUnits(alphabet.width, alphabet.height);
    }
    LOGFONTA font{};
    GetObjectA(stock, sizeof font, &font);
    font.lfHeight = 16;  // positive: the cell height
    font.lfWidth = 0;    // the face's own proportions
    const OwnedFont at96(CreateFontIndirectA(&font));
    const TextExtent alphabet = measureText(at96.get(), kAlphabet);
    const BaseUnits base = baseUnits(alphabet.width, alphabet.height);
    return {MulDiv(base.x, dpi, 96), MulDiv(base.y, dpi, 96)};
}

TextExtent measureText(HFONT font, std::string_view text) {
    const ScreenDc screen;
    const HGDIOBJ old = SelectObject(screen.get(), font);
    SIZE size{};
    GetTextExtentPoint32A(screen.get(), text.data(), static_cast<int>(text.size()), &size);
    TEXTMETRICA metrics{};
    GetTextMetricsA(screen.get(), &metrics);
    SelectObject(screen.get(), old);
    return {size.cx, metrics.tmHeight};
}

bool fontHas(HWND control, char32_t c) {
    if (c > 0xFFFF) return false;
    const HDC dc = GetDC(control);
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    const wchar_t text = static_cast<wchar_t>(c);
    WORD glyph = 0;
    const DWORD got = GetGlyphIndicesW(dc, &text, 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return got == GDI_ERROR || glyph != 0xFFFF;
}

}  // namespace ui::win32
