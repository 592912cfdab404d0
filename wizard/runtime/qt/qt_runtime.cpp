// SPDX-License-Identifier: MIT
// qt_runtime.cpp - windows built from a definition out of Qt widgets. Each widget reports what
// the user does to the shared window state, and shows what that state asks for.
#include "qt_runtime.hpp"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QIcon>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QToolButton>
#include <QWidget>
#include <QWindow>

#include <vector>

#include "runtime/dialog_units.hpp"
#include "runtime/entry_rules.hpp"
#include "runtime/layout.hpp"
#include "runtime/text.hpp"
#include "runtime/window_base.hpp"

namespace ui::qt {

namespace {

// --- text and fonts

QString toQString(std::string_view bytes) {
    return QString::fromStdU16String(text::toUtf16(bytes));
}

std::string toBytes(const QString& text) {
    return text::toCodePage(text.toStdU32String());
}

// Debian ships Wine's free Tahoma-compatible faces and its System face here, outside the font
// configuration's search path.
constexpr const char* kWineFonts = "/usr/share/wine/fonts/";

bool hasFamily(const QString& family) {
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

void addFacesIfMissing(const QString& family, std::initializer_list<const char*> files) {
    if (hasFamily(family)) return;
    for (const char* file : files) QFontDatabase::addApplicationFont(QString(kWineFonts) + file);
}

struct Fonts {
    QFont base;  // measured for the dialog units only
    QFont regular;
    QFont bold;
};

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

// --- entries: each native way text gets in is handed to the shared rules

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

int QtWindow::focusedControl() const {
    const QWidget* focus = frame_ ? frame_->focusWidget() : nullptr;
    for (std::size_t i = 0; focus && i < widgets_.size(); ++i)
        if (widgets_[i] == focus) return static_cast<int>(i) + 1;
    return 0;
}

void QtWindow::moveFocus(int feq) {
    if (QWidget* w = widget(feq)) w->setFocus(Qt::TabFocusReason);
}

void QtWindow::message(std::string_view text) {
    QMessageBox box(QMessageBox::Warning, toQString(definition().title), toQString(text), QMessageBox::Ok,
                    frame_.get());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void QtWindow::close() {
    if (!frame_) return;
    const std::unique_ptr<Frame> frame = std::move(frame_);  // from here on, the window is closing
    widgets_.assign(widgets_.size(), nullptr);
    frame->closing = true;
    frame->close();
}

}  // namespace

QtRuntime::QtRuntime(Beep beep, std::optional<QFont> baseFont)
    : beep_(std::move(beep)), baseFont_(std::move(baseFont)) {}

std::unique_ptr<Window> QtRuntime::open(const WindowDefinition& definition,
                                        std::span<const Variable> variables) {
    return std::make_unique<QtWindow>(definition, variables, beep_, baseFont_);
}

}  // namespace ui::qt
