// SPDX-License-Identifier: MIT
// qt_wizard_test.cpp - the wizard on real Qt widgets (offscreen): pages and buttons, the entries'
// input rules as typed and pasted, the keys, and the layout in pixels. The generator is replaced by
// a function that keeps what it was given; Finish with the real library runs in qt_finish_test.
#include <QAccessible>
#include <QClipboard>
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <cstring>

#include "qt_session.hpp"
#include "wizard_procedure.hpp"
#include "wizard_window.hpp"

using namespace plinthor::testing;

namespace {

// Every record that Finish hands to the generator in this process. init clears it before each test
// function, so generated.size() counts only the calls made by that test's own session.
std::vector<MYTPLOPTS> generated;
// Takes the generator's place. It copies the record it is given into generated and returns 0 for
// every record, so each Finish reaches the generator and is reported as succeeding.
std::int32_t STRANDEL_CALL keep(MYTPLOPTS opts) {
    generated.push_back(opts);
    return 0;
}

// Object names of one control per page, page 1 first. A page counts as shown when its control is
// found and visible, so this order fixes the numbers that shownPage returns and that enterPage
// indexes with page - 1.
const char* const kPageStrings[] = {"?STRING1:6", "?STRING2:7", "?STRING3A:7", "?STRING6:2"};

// Returns 1 to 4 for the first page whose control is visible, or 0 when none is. It also gives 0
// once the window is gone, because control then finds nothing.
int shownPage() {
    for (int i = 0; i < 4; ++i)
        if (const QWidget* w = control(kPageStrings[i]); w && w->isVisible()) return i + 1;
    return 0;
}

// A snapshot of the wizard's navigation state. The defaulted == compares every member, so two
// snapshots match only when the page, the three flags and the default button's name all agree.
struct Buttons {
    int page;
    bool back, next, finish;  // usable: visible and enabled
    // Object name of the default button among the five checked, or empty when none of them is the
    // default.
    QString defaultButton;
    bool operator==(const Buttons&) const = default;
};

// Runs only inside a step while the window is shown, because every button is read through control,
// and control finds nothing once the window has closed.
Buttons buttons() {
    const auto usable = [](const char* name) {
        const QWidget* w = control(name);
        return w->isVisible() && w->isEnabled();
    };
    // The loop keeps overwriting def, so if more than one button reports isDefault, the last one
    // in the list is the one recorded.
    QString def;
    for (const char* name : {"?BACK", "?NEXT", "?FINISH", "?CLOSE", "?HELPBUTTON"})
        if (control<QPushButton>(name)->isDefault()) def = QString::fromLatin1(name);
    return {shownPage(), usable("?BACK"), usable("?NEXT"), usable("?FINISH"), def};
}

// A step that waits until page number page, from 1 to 4, is visible. Page 1 uses kPageStrings[0].
Step enterPage(int page) {
    return pageShows(kPageStrings[page - 1]);
}

// Steps that move to the entry with the given name.
std::deque<Step> goToEntry(const char* name) {
    // The page is chosen from the name alone. Names containing "NAME_" are taken to be on page 2
    // and all others on page 3, so "?MYTPLOPTS:LANGUAGE" gives false and needs a second Return.
    const bool onPage2 = std::strstr(name, "NAME_") != nullptr;
    // Starts on page 1, where the window opens. One Return moves to page 2, and the step after it
    // holds the script until page 2 is visible.
    std::deque<Step> steps = {key(Qt::Key_Return), enterPage(2)};
    // A page-3 entry needs a second Return and a wait for page 3 before the focus walk starts.
    if (!onPage2) steps.insert(steps.end(), {key(Qt::Key_Return), enterPage(3)});
    // Retried on each tick. While the focus is not in the wanted entry, it presses Tab once and
    // returns false, so the focus moves one control per tick until it lands there. The session's
    // 20-second clock ends a walk that never arrives.
    steps.push_back(until([name] {
        if (focused() == control(name)) return true;
        sendKey(focused(), Qt::Key_Tab);
        return false;
    }));
    return steps;
}

// Steps from anywhere on pages 1 to 3 to Finish, pressed.
std::deque<Step> finishFrom(int page) {
    // Starts empty. When page is already 4, only the final Return is added.
    std::deque<Step> steps;
    // Each pass presses Return and waits for the next page. For example, finishFrom(2) gives
    // Return, wait for 3, Return, wait for 4, then the final Return added below.
    for (int p = page; p < 4; ++p) steps.insert(steps.end(), {key(Qt::Key_Return), enterPage(p + 1)});
    // On page 4 Finish is the default button, as pagesAndButtons checks, so this Return presses
    // Finish and the wizard calls keep.
    steps.push_back(key(Qt::Key_Return));
    return steps;
}

// Picks the record's text field named by the entry's object name. Any other name,
// "?MYTPLOPTS:DOC_EXT" included, falls through to DOC_EXT.
std::string fieldOf(const MYTPLOPTS& r, const QByteArray& entry) {
    const char* f = entry == "?MYTPLOPTS:NAME_LONG"    ? r.NAME_LONG
                    : entry == "?MYTPLOPTS:NAME_SHORT" ? r.NAME_SHORT
                    : entry == "?MYTPLOPTS:LANGUAGE"   ? r.LANGUAGE
                    : entry == "?MYTPLOPTS:SOURCE_EXT" ? r.SOURCE_EXT
                    : entry == "?MYTPLOPTS:EXTERN_EXT" ? r.EXTERN_EXT
                                                       : r.DOC_EXT;
    // The std::string copy stops at the field's first null byte, so the comparison sees exactly
    // the characters that were stored.
    return f;
}

}  // namespace

// Qt Test runs initTestCase once. Then, for each test function, it runs init, the function (once
// per data row when the function has a _data slot) and cleanup.
class WizardOnQt : public QObject {
    Q_OBJECT

private slots:
    // Finish here hands the record to a function that keeps it; a skeleton in the current folder
    // keeps the wizard from telling the user that there is none, however the test was started.
    void initTestCase() {
        // folder_ lives as long as the test object, so the folder made here stays for every test
        // that follows.
        QVERIFY(folder_.isValid());
        // The skeleton goes in a "skels" subfolder of the temporary folder.
        QVERIFY(QDir(folder_.path()).mkdir("skels"));
        // Opening the file for writing creates it empty. The file is closed when skeleton goes out
        // of scope at the end of this slot.
        QFile skeleton(folder_.filePath("skels/template.skl"));
        QVERIFY(skeleton.open(QIODevice::WriteOnly));
        // Makes the temporary folder the current directory for the rest of the run. pictureLookUp
        // changes it and changes it back.
        QVERIFY(QDir::setCurrent(folder_.path()));
    }
    void init() { generated.clear(); }
    // Each Session::play has to end with the window closed. A test whose script leaves it open
    // fails here, after the test body.
    void cleanup() { QVERIFY2(!wizardFrame(), "the window is gone once the wizard returns"); }

    // Walks from page 1 to 4 with Return, goes back with the Back button and forward again with
    // Next, and takes a snapshot at each look. The expected list must have one entry per look
    // step, seven in all.
    void pagesAndButtons() {
        std::vector<Buttons> seen;
        // seen is captured by reference. That is sound because every step runs inside play, while
        // seen is still in scope.
        const Step look = act([&] { seen.push_back(buttons()); });
        Session s;
        // Each Return that should change the page is followed by enterPage, so the next look sees
        // the new page. The Return after the fifth look has no wait, because it should leave page
        // 3 as it is.
        const int status = s.play({look,
                                   key(Qt::Key_Return),
                                   enterPage(2),
                                   look,
                                   key(Qt::Key_Return),
                                   enterPage(3),
                                   look,
                                   key(Qt::Key_Return),
                                   enterPage(4),
                                   look,
                                   act([] { control<QPushButton>("?BACK")->click(); }),
                                   enterPage(3),
                                   look,
                                   key(Qt::Key_Return),
                                   look,
                                   act([] { control<QPushButton>("?BACK")->click(); }),
                                   enterPage(2),
                                   act([] { control<QPushButton>("?NEXT")->click(); }),
                                   enterPage(3),
                                   look,
                                   act([] { control<QPushButton>("?CLOSE")->click(); })},
                                  &keep);
        // The script never stalls: every enterPage came true within the session's 20 seconds.
        QVERIFY(!s.timedOut);
        // Cancel ends the wizard with status 0, and no generator call follows.
        QCOMPARE(status, 0);
        const std::vector<Buttons> expected = {
            {1, false, true, false, "?NEXT"},  {2, true, true, false, "?NEXT"},
            {3, true, true, false, "?NEXT"},   {4, true, false, true, "?FINISH"},
            {3, true, true, false, "?FINISH"},  // Back leaves the hidden Finish the default button
            {3, true, true, false, "?FINISH"},  // and Enter then does nothing
            {3, true, true, false, "?NEXT"},
        };
        QCOMPARE(seen.size(), expected.size());
        // The row index is the failure message, so a mismatch names which of the seven looks
        // differed.
        for (std::size_t i = 0; i < seen.size(); ++i)
            QVERIFY2(seen[i] == expected[i], QByteArray::number(qulonglong(i)));
        // No Finish was pressed in this walk, so keep was never called.
        QVERIFY(generated.empty());
    }

    // Reads the title label and the side image on each of the four pages, then Escape closes the
    // window.
    void titlesAndImages() {
        std::vector<std::pair<QString, QImage>> seen;
        const Step look = act([&] {
            seen.emplace_back(control<QLabel>("?TITLESTRING")->text(),
                              control<QLabel>("?WIZARDIMAGE")->pixmap().toImage());
        });
        Session s;
        s.play({look, key(Qt::Key_Return), enterPage(2), look, key(Qt::Key_Return), enterPage(3), look,
                key(Qt::Key_Return), enterPage(4), look, key(Qt::Key_Escape)},
               &keep);
        QCOMPARE(seen.size(), std::size_t{4});
        QCOMPARE(seen[0].first, QString("Welcome to the Template Generation Wizard"));
        QCOMPARE(seen[1].first, QString("Template Name and Label"));
        QCOMPARE(seen[2].first, QString("Code Label and File Extensions"));
        QCOMPARE(seen[3].first, QString("Finish"));
        // A shown image matches only when the resource is exactly 120 x 260 and both images are
        // equal pixel for pixel after conversion to ARGB32, so a difference in image format alone
        // does not fail the test.
        const auto same = [](const QImage& shown, const char* resource) {
            const QImage linked(resource);
            return linked.size() == QSize(120, 260) && shown.convertToFormat(QImage::Format_ARGB32) ==
                                                           linked.convertToFormat(QImage::Format_ARGB32);
        };
        // Pages 1 to 3 show the same linked picture. The failure message is the page number, i +
        // 1.
        for (std::size_t i = 0; i < 3; ++i)
            QVERIFY2(same(seen[i].second, ":/TEMPLATE_GIF"), QByteArray::number(qulonglong(i + 1)));
        QVERIFY(same(seen[3].second, ":/FINISH_GIF"));
    }

    // Each row types text into one entry, then finishes the wizard. stored is the bytes expected
    // in the record, and beeps is the number of refused characters.
    void typingRules_data() {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("beeps");
        // In the long name and the language, a letter is capitalised after a blank, an
        // apostrophe-free word break, a digit run ending in a blank, or a hyphen. Inside a word,
        // as after the apostrophe in "o'brien", it stays as typed.
        QTest::newRow("capitalised words") << QByteArray("?MYTPLOPTS:NAME_LONG") << "my first template"
                                           << QByteArray("My First Template") << 0;
        QTest::newRow("apostrophe") << QByteArray("?MYTPLOPTS:NAME_LONG") << "o'brien"
                                    << QByteArray("O'brien") << 0;
        QTest::newRow("after a digit")
            << QByteArray("?MYTPLOPTS:NAME_LONG") << "2nd file" << QByteArray("2nd File") << 0;
        QTest::newRow("after a hyphen")
            << QByteArray("?MYTPLOPTS:NAME_LONG") << "a-b" << QByteArray("A-B") << 0;
        QTest::newRow("language capitalised")
            << QByteArray("?MYTPLOPTS:LANGUAGE") << "c plus" << QByteArray("C Plus") << 0;
        // The short name is not capitalised, and it holds five characters. The sixth is refused
        // with one beep.
        QTest::newRow("short name as typed")
            << QByteArray("?MYTPLOPTS:NAME_SHORT") << "ab cd" << QByteArray("ab cd") << 0;
        QTest::newRow("sixth character refused")
            << QByteArray("?MYTPLOPTS:NAME_SHORT") << "abcdef" << QByteArray("abcde") << 1;
        // Extension entries hold four characters, so a fifth is refused with one beep.
        QTest::newRow("fifth extension character refused")
            << QByteArray("?MYTPLOPTS:SOURCE_EXT") << "abcde" << QByteArray("abcd") << 1;
        QTest::newRow("external extension")
            << QByteArray("?MYTPLOPTS:EXTERN_EXT") << "inc" << QByteArray("inc") << 0;
        QTest::newRow("documentation extension")
            << QByteArray("?MYTPLOPTS:DOC_EXT") << "txtxx" << QByteArray("txtx") << 1;
        // With 64 characters typed, nothing beeps. The 65th is refused with one beep. In both rows
        // the record holds 63 bytes: "X" and 62 lowercase x.
        QTest::newRow("64 typed, 63 stored")
            << QByteArray("?MYTPLOPTS:NAME_LONG") << QString(64, 'x') << "X" + QByteArray(62, 'x') << 0;
        QTest::newRow("65th refused")
            << QByteArray("?MYTPLOPTS:NAME_LONG") << QString(65, 'x') << "X" + QByteArray(62, 'x') << 1;
        // Trailing blanks are kept in the record.
        QTest::newRow("trailing blanks stored")
            << QByteArray("?MYTPLOPTS:NAME_LONG") << "name  " << QByteArray("Name  ") << 0;
        // The two characters outside the code page each beep once and are dropped. The "b" that
        // follows is not capitalised, so the record holds "Ab".
        QTest::newRow("outside the code page")
            << QByteArray("?MYTPLOPTS:NAME_LONG") << QString::fromUtf8("a\u263a\u0101b") << QByteArray("Ab")
            << 2;
        // Letters of the code page are stored as their one-byte forms. The expected bytes are
        // written in hex.
        QTest::newRow("code page letters")
            << QByteArray("?MYTPLOPTS:LANGUAGE") << QString::fromUtf8("\u00e9t\u00e9 \u20ac")
            << QByteArray("\xe9t\xe9 \x80") << 0;
    }

    // Runs one row: walk to the entry, type, then finish from that entry's page.
    void typingRules() {
        QFETCH(QByteArray, entry);
        QFETCH(QString, typed);
        QFETCH(QByteArray, stored);
        QFETCH(int, beeps);
        // The same name test as goToEntry uses, so finishFrom starts on the page the focus is on.
        const int page = entry.contains("NAME_") ? 2 : 3;
        std::deque<Step> steps = goToEntry(entry.constData());
        steps.push_back(type(typed));
        // Moves the finishing steps after the typing, so Finish sees everything that was typed.
        for (Step& s : finishFrom(page)) steps.push_back(std::move(s));
        Session s;
        // The status is not checked here. The record and the beep count below are what the rows
        // describe.
        s.play(std::move(steps), &keep);
        QVERIFY(!s.timedOut);
        QCOMPARE(generated.size(), std::size_t{1});
        QCOMPARE(QByteArray::fromStdString(fieldOf(generated[0], entry)), stored);
        // beeps counts calls of the beep callback that play gives the runtime, during this session
        // only.
        QCOMPARE(s.beeps, beeps);
    }

    // The first letter arrives as the X key with Shift held but with the text "x". The record
    // keeps "x", so a letter typed with Shift is stored as sent rather than capitalised. The "y"
    // after the blank, sent without Shift by typeText, is still capitalised.
    void shiftKeepsALetterAsTyped() {
        Session s;
        std::deque<Step> steps = goToEntry("?MYTPLOPTS:NAME_LONG");
        steps.push_back(act([] { sendKey(focused(), Qt::Key_X, Qt::ShiftModifier, "x"); }));
        steps.push_back(type(" y"));
        for (Step& step : finishFrom(2)) steps.push_back(std::move(step));
        s.play(std::move(steps), &keep);
        QCOMPARE(QByteArray(generated.at(0).NAME_LONG), QByteArray("x Y"));
    }

    // Each row types text, then pastes the clipboard with Ctrl+V, then finishes.
    void pasteRules_data() {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("beeps");
        // A paste is not capitalised, unlike the same words typed in typingRules.
        QTest::newRow("not capitalised") << QByteArray("?MYTPLOPTS:NAME_LONG") << ""
                                         << "my first template"
                                         << "my first template" << 0;
        QTest::newRow("fits") << QByteArray("?MYTPLOPTS:NAME_SHORT") << "ab"
                              << "cde"
                              << "abcde" << 0;
        // A paste longer than the room left is refused whole. Here 5 - 2 leaves room for 3
        // characters but 4 are pasted, so there is one beep and the entry keeps "ab".
        QTest::newRow("longer than the room") << QByteArray("?MYTPLOPTS:NAME_SHORT") << "ab"
                                              << "cdef"
                                              << "ab" << 1;
        // Only the text before the first newline is pasted.
        QTest::newRow("first line only") << QByteArray("?MYTPLOPTS:SOURCE_EXT") << ""
                                         << "cbl\nrest"
                                         << "cbl" << 0;
        // A paste that contains any character outside the code page is refused with one beep.
        QTest::newRow("outside the code page")
            << QByteArray("?MYTPLOPTS:LANGUAGE") << "" << QString::fromUtf8("\u263a") << "" << 1;
    }

    void pasteRules() {
        QFETCH(QByteArray, entry);
        QFETCH(QString, typed);
        QFETCH(QString, clipboard);
        QFETCH(QString, stored);
        QFETCH(int, beeps);
        // The clipboard is filled before play starts, so it already holds the text when Ctrl+V
        // arrives.
        QGuiApplication::clipboard()->setText(clipboard);
        std::deque<Step> steps = goToEntry(entry.constData());
        steps.push_back(type(typed));
        steps.push_back(key(Qt::Key_V, Qt::ControlModifier));
        for (Step& s : finishFrom(entry.contains("NAME_") ? 2 : 3)) steps.push_back(std::move(s));
        Session s;
        s.play(std::move(steps), &keep);
        // stored is a QString row. toLatin1 turns it into the bytes compared with the record's
        // field.
        QCOMPARE(QByteArray::fromStdString(fieldOf(generated.at(0), entry)), stored.toLatin1());
        QCOMPARE(s.beeps, beeps);
    }

    // Enter leaves the focus in the entry, so what was typed must be stored before Next refreshes
    // the page; and a refresh shows the field without its trailing blanks but leaves it whole.
    void typedTextSurvivesEnterNextAndBack() {
        // Filled by the step that reads the entry after Back, and compared once play returns.
        QString shown;
        Session s;
        std::deque<Step> steps = goToEntry("?MYTPLOPTS:NAME_LONG");
        // Types "kept  " with two trailing blanks. Enter moves to page 3 while the focus stays in
        // the entry. Back returns to page 2, and then the entry's text is read.
        steps.insert(steps.end(), {type("kept  "), key(Qt::Key_Return), enterPage(3),
                                   act([] { control<QPushButton>("?BACK")->click(); }), enterPage(2),
                                   act([&] { shown = control<QLineEdit>("?MYTPLOPTS:NAME_LONG")->text(); })});
        for (Step& step : finishFrom(2)) steps.push_back(std::move(step));
        s.play(std::move(steps), &keep);
        // The refreshed entry shows the text without its trailing blanks, while the record still
        // holds both blanks.
        QCOMPARE(shown, QString("Kept"));
        QCOMPARE(QByteArray(generated.at(0).NAME_LONG), QByteArray("Kept  "));
    }

    // Each row starts on a page, sends one key with modifiers, and gives the page shown 300 ms
    // later and the number of generator calls.
    void keys_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("pageAfter");  // 0: the window closed
        QTest::addColumn<int>("generatedCalls");
        QTest::newRow("Enter on page 1") << 1 << int(Qt::Key_Return) << 0 << 2 << 0;
        QTest::newRow("keypad Enter on page 2") << 2 << int(Qt::Key_Enter) << 0 << 3 << 0;
        // Alt+X acts as Next and Alt+B as Back. On page 1 Back is not usable, so Alt+B stays
        // there. On page 3 Finish is hidden, so Alt+F does nothing. On page 4 it finishes with one
        // call.
        QTest::newRow("Alt+X") << 2 << int(Qt::Key_X) << int(Qt::AltModifier) << 3 << 0;
        QTest::newRow("Alt+B") << 3 << int(Qt::Key_B) << int(Qt::AltModifier) << 2 << 0;
        QTest::newRow("Alt+B on page 1") << 1 << int(Qt::Key_B) << int(Qt::AltModifier) << 1 << 0;
        QTest::newRow("Alt+F on page 3") << 3 << int(Qt::Key_F) << int(Qt::AltModifier) << 3 << 0;
        QTest::newRow("Alt+F on page 4") << 4 << int(Qt::Key_F) << int(Qt::AltModifier) << 0 << 1;
        QTest::newRow("Enter on page 4") << 4 << int(Qt::Key_Return) << 0 << 0 << 1;
        // Escape closes the window on every page without calling the generator.
        for (int p = 1; p <= 4; ++p)
            QTest::newRow(qPrintable(QString("Esc on page %1").arg(p)))
                << p << int(Qt::Key_Escape) << 0 << 0 << 0;
    }

    // Reaches the row's page with Return and a wait per page, sends the key, waits, notes the
    // page, then presses Escape.
    void keys() {
        QFETCH(int, page);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, pageAfter);
        QFETCH(int, generatedCalls);
        std::deque<Step> steps;
        // ::key names the Step helper, because inside this function key is the fetched int.
        for (int p = 1; p < page; ++p) steps.insert(steps.end(), {::key(Qt::Key_Return), enterPage(p + 1)});
        // Stays 0 when the key closed the window, which is why rows with pageAfter 0 skip the
        // comparison below.
        int after = 0;
        // A mnemonic presses its button after a short animation: give it time either way.
        steps.insert(
            steps.end(),
            {act([=] { QTest::keyClick(focused(), Qt::Key(key), Qt::KeyboardModifiers(modifiers)); }),
             pause(300), act([&] { after = shownPage(); }), ::key(Qt::Key_Escape)});
        Session s;
        // The exit status is 0 whether Escape or Finish ended the wizard.
        QCOMPARE(s.play(std::move(steps), &keep), 0);
        QVERIFY(!s.timedOut);
        if (pageAfter != 0) QCOMPARE(after, pageAfter);
        // Exactly one call for the Finish rows and none for the others.
        QCOMPARE(int(generated.size()), generatedCalls);
    }

    // On page 2 with "ab" typed, Alt+F (Finish is hidden) and Alt+Q press nothing and type nothing;
    // in an empty entry Alt+F does not become a capital F either.
    void altLettersThatPressNoButtonTypeNothing_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("stored");
        // The Alt letters leave the typed text as it was, apart from the usual capital at the
        // start.
        QTest::newRow("after text") << "ab" << QByteArray("Ab");
        QTest::newRow("empty entry") << "" << QByteArray("");
    }

    // Types the row's text, sends Alt+F and Alt+Q in turn, waits 150 ms, notes the page, and
    // finishes from page 2.
    void altLettersThatPressNoButtonTypeNothing() {
        QFETCH(QString, typed);
        QFETCH(QByteArray, stored);
        int page = 0;
        Session s;
        std::deque<Step> steps = goToEntry("?MYTPLOPTS:NAME_LONG");
        steps.insert(steps.end(),
                     {type(typed), act([] { QTest::keyClick(focused(), Qt::Key_F, Qt::AltModifier); }),
                      act([] { QTest::keyClick(focused(), Qt::Key_Q, Qt::AltModifier); }), pause(150),
                      act([&] { page = shownPage(); })});
        for (Step& step : finishFrom(2)) steps.push_back(std::move(step));
        s.play(std::move(steps), &keep);
        QVERIFY(!s.timedOut);
        // Neither key moved the wizard off page 2.
        QCOMPARE(page, 2);
        QCOMPARE(QByteArray(generated.at(0).NAME_LONG), stored);
        // No beep either: the Alt letters are neither typed nor refused.
        QCOMPARE(s.beeps, 0);
    }

    // Every native way text gets into an entry meets the same rules: the ways a paste comes, and
    // composed input. Each refused input beeps once and leaves the entry as it was.
    void everyWayIn_data() {
        // Three paste ways each get three rows: fits, too long and outside the code page. Then
        // come four input-method rows. In every row the short name already holds "ab", leaving
        // room for 3 characters.
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("beeps");
        for (const char* way : {"Shift+Insert", "context menu", "drop"}) {
            QTest::newRow(qPrintable(QString("%1 fits").arg(way)))
                << way << "cde" << QByteArray("abcde") << 0;
            QTest::newRow(qPrintable(QString("%1 too long").arg(way)))
                << way << "cdef" << QByteArray("ab") << 1;
            QTest::newRow(qPrintable(QString("%1 outside the code page").arg(way)))
                << way << QString::fromUtf8("\u0416") << QByteArray("ab") << 1;
        }
        QTest::newRow("input method commits") << "input method"
                                              << "cd" << QByteArray("abcd") << 0;
        // An input-method commit that is too long is cut to the room left, with one beep: "cdef"
        // stores "abcde". A paste of the same text is refused whole.
        QTest::newRow("input method commits too much") << "input method"
                                                       << "cdef" << QByteArray("abcde") << 1;
        // A composed character of the code page is stored as its single byte.
        QTest::newRow("dead key") << "input method" << QString::fromUtf8("\u00ea") << QByteArray("ab\xea")
                                  << 0;
        // A commit with no code-page character is refused with one beep.
        QTest::newRow("input method, Chinese")
            << "input method" << QString::fromUtf8("\u4e2d\u6587") << QByteArray("ab") << 1;
    }

    // Puts the row's text in the way named by way, then finishes from page 2.
    void everyWayIn() {
        QFETCH(QString, way);
        QFETCH(QString, text);
        QFETCH(QByteArray, stored);
        QFETCH(int, beeps);
        // The clipboard is filled for every row. Only the paste ways read it.
        QGuiApplication::clipboard()->setText(text);
        Session s;
        std::deque<Step> steps = goToEntry("?MYTPLOPTS:NAME_SHORT");
        steps.push_back(type("ab"));
        if (way == "Shift+Insert") {
            steps.push_back(key(Qt::Key_Insert, Qt::ShiftModifier));
        } else if (way == "context menu") {
            // The menu runs its own loop: the next step finds it open and picks Paste.
            steps.push_back(act([] {
                // Sending the event from a zero-delay timer lets this step return and be popped
                // before the menu's own loop starts. The session's timers keep firing inside that
                // loop.
                QTimer::singleShot(0, [] {
                    QWidget* entry = focused();
                    QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                           entry->mapToGlobal(QPoint(5, 5)));
                    QApplication::sendEvent(entry, &menu);
                });
            }));
            // Retried until a popup menu is active. It triggers each action whose text starts with
            // "&Paste", closes the menu and returns true, so the step is dropped.
            steps.push_back(until([] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (!menu) return false;
                for (QAction* a : menu->actions())
                    if (a->text().startsWith(QLatin1String("&Paste"))) a->trigger();
                menu->close();
                return true;
            }));
        } else if (way == "drop") {
            // Sends a drag-enter and then a drop at a point 2 pixels from the entry's right edge,
            // at half its height, past the typed "ab".
            steps.push_back(act([text] {
                QWidget* entry = focused();
                // The mime data lives on this step's stack. Both events point at it and are
                // delivered synchronously before it goes away.
                QMimeData data;
                data.setText(text);
                const QPointF at(entry->width() - 2, entry->height() / 2);
                QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(entry, &enter);
                QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(entry, &drop);
            }));
        } else {
            steps.push_back(act([text] {
                // A preedit string first, as an input method shows while composing. Then an event
                // carrying only the commit string, which replaces the preedit with the committed
                // text.
                QInputMethodEvent composing(QStringLiteral("~"), {});
                QApplication::sendEvent(focused(), &composing);
                QInputMethodEvent commit;
                commit.setCommitString(text);
                QApplication::sendEvent(focused(), &commit);
            }));
        }
        for (Step& step : finishFrom(2)) steps.push_back(std::move(step));
        s.play(std::move(steps), &keep);
        QVERIFY(!s.timedOut);
        QCOMPARE(QByteArray(generated.at(0).NAME_SHORT), stored);
        QCOMPARE(s.beeps, beeps);
    }

    // X11's primary selection, pasted with the middle button. Only where the platform has one.
    void middleButtonPastesThePrimarySelection_data() {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("beeps");
        QTest::newRow("fits") << "cde" << QByteArray("abcde") << 0;
        QTest::newRow("too long") << "cdef" << QByteArray("ab") << 1;
    }

    // Pastes the primary selection with a middle click into the short name, after "ab" has been
    // typed.
    void middleButtonPastesThePrimarySelection() {
        if (!QGuiApplication::clipboard()->supportsSelection())
            QSKIP("no primary selection on this platform");
        QFETCH(QString, selection);
        QFETCH(QByteArray, stored);
        QFETCH(int, beeps);
        // Fills the selection, not the clipboard, so a middle click that read the clipboard would
        // not give these results.
        QGuiApplication::clipboard()->setText(selection, QClipboard::Selection);
        Session s;
        std::deque<Step> steps = goToEntry("?MYTPLOPTS:NAME_SHORT");
        steps.push_back(type("ab"));
        // Clicks near the entry's right edge, 4 pixels down, past the typed text.
        steps.push_back(act(
            [] { QTest::mouseClick(focused(), Qt::MiddleButton, {}, QPoint(focused()->width() - 2, 4)); }));
        for (Step& step : finishFrom(2)) steps.push_back(std::move(step));
        s.play(std::move(steps), &keep);
        QVERIFY(!s.timedOut);
        QCOMPARE(QByteArray(generated.at(0).NAME_SHORT), stored);
        QCOMPARE(s.beeps, beeps);
    }

    // What a screen reader reads: entries by their prompts, buttons by their captions without the
    // mnemonic mark, the title and the page texts as they are shown.
    void screenReadersReadEveryControl() {
        QMap<QString, QString> names;
        QString title, pageText, frameName;
        // Looks up the accessible interface of a named control, and gives an empty name when there
        // is none.
        const auto nameOf = [](const char* control) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(::control(control));
            return a ? a->text(QAccessible::Name) : QString();
        };
        Session s;
        s.play(
            {key(Qt::Key_Return), enterPage(2), key(Qt::Key_Return), enterPage(3), act([&] {
                 for (const char* c : {"?MYTPLOPTS:NAME_LONG", "?MYTPLOPTS:NAME_SHORT", "?MYTPLOPTS:LANGUAGE",
                                       "?MYTPLOPTS:SOURCE_EXT", "?MYTPLOPTS:EXTERN_EXT", "?MYTPLOPTS:DOC_EXT",
                                       "?BACK", "?NEXT", "?FINISH", "?CLOSE", "?HELPBUTTON"})
                     names[c] = nameOf(c);
                 // The title's name is compared with the title shown on page 3.
                 title = nameOf("?TITLESTRING");
                 pageText = nameOf("?STRING3A:7");
                 // The frame's name should be the window title.
                 frameName = QAccessible::queryAccessibleInterface(wizardFrame())->text(QAccessible::Name);
             }),
             key(Qt::Key_Escape)},
            &keep);
        QCOMPARE(names["?MYTPLOPTS:NAME_LONG"], QString("Template Name:"));
        QCOMPARE(names["?MYTPLOPTS:NAME_SHORT"], QString("Template Label (Short Name):"));
        QCOMPARE(names["?MYTPLOPTS:LANGUAGE"], QString("Language Name:"));
        QCOMPARE(names["?MYTPLOPTS:SOURCE_EXT"], QString("Source Extension:"));
        QCOMPARE(names["?MYTPLOPTS:EXTERN_EXT"], QString("External File Extension:"));
        QCOMPARE(names["?MYTPLOPTS:DOC_EXT"], QString("Documentation Extension:"));
        QCOMPARE(names["?BACK"], QString("< Back"));
        QCOMPARE(names["?NEXT"], QString("Next >"));
        QCOMPARE(names["?FINISH"], QString("Finish"));
        QCOMPARE(names["?CLOSE"], QString("Cancel"));
        QCOMPARE(names["?HELPBUTTON"], QString("Help"));
        QCOMPARE(title, QString("Code Label and File Extensions"));
        QCOMPARE(pageText, QString("Press Next when ready to continue."));
        QCOMPARE(frameName, QString("Veridane - Template Generation Wizard"));
    }

    // The title is drawn at the top of its box, as on Windows, and not centred onto the first
    // prompt below it: its first inked row lies near the box's top.
    void titleIsDrawnAtTheTopOfItsBox() {
        // firstInk stays -1 until an inked pixel is found. boxHeight is used only in the failure
        // message.
        int firstInk = -1, boxHeight = 0;
        Session s;
        s.play({key(Qt::Key_Return), enterPage(2), act([&] {
                    QLabel* title = control<QLabel>("?TITLESTRING");
                    boxHeight = title->height();
                    // grab renders the label at the screen's device pixel ratio. Rows are scanned
                    // from the top, and the first pixel with a gray level below 100 counts as ink.
                    const QImage image = title->grab().toImage();
                    for (int y = 0; y < image.height() && firstInk < 0; ++y)
                        for (int x = 0; x < image.width(); ++x)
                            if (qGray(image.pixel(x, y)) < 100) {
                                // y is in device pixels, and dividing by the ratio gives layout
                                // pixels. For example, row 5 at ratio 2 gives qRound(2.5) = 3.
                                firstInk = qRound(y / image.devicePixelRatio());
                                break;
                            }
                }),
                key(Qt::Key_Escape)},
               &keep);
        QVERIFY(firstInk >= 0);
        // The first ink must lie within 3 layout pixels of the box's top.
        QVERIFY2(firstInk <= 3, qPrintable(QString("first ink at %1 of %2").arg(firstInk).arg(boxHeight)));
    }

    void frameCloseButtonClosesWithoutGenerating() {
        Session s;
        // Closing the frame directly ends the wizard with status 0. The script needs no Escape
        // after it.
        QCOMPARE(s.play({key(Qt::Key_Return), enterPage(2), act([] { wizardFrame()->close(); })}, &keep), 0);
        QVERIFY(!s.timedOut);
        QVERIFY(generated.empty());
    }

    void helpDoesNothing() {
        // Zero-initialised, so both snapshots hold known values even if their steps never ran.
        Buttons before{}, after{};
        Session s;
        // Snapshots taken on consecutive ticks on either side of the Help click.
        s.play({key(Qt::Key_Return), enterPage(2), act([&] { before = buttons(); }),
                act([] { control<QPushButton>("?HELPBUTTON")->click(); }), act([&] { after = buttons(); }),
                key(Qt::Key_Escape)},
               &keep);
        // The click changed neither the page, the usable buttons nor the default button.
        QVERIFY(before == after);
        QCOMPARE(after.page, 2);
    }

    void entriesHaveTheirTips() {
        QStringList tips;
        Session s;
        // Reads the tips on page 1. The entries of pages 2 and 3 are still found by name.
        s.play({act([&] {
                    for (const char* name :
                         {"?MYTPLOPTS:NAME_LONG", "?MYTPLOPTS:NAME_SHORT", "?MYTPLOPTS:LANGUAGE",
                          "?MYTPLOPTS:SOURCE_EXT", "?MYTPLOPTS:EXTERN_EXT", "?MYTPLOPTS:DOC_EXT"})
                        tips << control(name)->toolTip();
                }),
                key(Qt::Key_Escape)},
               &keep);
        QCOMPARE(
            tips,
            QStringList({"Enter the template name.", "Enter the template short name (5 characters max) .",
                         "Enter the source language name.", "Enter the source language file extension.",
                         "Enter the external source file extension.", "Enter the document file extension."}));
    }

    // Tab visits the visible, enabled entries and buttons in declaration order, around and back.
    void tabOrder() {
        // Nine names each: the starting focus, then one after each of eight Tabs.
        QStringList forward, backward;
        // Builds a step that records the focus, then presses Tab eight times with the given
        // modifiers, recording the focus after each press.
        const auto walk = [](QStringList& into, Qt::KeyboardModifiers m) {
            // into is captured by reference. forward and backward outlive play, which runs the
            // step.
            return act([&into, m] {
                into << focused()->objectName();
                for (int i = 0; i < 8; ++i) {
                    sendKey(focused(), Qt::Key_Tab, m);
                    into << focused()->objectName();
                }
            });
        };
        Session s;
        // Both walks run on page 3. The backward walk starts where the forward one ended.
        s.play({key(Qt::Key_Return), enterPage(2), key(Qt::Key_Return), enterPage(3),
                walk(forward, Qt::NoModifier), walk(backward, Qt::ShiftModifier), key(Qt::Key_Escape)},
               &keep);
        // Page 3's four entries, then Back, Next, Cancel and Help. The hidden Finish is skipped,
        // and the ninth name wraps round to the first.
        const QStringList order = {"?MYTPLOPTS:LANGUAGE",
                                   "?MYTPLOPTS:SOURCE_EXT",
                                   "?MYTPLOPTS:EXTERN_EXT",
                                   "?MYTPLOPTS:DOC_EXT",
                                   "?BACK",
                                   "?NEXT",
                                   "?CLOSE",
                                   "?HELPBUTTON",
                                   "?MYTPLOPTS:LANGUAGE"};
        QCOMPARE(forward, order);
        // The backward walk starts on LANGUAGE, where the forward walk ended, so it equals the
        // order reversed.
        QStringList reversed(order.rbegin(), order.rend());
        QCOMPARE(backward, reversed);
    }

    // "~name" is a linked picture first, then the file "name" in the current directory, else
    // nothing at all.
    void pictureLookUp() {
        // Opens the window through the runtime alone, without a Session, and sets the picture
        // property directly.
        QTemporaryDir dir;
        QImage own(20, 30, QImage::Format_ARGB32);
        own.fill(Qt::red);
        // Saves as GIF, or falls back to PNG data under the same name when no GIF writer is
        // available.
        QVERIFY(own.save(dir.filePath("own.gif"), "GIF") || own.save(dir.filePath("own.gif"), "PNG"));
        // Kept so the last line can restore folder_ as the current directory, which later tests
        // rely on.
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        plinthor::Title title{};
        MYTPLOPTS record{};
        // Binds the title and the record to the seven variables that the window is opened with.
        const std::array<ui::Variable, 7> variables = plinthor::bindVariables(title, record);
        ui::qt::QtRuntime runtime;
        std::unique_ptr<ui::Window> window = runtime.open(plinthor::kWizardWindow, variables);
        const auto shown = [] { return control<QLabel>("?WIZARDIMAGE")->pixmap(); };
        QCOMPARE(shown().size(), QSize(120, 260));  // "template.gif": the linked TEMPLATE_GIF
        window->setProperty(plinthor::WizardImage, ui::Property::Text, "~own.gif");
        // Its own file is 20 x 30, and the label takes the same size.
        QCOMPARE(shown().size(), QSize(20, 30));
        QCOMPARE(control("?WIZARDIMAGE")->size(), QSize(20, 30));
        window->setProperty(plinthor::WizardImage, ui::Property::Text, "~nowhere.gif");
        // A name found neither among the linked pictures nor in the folder shows nothing.
        QVERIFY(shown().isNull());
        // "finish.gif" is looked up as a linked picture first, so the resource is shown.
        window->setProperty(plinthor::WizardImage, ui::Property::Text, "~finish.gif");
        QCOMPARE(shown().toImage().convertToFormat(QImage::Format_ARGB32),
                 QImage(":/FINISH_GIF").convertToFormat(QImage::Format_ARGB32));
        window->close();
        // Restores folder_ as the current directory, so later tests still find the skeleton.
        QDir::setCurrent(before);
    }

    // At any scale the side image takes 120 x 260 of the layout's pixels; where the screen has
    // more device pixels than that, they come from the double-size art, so the picture stays sharp.
    void sideImageIsSharpOnEveryScreen() {
        // ratio and labelSize are overwritten by each look, so they hold the values from page 4.
        // shown[0] is page 1 and shown[1] is page 4.
        qreal ratio = 0;
        QPixmap shown[2];
        QSize labelSize;
        Session s;
        // look(i) builds a step that stores the image label's pixmap in shown[i].
        const auto look = [&](int i) {
            return act([&, i] {
                const QLabel* image = control<QLabel>("?WIZARDIMAGE");
                ratio = image->devicePixelRatioF();
                shown[i] = image->pixmap();
                labelSize = image->size();
            });
        };
        s.play({look(0), key(Qt::Key_Return), enterPage(2), key(Qt::Key_Return), enterPage(3),
                key(Qt::Key_Return), enterPage(4), look(1), key(Qt::Key_Escape)},
               &keep);
        QCOMPARE(labelSize, QSize(120, 260));
        const char* const art[2] = {":/TEMPLATE_GIF", ":/FINISH_GIF"};
        const char* const art2x[2] = {":/TEMPLATE_GIF_2X", ":/FINISH_GIF_2X"};
        for (int i = 0; i < 2; ++i) {
            // The pixmap's size divided by its ratio must be 120 x 260 in layout pixels.
            QCOMPARE(shown[i].deviceIndependentSize(), QSizeF(120, 260));
            QCOMPARE(shown[i].devicePixelRatio(), ratio);
            // The pixmap holds the screen's device pixels. At ratio 1.5, for example, that is 180
            // x 390.
            QCOMPARE(shown[i].size(), QSize(qRound(120 * ratio), qRound(260 * ratio)));
            // Above ratio 1 the double-size art is expected, at exactly 240 x 520.
            const QImage expected(ratio > 1 ? art2x[i] : art[i]);
            QCOMPARE(expected.size(), QSize(120, 260) * (ratio > 1 ? 2 : 1));
            // Pixels are compared only at ratios 1 and 2. At other ratios the pixmap is scaled
            // from the art, so only its size is checked.
            if (ratio == 1 || ratio == 2)
                QVERIFY(shown[i].toImage().convertToFormat(QImage::Format_ARGB32) ==
                        expected.convertToFormat(QImage::Format_ARGB32));
        }
    }

    // Under Wayland the window draws its own caption: the whole title, minimise and close, no
    // maximise; and its size is fixed, the minimum being the maximum.
    void waylandCaptionAndFixedSize() {
        // Skipped unless the platform name starts with "wayland".
        if (!QGuiApplication::platformName().startsWith("wayland")) QSKIP("not on Wayland");
        Qt::WindowFlags flags;
        QSize size, minimum, maximum;
        QString title;
        int titleWidth = 0, room = 0;
        QStringList buttons;
        Session s;
        s.play({act([&] {
                    QWidget* frame = wizardFrame();
                    flags = frame->windowFlags();
                    size = frame->size();
                    minimum = frame->minimumSize();
                    maximum = frame->maximumSize();
                    // The caption's title label is found by its object name.
                    const auto* caption = frame->findChild<QLabel*>("caption-title");
                    title = caption->text();
                    // The advance of the whole title must fit the label's content width, so the
                    // full title shows.
                    titleWidth = caption->fontMetrics().horizontalAdvance(title);
                    room = caption->contentsRect().width();
                    // Takes the accessible name of every tool button in the frame. The list is
                    // sorted before the comparison, so button order does not matter.
                    for (const QToolButton* b : frame->findChildren<QToolButton*>())
                        buttons << b->accessibleName();
                }),
                key(Qt::Key_Escape)},
               &keep);
        QVERIFY(!s.timedOut);
        QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(minimum, size);
        QCOMPARE(maximum, size);
        QCOMPARE(title, kTitle);
        QVERIFY2(titleWidth <= room, qPrintable(QString("title %1 wide in %2").arg(titleWidth).arg(room)));
        buttons.sort();
        QCOMPARE(buttons, QStringList({"Close", "Minimise"}));
    }

    // The caption's close button asks the program to close, as the frame's does elsewhere.
    void waylandCaptionCloseClosesWithoutGenerating() {
        if (!QGuiApplication::platformName().startsWith("wayland")) QSKIP("not on Wayland");
        Session s;
        // Status 0 and no generator call, as with the frame's own close.
        QCOMPARE(s.play({key(Qt::Key_Return), enterPage(2),
                         act([] { wizardFrame()->findChild<QToolButton*>("caption-close")->click(); })},
                        &keep),
                 0);
        QVERIFY(!s.timedOut);
        QVERIFY(generated.empty());
    }

    // The layout holds in pixels whatever the base font: the side image ends left of the sheet,
    // the title lies on the sheet, and the buttons stay inside the client area.
    void layoutForTwoBaseFonts_data() {
        // Each row is a base font given to the runtime.
        QTest::addColumn<QFont>("base");
        QFont system("System", 8);
        QTest::newRow("System 8") << system;
        QFont large = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        // A face with a 22-pixel size.
        large.setPixelSize(22);
        QTest::newRow("a larger face") << large;
    }

    // Reads the frame's geometry on page 1 with the row's base font, then checks the rules in
    // pixels.
    void layoutForTwoBaseFonts() {
        QFETCH(QFont, base);
        QRect client, image, sheet, title, line;
        std::vector<QRect> buttonRects;
        Session s;
        // Set before play, which passes it to the runtime when the window is built.
        s.baseFont = base;
        s.play({act([&] {
                    client = wizardFrame()->rect();
                    image = control("?WIZARDIMAGE")->geometry();
                    sheet = control("?SHEET")->geometry();
                    title = control("?TITLESTRING")->geometry();
                    line = control("?SEPERATORPANEL")->geometry();
                    for (const char* b : {"?BACK", "?NEXT", "?FINISH", "?CLOSE", "?HELPBUTTON"})
                        buttonRects.push_back(control(b)->geometry());
                }),
                key(Qt::Key_Escape)},
               &keep);
        const QFontMetrics m(base);
        // The rounded mean width of one letter: the advance of 52 letters, divided by 26, plus 1,
        // halved. For example, an advance of 364 gives 14, then 15 / 2 = 7.
        const int avg =
            (m.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2;
        // The client width is 214 quarter-units of avg, rounded. With avg 7 that is (1498 + 2) / 4
        // = 375.
        QCOMPARE(client.width(), (214 * avg + 2) / 4);
        // The image keeps 120 x 260 whatever the font.
        QCOMPARE(image.size(), QSize(120, 260));
        QVERIFY2(image.right() < sheet.left(), "the image ends left of the sheet");
        QVERIFY(client.contains(image));
        QVERIFY(sheet.contains(title));
        // The separator lies below the sheet, and every button lies below the separator.
        QVERIFY(line.top() > sheet.bottom());
        for (const QRect& b : buttonRects) {
            QVERIFY(client.contains(b));
            QVERIFY(b.top() > line.bottom());
        }
        // Next and Finish have the same geometry.
        QCOMPARE(buttonRects[1], buttonRects[2]);  // Finish takes Next's place
    }

private:
    // Removed with its contents when the test object is destroyed, at the end of the run.
    QTemporaryDir folder_;
};

// Creates the application, runs every private slot in order, and returns the number of failures.
// The moc include supplies the Q_OBJECT code for a class defined in a .cpp file.
QTEST_MAIN(WizardOnQt)
#include "qt_wizard_test.moc"
