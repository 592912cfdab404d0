// SPDX-License-Identifier: MIT
// qt_fonts.cpp - the Qt backend's fonts: the faces, and the base font the dialog units come from.
#include <QFontDatabase>
#include <QFontMetrics>

#include "qt_window.hpp"
#include "runtime/layout.hpp"

namespace ui::qt {

namespace {

constexpr const char* kWineFonts = "/usr/share/wine/fonts/";

bool hasFamily(const QString& family) {
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

void addFacesIfMissing(const QString& family, std::initializer_list<const char*> files) {
    if (hasFamily(family)) return;
    for (const char* file : files) QFontDatabase::addApplicationFont(QString(kWineFonts) + file);
}

}  // namespace

Fonts loadFonts() {
    addFacesIfMissing("System", {"system.ttf"});
    // Wine's bold Tahoma file carries regular-weight outlines; from the regular face alone the
    // toolkit draws a real bold.
    addFacesIfMissing(kTextFace.name, {"tahoma.ttf"});
    const QFont platform = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    Fonts f;
    if (hasFamily("System")) {
        f.base = QFont("System", 8);
    } else {
        // The System face comes in one size only, a 16-pixel cell; keep that scale without it.
        f.base = platform;
        f.base.setPixelSize(16);
    }
    const QString face = hasFamily(kTextFace.name) ? QString::fromLatin1(kTextFace.name) : platform.family();
    f.regular = QFont(face, kTextFace.points, QFont::Normal);
    f.bold = QFont(face, kTextFace.points, QFont::Bold);
    return f;
}

BaseUnits measure(const QFont& font) {
    const QFontMetrics m(font);
    return baseUnits(
        m.horizontalAdvance(QString::fromLatin1(kAlphabet.data(), static_cast<qsizetype>(kAlphabet.size()))),
        m.height());
}
}  // namespace ui::qt
