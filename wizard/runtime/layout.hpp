// SPDX-License-Identifier: MIT
// layout.hpp - where each control goes and what it is drawn with, from the window definition and
// what a backend measured: fonts through the parents, *fit* sizes, indents, the picture's size and
// where a picture is looked up. A backend measures text and pictures and places what this says.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dialog_units.hpp"
#include "window_definition.hpp"

namespace ui {

// The font a control is drawn with: its own, else its page's, else its sheet's. A control on the
// window that declares none gets the regular face.
Font resolvedFont(const WindowDefinition& definition, const Control& control);

// The face and size in points the controls' text is drawn in, regular or bold; the dialog units
// come from the base font instead.
struct Face {
    const char* name;
    int points;
};
inline constexpr Face kTextFace{"Tahoma", 8};

// A panel is drawn etched: as a line when it is too low to be a box, else as a box.
enum class PanelShape { Line, Box };
constexpr PanelShape panelShape(const Control& panel) {
    return panel.height <= 2 ? PanelShape::Line : PanelShape::Box;
}

struct TextExtent {
    int width;   // of the control's text, in pixels
    int height;  // the font's full cell height
};

struct Placement {
    PixelRect box;   // the control's rectangle in the client area
    int textIndent;  // pixels between the box's left edge and its text
};

// Dialog units to pixels; an open (*fit*) width or height of a string or prompt takes the measured
// text's. Images are placed here with an empty box, and sized by pictureSize once their picture is
// known.
Placement placement(const Control& control, BaseUnits base, TextExtent text);

struct PixelSize {
    int width, height;
    bool operator==(const PixelSize&) const = default;
};

// An image's size for a picture whose art is `art` pixels, drawn `scale` times larger (the screen's
// pixels per pixel of art): open edges take the picture's size, and were only one of them open, it
// would follow the picture's aspect ratio.
PixelSize pictureSize(const Control& control, BaseUnits base, PixelSize art, double scale = 1.0);

// A loaded picture on a screen of `scale` device pixels to a pixel: the art it stands for (the
// double-size art stands for art of half its size) and the device pixels it is drawn at.
struct DrawnArt {
    PixelSize art;
    PixelSize drawn;
};
DrawnArt drawnArt(PixelSize loaded, bool isDouble, double scale);

// The resource names and the file a picture name stands for: "~finish.gif" is the linked image
// FINISH_GIF (or its double-size FINISH_GIF_2X where the screen's pixels are small), else the file
// finish.gif in the current directory.
struct PictureSource {
    std::string resource;
    std::string resource2x;
    std::string file;
};
PictureSource pictureSource(std::string_view name);

// Where a picture comes from, in the order it is looked for: the double-size linked art when the
// screen asks for it, the linked art, then the file; nothing at all when none of them loads.
// `load(name, isFile)` returns an optional picture: none when it could not be had.
template <class Load>
auto lookUpPicture(const PictureSource& source, bool wantDouble, Load load) {
    if (wantDouble)
        if (auto p = load(source.resource2x, false)) return p;
    if (auto p = load(source.resource, false)) return p;
    return load(source.file, true);
}

// The prompt that labels an entry: the prompt declared last before it on the same page, if any.
const Control* promptOf(const WindowDefinition& definition, const Control& entry);

// A button's caption as a screen reader says it: without its mnemonic mark.
std::string accessibleName(std::string_view caption);

}  // namespace ui
