// SPDX-License-Identifier: MIT
// qt_pictures.cpp - the Qt backend's pictures: linked resources and files, sharp on every screen.
#include <QFile>
#include <QLabel>
#include <QPixmap>

#include "qt_window.hpp"
#include "runtime/layout.hpp"

namespace ui::qt {

void QtWindow::showPicture(int feq, const PictureSource& source) {
    auto* label = qobject_cast<QLabel*>(widget(feq));
    if (!label) return;
    // Where the screen has two device pixels or more to a pixel, the double-size art, drawn at the
    // same size, keeps the picture sharp.
    const qreal ratio = label->devicePixelRatioF();
    const auto load = [&](const std::string& name, bool isFile) -> std::optional<QPixmap> {
        const QString path =
            isFile ? QString::fromStdString(name) : QStringLiteral(":/") + QString::fromStdString(name);
        QPixmap p;
        if (!QFile::exists(path) || !p.load(path)) return std::nullopt;
        if (!isFile && name == source.resource2x) {
            // Drawn at the screen's own ratio: at 150 % the double-size art is scaled down once,
            // smoothly, rather than by the painter each time.
            const PixelSize drawn = drawnArt({p.width(), p.height()}, true, ratio).drawn;
            if (drawn != PixelSize{p.width(), p.height()})
                p = p.scaled(drawn.width, drawn.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            p.setDevicePixelRatio(ratio);
        }
        return p;
    };
    const QPixmap picture = lookUpPicture(source, ratio > 1.0, load).value_or(QPixmap());
    const QSizeF art = picture.deviceIndependentSize();
    const PixelSize size =
        pictureSize(definition().control(feq), base_, {qRound(art.width()), qRound(art.height())});
    label->setPixmap(picture);
    label->setScaledContents(false);
    label->resize(size.width, size.height);
}

}  // namespace ui::qt
