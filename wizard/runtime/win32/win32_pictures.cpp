// SPDX-License-Identifier: MIT
// win32_pictures.cpp - the Win32 backend's pictures: linked resources and files, decoded by OLE.
#include <ole2.h>
#include <olectl.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "win32_window.hpp"

namespace ui::win32 {

namespace {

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

private:
    T* p_ = nullptr;
};

}  // namespace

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

// OleLoadPicture decodes GIF on Windows and Wine alike; the picture is drawn once onto the face
// colour, scaled to the screen.
std::optional<Decoded> decodePicture(const std::string& bytes, bool isDouble, double scale) {
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!memory) return std::nullopt;
    std::memcpy(GlobalLock(memory), bytes.data(), bytes.size());
    GlobalUnlock(memory);
    ComRef<IStream> stream;
    if (FAILED(CreateStreamOnHGlobal(memory, TRUE, stream.out()))) {
        GlobalFree(memory);
        return std::nullopt;
    }
    ComRef<IPicture> picture;
    if (FAILED(OleLoadPicture(stream.get(), static_cast<LONG>(bytes.size()), FALSE, IID_IPicture,
                              reinterpret_cast<void**>(picture.out()))))
        return std::nullopt;

    OLE_XSIZE_HIMETRIC hmWidth = 0;
    OLE_YSIZE_HIMETRIC hmHeight = 0;
    picture->get_Width(&hmWidth);
    picture->get_Height(&hmHeight);
    const ScreenDc screen;
    PixelSize art{MulDiv(hmWidth, GetDeviceCaps(screen.get(), LOGPIXELSX), 2540),
                  MulDiv(hmHeight, GetDeviceCaps(screen.get(), LOGPIXELSY), 2540)};
    // A bitmap picture knows its pixels exactly; the metric size is rounded, and scaled by the DPI.
    SHORT type = PICTYPE_UNINITIALIZED;
    OLE_HANDLE handle = 0;
    if (SUCCEEDED(picture->get_Type(&type)) && type == PICTYPE_BITMAP &&
        SUCCEEDED(picture->get_Handle(&handle))) {
        BITMAP info{};
        if (GetObjectA(reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(handle)), sizeof info, &info) != 0)
            art = {info.bmWidth, info.bmHeight};
    }
    if (art.width <= 0 || art.height <= 0) return std::nullopt;
    const DrawnArt drawn = drawnArt(art, isDouble, scale);
    const int width = drawn.drawn.width;
    const int height = drawn.drawn.height;

    Bitmap bitmap(CreateCompatibleBitmap(screen.get(), width, height));
    const HDC dc = CreateCompatibleDC(screen.get());
    const HGDIOBJ old = SelectObject(dc, bitmap.get());
    const RECT all{0, 0, width, height};
    FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
    SetStretchBltMode(dc, HALFTONE);
    // Metric coordinates run upwards: start at the bottom and go up by the height.
    picture->Render(dc, 0, 0, width, height, 0, hmHeight, hmWidth, -hmHeight, nullptr);
    SelectObject(dc, old);
    DeleteDC(dc);
    return Decoded{drawn.art, std::move(bitmap)};
}

}  // namespace ui::win32
