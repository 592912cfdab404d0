// SPDX-License-Identifier: MIT
// layout.cpp - fonts, places and sizes of the controls, and where pictures come from.
#include "layout.hpp"

#include <cctype>
#include <cmath>

namespace ui {

// Follows the parent chain through definition.control until a control declares a font; a control
// that inherits and has parent 0 ends the walk with Font::Regular.
Font resolvedFont(const WindowDefinition& definition, const Control& control) {
    for (const Control* at = &control;; at = &definition.control(at->parent)) {
        if (at->font != Font::Inherit) return at->font;
        if (at->parent == 0) return Font::Regular;
    }
}

Placement placement(const Control& c, BaseUnits base, TextExtent text) {
    const bool textual = c.kind == Kind::String || c.kind == Kind::Prompt;
    // Open edges count as zero here, so an image or other non-text control with a kFit edge keeps
    // a zero-sized box until pictureSize sizes it.
    PixelRect box = toPixels(c.x, c.y, c.width == kFit ? 0 : c.width, c.height == kFit ? 0 : c.height, base);
    if (textual && c.width == kFit) box.width = text.width;
    if (textual && c.height == kFit) box.height = text.height;
    int indent = 0;
    // With base.x = 7, an entry is indented mulDiv(1, 7, 4) = 2 pixels and any other control
    // mulDiv(4, 7, 4) = 7.
    if ((c.attributes & kIndent) != 0) indent = toPixelsX(c.kind == Kind::Entry ? 1 : 4, base);
    return {box, indent};
}

PixelSize pictureSize(const Control& c, BaseUnits base, PixelSize art, double scale) {
    const PixelRect declared =
        toPixels(c.x, c.y, c.width == kFit ? 0 : c.width, c.height == kFit ? 0 : c.height, base);
    const int width = static_cast<int>(std::lround(art.width * scale));
    const int height = static_cast<int>(std::lround(art.height * scale));
    // Without usable art (an empty pixmap), declared edges stay and open ones become 0.
    if (art.width <= 0 || art.height <= 0)
        return {c.width == kFit ? 0 : declared.width, c.height == kFit ? 0 : declared.height};
    if (c.width == kFit && c.height == kFit) return {width, height};
    // One open edge follows the art's aspect ratio from the declared edge: declared height 100 and
    // art 50 by 200 give width mulDiv(100, 50, 200) = 25.
    if (c.width == kFit) return {mulDiv(declared.height, art.width, art.height), declared.height};
    if (c.height == kFit) return {declared.width, mulDiv(declared.width, art.height, art.width)};
    return {declared.width, declared.height};
}

DrawnArt drawnArt(PixelSize loaded, bool isDouble, double scale) {
    // Double-size art covers twice the pixels: 200 by 300 loaded at scale 1.5 stands for 100 by
    // 150 art, drawn at 150 by 225.
    const double perPixel = isDouble ? scale / 2 : scale;
    return {isDouble ? PixelSize{loaded.width / 2, loaded.height / 2} : loaded,
            {static_cast<int>(std::lround(loaded.width * perPixel)),
             static_cast<int>(std::lround(loaded.height * perPixel))}};
}

PictureSource pictureSource(std::string_view name) {
    // The tilde is only stripped, so "finish.gif" and "~finish.gif" give the same resource and
    // file names.
    const std::string_view file = name.starts_with('~') ? name.substr(1) : name;
    std::string resource(file);
    for (char& c : resource)
        c = c == '.' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string resource2x = resource + "_2X";
    return {std::move(resource), std::move(resource2x), std::string(file)};
}

const Control* promptOf(const WindowDefinition& definition, const Control& entry) {
    // Walks back through earlier field equates; an entry or a control on another parent ends the
    // search, so a prompt labels only the entries that follow it on its own page.
    for (int feq = entry.feq - 1; feq >= 1; --feq) {
        const Control& c = definition.control(feq);
        if (c.parent != entry.parent || c.kind == Kind::Entry) return nullptr;
        if (c.kind == Kind::Prompt) return &c;
    }
    return nullptr;
}

std::string accessibleName(std::string_view caption) {
    std::string name;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        // A lone '&' at the end is kept as it stands.
        if (caption[i] == '&' && i + 1 < caption.size()) ++i;  // "&x" is x, "&&" is "&"
        name.push_back(caption[i]);
    }
    return name;
}

}  // namespace ui
