// SPDX-License-Identifier: MIT
// qt_window.hpp - the Qt backend's window, shared by its parts: the frame and its widgets
// (qt_window.cpp), the entries (qt_entries.cpp), the pictures (qt_pictures.cpp) and the fonts and
// metrics (qt_fonts.cpp). Only the backend includes it.
#pragma once

#include <QApplication>
#include <QClipboard>
#include <QFont>
#include <QLineEdit>
#include <QObject>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qt_runtime.hpp"
#include "runtime/dialog_units.hpp"
#include "runtime/text.hpp"
#include "runtime/window_base.hpp"

namespace ui::qt {

// --- text: Qt's UTF-16 is the runtime's, in another type

inline QString toQString(std::string_view bytes) {
    return QString::fromStdU16String(text::toUtf16(bytes));
}

inline std::string toBytes(const QString& text) {
    return text::toCodePage(text.toStdU32String());
}

// --- fonts and metrics (qt_fonts.cpp)

struct Fonts {
    QFont base;  // measured for the dialog units only
    QFont regular;
    QFont bold;
};

// The faces the controls and the dialog units are drawn and measured in; Wine's free faces where
// the system has none of its own.
Fonts loadFonts();
BaseUnits measure(const QFont& font);

// --- the window

class QtWindow;

// The window's frame: the frame's close button asks the program to close instead of closing.
class Frame final : public QWidget {
public:
    explicit Frame(QtWindow& window) : window_(window) {}
    bool closing = false;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QtWindow& window_;
};

// Where the window system leaves the frame to the program (Wayland, which Qt would give a frame of
// its own drawing, with a maximise button and a cut title), the window draws its caption itself:
// the icon, the whole title, minimise and close, and nothing to maximise or resize with. Dragging
// it moves the window.
class Caption final : public QWidget {
public:
    Caption(Frame& frame, const QString& title, const QIcon& icon, int height);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    Frame& frame_;
};

class Entry final : public QLineEdit {
public:
    Entry(QtWindow& window, int feq, QWidget* parent) : QLineEdit(parent), window_(window), feq_(feq) {}

protected:
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QtWindow& window_;
    int feq_;
};

class QtWindow final : public WindowBase, public QObject {
public:
    QtWindow(const WindowDefinition& definition, std::span<const Variable> variables, QtRuntime::Beep beep,
             const std::optional<QFont>& baseFont);
    ~QtWindow() override;

    void beep() override { beep_ ? beep_() : QApplication::beep(); }
    void close() override;
    void message(std::string_view text) override;
    bool ask(std::string_view text) override;

    // For the widgets: what the user did.
    void focusGained(int feq) { entryFocusGained(feq); }
    // Widgets that lose the focus while the window is being taken down have nothing to store.
    void focusLost(int feq) {
        if (frame_) entryFocusLost(feq);
    }
    void closeAsked() { closeRequested(); }
    void composed(int feq, const QString& text) { textComposed(feq, text.toStdU32String()); }
    bool pasted(int feq, const QString& text) { return textPasted(feq, text.toStdU32String()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void waitForEvents() override { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); }
    void showVisible(int feq, bool visible) override;
    void showEnabled(int feq, bool enabled) override;
    void showDefault(int feq, bool isDefault) override;
    void showPicture(int feq, const PictureSource& source) override;
    void showText(int feq, std::string_view text) override;
    EntryState entryState(int feq) const override;
    void replaceSelection(int feq, std::string_view bytes) override;
    void edit(int feq, Edit what) override;
    bool drawsCharacter(int feq, char32_t c) const override;
    std::u32string clipboardText() const override {
        return QGuiApplication::clipboard()->text().toStdU32String();
    }
    int focusedControl() const override;
    void moveFocus(int feq) override;

    QWidget* build(const Control& c);
    QWidget* widget(int feq) const { return widgets_[static_cast<std::size_t>(feq - 1)]; }

    QtRuntime::Beep beep_;
    Fonts fonts_;
    BaseUnits base_{};
    std::unique_ptr<Frame> frame_;
    QWidget* client_ = nullptr;      // the client area: the frame itself, or the part below a caption
    std::vector<QWidget*> widgets_;  // by field equate; none for pages
};

}  // namespace ui::qt
