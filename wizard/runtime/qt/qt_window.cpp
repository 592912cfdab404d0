// SPDX-License-Identifier: MIT
// qt_window.cpp - the Qt backend's frame and widgets: builds them from a definition where the
// shared layout puts them, hands every key to the shared window state first, and shows what that
// state asks for.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QWindow>

#include "qt_window.hpp"
#include "runtime/layout.hpp"

namespace ui::qt {

void Frame::closeEvent(QCloseEvent* event) {
    if (closing) return event->accept();
    event->ignore();
    window_.closeAsked();
}

Caption::Caption(Frame& frame, const QString& title, const QIcon& icon, int height)
    : QWidget(&frame), frame_(frame) {
    setObjectName(QStringLiteral("caption"));
    setGeometry(0, 0, frame.width(), height);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, colours.color(QPalette::HighlightedText));
    colours.setColor(QPalette::ButtonText, colours.color(QPalette::HighlightedText));
    setPalette(colours);

    const int gap = height / 6;
    const int side = height - 2 * gap;
    auto* iconLabel = new QLabel(this);
    iconLabel->setPixmap(icon.pixmap(side));
    iconLabel->setGeometry(gap, gap, side, side);
    const auto button = [&](const char* name, const QString& text, const QString& spoken, int right) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setAccessibleName(spoken);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(true);
        b->setGeometry(right - side, gap, side, side);
        return b;
    };
    QToolButton* close =
        button("caption-close", QStringLiteral("\u2715"), QStringLiteral("Close"), frame.width() - gap);
    QToolButton* minimise =
        button("caption-minimise", QStringLiteral("\u2013"), QStringLiteral("Minimise"), close->x() - gap);
    QObject::connect(close, &QToolButton::clicked, &frame, [&frame] { frame.close(); });
    QObject::connect(minimise, &QToolButton::clicked, &frame, [&frame] { frame.showMinimized(); });

    auto* text = new QLabel(title, this);
    text->setObjectName(QStringLiteral("caption-title"));
    text->setTextFormat(Qt::PlainText);
    QFont bold = text->font();
    bold.setBold(true);
    text->setFont(bold);
    text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const int left = iconLabel->geometry().right() + 1 + 2 * gap;
    text->setGeometry(left, 0, minimise->x() - gap - left, height);
}

void Caption::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Highlight));
}

void Caption::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !frame_.windowHandle()) return;
    frame_.windowHandle()->startSystemMove();
}

// --- the window

QtWindow::QtWindow(const WindowDefinition& definition, std::span<const Variable> variables,
                   QtRuntime::Beep beep, const std::optional<QFont>& baseFont)
    : WindowBase(definition, variables),
      beep_(std::move(beep)),
      fonts_(loadFonts()),
      base_(measure(baseFont.value_or(fonts_.base))),
      frame_(std::make_unique<Frame>(*this)) {
    // A fixed frame: title, system menu, minimise and close; no maximise. Its minimum and maximum
    // size are the same, which is what a compositor or Qt's own client-side frame goes by.
    const QString title = toQString(definition.title);
    const QIcon icon(QStringLiteral(":/") + toQString(definition.icon));
    const QSize client(toPixelsX(definition.width, base_), toPixelsY(definition.height, base_));
    const bool ownCaption = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    if (ownCaption)
        frame_->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    else
        frame_->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                               Qt::WindowCloseButtonHint);
    frame_->setWindowTitle(title);
    frame_->setWindowIcon(icon);
    // A fixed size: the minimum is the maximum, which is what the window system goes by.
    const int captionHeight = ownCaption ? QFontMetrics(frame_->font()).height() + 10 : 0;
    frame_->setFixedSize(client.width(), client.height() + captionHeight);
    if (ownCaption) {
        new Caption(*frame_, title, icon, captionHeight);
        client_ = new QWidget(frame_.get());
        client_->setGeometry(0, captionHeight, client.width(), client.height());
    } else {
        client_ = frame_.get();
    }
    QPalette face = frame_->palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));  // the 3-D face colour
    frame_->setPalette(face);
    frame_->setAutoFillBackground(true);
    frame_->setAccessibleName(toQString(definition.title));
    frame_->installEventFilter(this);

    for (const Control& c : definition.controls) widgets_.push_back(build(c));
    // Screen readers name an entry by its prompt.
    for (const Control& c : definition.controls) {
        const Control* prompt = c.kind == Kind::Entry ? promptOf(definition, c) : nullptr;
        if (!prompt) continue;
        widget(c.feq)->setAccessibleName(toQString(prompt->text));
        if (auto* label = qobject_cast<QLabel*>(widget(prompt->feq))) label->setBuddy(widget(c.feq));
    }

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desk = screen->availableGeometry();
        const Point at =
            centred({desk.x(), desk.y(), desk.width(), desk.height()}, frame_->width(), frame_->height());
        frame_->move(at.x, at.y);
    }
    start();
    frame_->show();
    frame_->activateWindow();
}

QtWindow::~QtWindow() {
    close();
}

QWidget* QtWindow::build(const Control& c) {
    QWidget* w = nullptr;
    const QString text = toQString(c.text);
    const QFont& font = resolvedFont(definition(), c) == Font::Bold ? fonts_.bold : fonts_.regular;
    const QFontMetrics metrics(font);
    const Placement place = placement(c, base_, {metrics.horizontalAdvance(text), metrics.height()});
    switch (c.kind) {
        case Kind::Page: return nullptr;
        case Kind::String:
        case Kind::Prompt: {
            auto* label = new QLabel(text, client_);
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);  // text starts at the control's top
            // An indent as a left margin: QLabel's own indent would push top-aligned text down too.
            label->setIndent(0);
            label->setContentsMargins(place.textIndent, 0, 0, 0);
            w = label;
            break;
        }
        case Kind::Image: w = new QLabel(client_); break;
        case Kind::Sheet: {
            auto* sheet = new QFrame(client_);
            sheet->setFrameStyle(QFrame::Panel | QFrame::Raised);
            w = sheet;
            break;
        }
        case Kind::Panel: {
            auto* panel = new QFrame(client_);
            // Sunken, with one dark and one light line: etched.
            panel->setFrameStyle((panelShape(c) == PanelShape::Line ? QFrame::HLine : QFrame::Box) |
                                 QFrame::Sunken);
            w = panel;
            break;
        }
        case Kind::Entry: {
            auto* entry = new Entry(*this, c.feq, client_);
            entry->setTextMargins(place.textIndent, 0, 0, 0);
            entry->setToolTip(toQString(c.tip));
            QObject::connect(entry, &QLineEdit::textChanged, this, [this, feq = c.feq] { entryEdited(feq); });
            entry->installEventFilter(this);
            w = entry;
            break;
        }
        case Kind::Button: {
            auto* button = new QPushButton(text, client_);
            // Mnemonics are the window's: the toolkit's own shortcut would press a button the
            // window does not (and let an unmatched Alt+letter through as text).
            button->setShortcut(QKeySequence());
            button->setAutoDefault(false);
            button->setAccessibleName(QString::fromStdString(accessibleName(c.text)));
            QObject::connect(button, &QPushButton::clicked, this,
                             [this, feq = c.feq] { buttonPressed(feq); });
            button->installEventFilter(this);
            w = button;
            break;
        }
    }
    w->setObjectName(toQString(c.name));
    w->setFont(font);
    if (c.kind != Kind::Entry && c.kind != Kind::Button) w->setFocusPolicy(Qt::NoFocus);
    w->setGeometry(place.box.x, place.box.y, place.box.width, place.box.height);
    return w;
}

namespace {

KeyPress keyPressOf(const QKeyEvent& event, const std::u32string& text) {
    KeyPress k;
    const int key = event.key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        k.key = keyCode(Key::Enter);
    else if (key == Qt::Key_Escape)
        k.key = keyCode(Key::Escape);
    else if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
        k.key = keyCode(Key::Tab);
    else if (key == Qt::Key_Insert)
        k.key = keyCode(Key::Insert);
    else if (key > 0 && key < 0x10000)
        k.key = static_cast<char32_t>(key);  // letters: 'A' to 'Z'
    k.text = text;
    const Qt::KeyboardModifiers m = event.modifiers();
    k.shift = (m & Qt::ShiftModifier) != 0 || key == Qt::Key_Backtab;
    k.ctrl = (m & (Qt::ControlModifier | Qt::MetaModifier)) != 0;
    k.alt = (m & Qt::AltModifier) != 0;
    return k;
}

}  // namespace

// Every key goes through the window's key map first, whichever control has the focus.
bool QtWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const std::u32string text = key->text().toStdU32String();
    switch (keyPressed(keyPressOf(*key, text))) {
        case KeyAction::Editing: return false;
        case KeyAction::Typed: return dynamic_cast<Entry*>(watched) != nullptr;  // Space presses a button
        default: return true;
    }
}

void QtWindow::showVisible(int feq, bool visible) {
    if (QWidget* w = widget(feq)) w->setVisible(visible);
}

void QtWindow::showEnabled(int feq, bool enabled) {
    if (QWidget* w = widget(feq)) w->setEnabled(enabled);
}

void QtWindow::showDefault(int feq, bool isDefault) {
    if (auto* button = qobject_cast<QPushButton*>(widget(feq))) button->setDefault(isDefault);
}

int QtWindow::focusedControl() const {
    const QWidget* focus = frame_ ? frame_->focusWidget() : nullptr;
    for (std::size_t i = 0; focus && i < widgets_.size(); ++i)
        if (widgets_[i] == focus) return static_cast<int>(i) + 1;
    return 0;
}

void QtWindow::moveFocus(int feq) {
    if (QWidget* w = widget(feq)) w->setFocus(Qt::TabFocusReason);
}

namespace {

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

void QtWindow::message(std::string_view text) {
    QMessageBox box(QMessageBox::Warning, toQString(definition().title), fromUtf8(text), QMessageBox::Ok,
                    frame_.get());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// The buttons' captions carry their mnemonics (&Yes, &No), which the box takes as plain keys.
bool QtWindow::ask(std::string_view text) {
    QMessageBox box(QMessageBox::Question, toQString(definition().title), fromUtf8(text),
                    QMessageBox::Yes | QMessageBox::No, frame_.get());
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    box.exec();
    return box.clickedButton() == box.button(QMessageBox::Yes);
}

void QtWindow::close() {
    if (!frame_) return;
    const std::unique_ptr<Frame> frame = std::move(frame_);  // from here on, the window is closing
    widgets_.assign(widgets_.size(), nullptr);
    frame->closing = true;
    frame->close();
}

namespace {

// Screen readers announce the wizard as a dialog, named by its title, rather than as a bare
// window.
QAccessibleInterface* frameAsDialog(const QString&, QObject* object) {
    auto* frame = dynamic_cast<Frame*>(object);
    return frame ? new QAccessibleWidget(frame, QAccessible::Dialog) : nullptr;
}

}  // namespace

QtRuntime::QtRuntime(Beep beep, std::optional<QFont> baseFont)
    : beep_(std::move(beep)), baseFont_(std::move(baseFont)) {
    static const bool installed = (QAccessible::installFactory(&frameAsDialog), true);
    static_cast<void>(installed);
}

std::optional<std::string> QtRuntime::chooseFolder(std::string_view title) {
    const QString folder = QFileDialog::getExistingDirectory(nullptr, fromUtf8(title), QDir::homePath());
    if (folder.isEmpty()) return std::nullopt;
    const QByteArray name = QFile::encodeName(folder);  // the file system's own bytes
    return std::string(name.constData(), static_cast<std::size_t>(name.size()));
}

void QtRuntime::message(std::string_view title, std::string_view text) {
    QMessageBox box(QMessageBox::Warning, fromUtf8(title), fromUtf8(text), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

std::unique_ptr<Window> QtRuntime::open(const WindowDefinition& definition,
                                        std::span<const Variable> variables) {
    return std::make_unique<QtWindow>(definition, variables, beep_, baseFont_);
}

}  // namespace ui::qt
