// SPDX-License-Identifier: MIT
// qt_entries.cpp - the Qt backend's entries: each native way text gets in (keys through the
// window's filter, an input method, the menu's Paste, the primary selection, a drop) is handed to
// the shared rules, and the line edit shows what they let in.
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalBlocker>

#include "qt_window.hpp"

namespace ui::qt {

// Composed text (an input method, a dead key) is typed; what is still being composed is shown as
// the toolkit shows it, and never reaches the text.
void Entry::inputMethodEvent(QInputMethodEvent* event) {
    const QString commit = event->commitString();
    QInputMethodEvent composing(event->preeditString(), event->attributes());
    QLineEdit::inputMethodEvent(&composing);
    if (!commit.isEmpty()) window_.composed(feq_, commit);
    event->accept();
}

void Entry::focusInEvent(QFocusEvent* event) {
    window_.focusGained(feq_);
    QLineEdit::focusInEvent(event);
}

void Entry::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    window_.focusLost(feq_);
}

void Entry::contextMenuEvent(QContextMenuEvent* event) {
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    // The menu's Paste is the action wired to the line edit's own paste, which knows no rules:
    // it is rewired to the window's.
    for (QAction* action : menu->actions()) {
        const bool isPaste = QObject::disconnect(action, SIGNAL(triggered()), this, SLOT(paste())) ||
                             QObject::disconnect(action, &QAction::triggered, this, &QLineEdit::paste);
        if (!isPaste) continue;
        QObject::connect(action, &QAction::triggered, this,
                         [this] { window_.pasted(feq_, QGuiApplication::clipboard()->text()); });
    }
    menu->exec(event->globalPos());
}

// The middle button pastes X11's primary selection where it was pressed.
void Entry::mouseReleaseEvent(QMouseEvent* event) {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (event->button() == Qt::MiddleButton && clipboard->supportsSelection()) {
        window_.pasted(feq_, clipboard->text(QClipboard::Selection));
        return event->accept();
    }
    QLineEdit::mouseReleaseEvent(event);
}

// Dropped text is pasted where it is dropped, and always copied: a refused drop leaves the text
// where it came from.
void Entry::dropEvent(QDropEvent* event) {
    if (!event->mimeData()->hasText()) return event->ignore();
    deselect();
    setCursorPosition(cursorPositionAt(event->position().toPoint()));
    setFocus(Qt::MouseFocusReason);
    if (!window_.pasted(feq_, event->mimeData()->text())) return event->ignore();
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void QtWindow::showText(int feq, std::string_view text) {
    QWidget* w = widget(feq);
    if (auto* entry = qobject_cast<QLineEdit*>(w)) {
        const QSignalBlocker quiet(entry);  // a refresh is not an edit
        entry->setText(toQString(text));
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(toQString(text));
    }
}

WindowBase::EntryState QtWindow::entryState(int feq) const {
    const auto* entry = qobject_cast<QLineEdit*>(widget(feq));
    if (!entry) return {};
    EntryState e{toBytes(entry->text()), 0, 0};
    // Code-page text is one UTF-16 unit a character: positions carry over.
    if (entry->hasSelectedText()) {
        e.start = static_cast<std::size_t>(entry->selectionStart());
        e.end = static_cast<std::size_t>(entry->selectionEnd());
    } else {
        e.start = e.end = static_cast<std::size_t>(entry->cursorPosition());
    }
    return e;
}

void QtWindow::replaceSelection(int feq, std::string_view bytes) {
    if (auto* entry = qobject_cast<QLineEdit*>(widget(feq))) entry->insert(toQString(bytes));
}

void QtWindow::edit(int feq, Edit what) {
    auto* entry = qobject_cast<QLineEdit*>(widget(feq));
    if (!entry) return;
    switch (what) {
        case Edit::SelectAll: entry->selectAll(); break;
        case Edit::Copy: entry->copy(); break;
        case Edit::Cut: entry->cut(); break;
        case Edit::Undo: entry->undo(); break;
        case Edit::Paste: break;
    }
}

bool QtWindow::drawsCharacter(int feq, char32_t c) const {
    const QWidget* w = widget(feq);
    return w && w->fontMetrics().inFontUcs4(c);
}
}  // namespace ui::qt
