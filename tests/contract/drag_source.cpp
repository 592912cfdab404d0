// SPDX-License-Identifier: MIT
// drag_source - another program's text to drag into the wizard: a small window titled
// "drag source" at the top-left corner of the screen; a press on it starts a drag of the text
// given on the command line, as dragging a selection out of an editor does. Ends soon after the
// drop.
//   drag_source TEXT
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

class Source : public QWidget {
public:
    explicit Source(QString text) : text_(std::move(text)) {
        setWindowTitle(QStringLiteral("drag source"));
        setGeometry(0, 0, 120, 60);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        auto* drag = new QDrag(this);
        auto* mime = new QMimeData;
        mime->setText(text_);
        drag->setMimeData(mime);
        const Qt::DropAction action = drag->exec(Qt::CopyAction);
        std::printf("dropped: %s\n", action == Qt::IgnoreAction ? "no" : "yes");
        std::fflush(stdout);
        // The target may still be fetching the text: keep serving it a little longer.
        QTimer::singleShot(2000, qApp, &QApplication::quit);
    }

private:
    QString text_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: drag_source TEXT\n");
        return 2;
    }
    Source source(QString::fromUtf8(argv[1]));
    source.show();
    return QApplication::exec();
}
