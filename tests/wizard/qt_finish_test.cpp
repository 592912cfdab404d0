// SPDX-License-Identifier: MIT
// qt_finish_test.cpp - Finish and Cancel with the real generator library, in a temporary current
// directory. The library keeps its state for the whole process, so each run is a process of its
// own: ctest starts this program once per test function.
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

#include "qt_session.hpp"

using namespace plinthor::testing;

// QtTest calls init() before each private slot. Each slot plays a key script through a Session
// against vdgentemplate and then checks the files written in the temporary directory.
class FinishOnQt : public QObject {
    Q_OBJECT

private slots:
    void init() {
        QVERIFY(dir_.isValid());
        QVERIFY(QDir(dir_.path()).mkdir("skels"));
        QFile skeleton(dir_.filePath("skels/template.skl"));
        QVERIFY(skeleton.open(QIODevice::WriteOnly));
        // Each "+File:" line starts an output file named by the short name plus that extension,
        // and each @...@ field is filled from the record. The tests read every output line back
        // ending in CR LF.
        skeleton.write(
            "Before\n+File:.one\n@TEMPLATE_NAME@|@SOURCE_LANGUAGE@\n+File:.two\n"
            "@SOURCE_EXTENSION@ @EXTERNAL_EXTENSION@ @DOCUMENT_EXTENSION@\n");
        skeleton.close();
        // The temporary directory becomes current, because the library looks for the skeleton
        // relative to the current directory, as the ".//skels//template.skl" message shows.
        QVERIFY(QDir::setCurrent(dir_.path()));
    }

    // Return on the first page moves to page 2, and each pageShows waits for a page's string
    // before typing. The language "cobol" comes out capitalised as "Cobol".
    void finishWritesTheSkeletonsFiles() {
        Session s;
        const int status =
            s.play({key(Qt::Key_Return), pageShows("?STRING2:7"), type("my template"), key(Qt::Key_Tab),
                    type("mtp"), key(Qt::Key_Return), pageShows("?STRING3A:7"), type("cobol"),
                    key(Qt::Key_Tab), type("cbl"), key(Qt::Key_Tab), type("cpy"), key(Qt::Key_Tab),
                    type("txt"), key(Qt::Key_Return), pageShows("?STRING6:2"), key(Qt::Key_Return)},
                   &vdgentemplate);
        // A status of 0 and no timeout mean the whole script ran and the wizard ended normally.
        QCOMPARE(status, 0);
        QVERIFY(!s.timedOut);
        QCOMPARE(read("mtp.one"), QByteArray("My Template|Cobol\r\n"));
        QCOMPARE(read("mtp.two"), QByteArray("cbl cpy txt\r\n"));
    }

    // Clicking Close after typing leaves no files. entryList with QDir::Files skips the skels
    // directory.
    void cancelWritesNothing() {
        Session s;
        s.play({key(Qt::Key_Return), pageShows("?STRING2:7"), type("my template"), key(Qt::Key_Tab),
                type("mtp"), act([] { control<QPushButton>("?CLOSE")->click(); })},
               &vdgentemplate);
        QVERIFY(!s.timedOut);
        QCOMPARE(QDir(dir_.path()).entryList(QDir::Files), QStringList());
    }

    // Started from a desktop: nothing on standard input, and standard error (here ctest's pipe)
    // not a terminal.
    void withoutASkeletonFinishSaysSoAndStays() {
        // Standard input is pointed at /dev/null, and the skels folder is removed, so Finish
        // cannot find a skeleton and shows a box instead.
        const int null = open("/dev/null", O_RDONLY);
        QVERIFY(dup2(null, STDIN_FILENO) == STDIN_FILENO);
        close(null);
        QVERIFY(QDir(dir_.filePath("skels")).removeRecursively());
        Session s;
        QString shown;
        const int status = s.play(
            {key(Qt::Key_Return), pageShows("?STRING2:7"), type("my template"), key(Qt::Key_Tab), type("mtp"),
             key(Qt::Key_Return), pageShows("?STRING3A:7"), key(Qt::Key_Return), pageShows("?STRING6:2"),
             key(Qt::Key_Return),
             until([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }), act([&] {
                 auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                 shown = box->text();
                 box->button(QMessageBox::Ok)->click();
             }),
             // The window is still there on its last page, and Finish works once the skeleton is.
             until([] { return !QApplication::activeModalWidget(); }), act([this] {
                 QVERIFY(wizardFrame());
                 QVERIFY(control("?STRING6:2")->isVisible());
                 QVERIFY(QDir(dir_.path()).entryList(QDir::Files).isEmpty());
                 // init() rebuilds skels and the skeleton, so the second Finish succeeds. The
                 // language entry was never filled, so mtp.one gets an empty field after the "|".
                 init();
             }),
             act([] { control<QPushButton>("?FINISH")->click(); })},
            &vdgentemplate);
        QCOMPARE(status, 0);
        QVERIFY(!s.timedOut);
        // The box names both the skeleton path and the current folder.
        QCOMPARE(shown, "could not open .//skels//template.skl\nin the folder " + QDir::currentPath());
        QCOMPARE(read("mtp.one"), QByteArray("My Template|\r\n"));
    }

    // A folder where the skeleton's first file should go: that file cannot be opened.
    void anOutputFileThatCannotBeOpenedIsShown() {
        // A directory named mtp.one blocks the first output file. The second file is still
        // written: its three empty extensions leave two spaces.
        QVERIFY(QDir(dir_.path()).mkdir("mtp.one"));
        // Standard error in a file, where nobody looks.
        QFile error(dir_.filePath("error.txt"));
        QVERIFY(error.open(QIODevice::ReadWrite));
        QVERIFY(dup2(error.handle(), STDERR_FILENO) == STDERR_FILENO);
        Session s;
        QString shown;
        // The long name is skipped with Tab, so only the short name "mtp" is typed.
        s.play(
            {key(Qt::Key_Return), pageShows("?STRING2:7"), key(Qt::Key_Tab), type("mtp"), key(Qt::Key_Return),
             pageShows("?STRING3A:7"), key(Qt::Key_Return), pageShows("?STRING6:2"), key(Qt::Key_Return),
             until([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }), act([&] {
                 auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                 shown = box->text();
                 box->button(QMessageBox::Ok)->click();
             })},
            &vdgentemplate);
        QVERIFY(!s.timedOut);
        QCOMPARE(shown, QString("could not open mtp.one\n"));
        QCOMPARE(read("mtp.two"), QByteArray("  \r\n"));
        QVERIFY(read("error.txt").contains("could not open mtp.one\n"));  // passed on
    }

    // Started with a skeleton piped in: the library says it found none in the folder, reads the
    // pipe, and the wizard leaves it at that.
    void aSkeletonOnStandardInputIsReadWithoutABox() {
        // The skeleton is written into a pipe and the write end is closed, so the library reads it
        // from standard input up to end of file. sizeof minus 1 leaves out the string's
        // terminator.
        QVERIFY(QDir(dir_.filePath("skels")).removeRecursively());
        int ends[2];
        QVERIFY(pipe(ends) == 0);
        const char skeleton[] = "+File:.piped\n@TEMPLATE_NAME_SHORT@ from the pipe\n";
        QVERIFY(write(ends[1], skeleton, sizeof skeleton - 1) == sizeof skeleton - 1);
        close(ends[1]);
        QVERIFY(dup2(ends[0], STDIN_FILENO) == STDIN_FILENO);
        close(ends[0]);
        QFile error(dir_.filePath("error.txt"));
        QVERIFY(error.open(QIODevice::ReadWrite));
        QVERIFY(dup2(error.handle(), STDERR_FILENO) == STDERR_FILENO);
        Session s;
        bool boxShown = false;
        s.play({key(Qt::Key_Return), pageShows("?STRING2:7"), key(Qt::Key_Tab), type("mtp"),
                key(Qt::Key_Return), pageShows("?STRING3A:7"), key(Qt::Key_Return), pageShows("?STRING6:2"),
                key(Qt::Key_Return), until([&] {
                    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                        boxShown = true;
                        box->button(QMessageBox::Ok)->click();
                    }
                    return !wizardFrame();
                })},
               &vdgentemplate);
        QVERIFY(!s.timedOut);
        QVERIFY(!boxShown);
        QCOMPARE(read("mtp.piped"), QByteArray("mtp from the pipe\r\n"));
        QVERIFY(read("error.txt").contains("could not open .//skels//template.skl\n"));
    }

    // A file of the skeleton's already there: each way of saying No keeps it, byte for byte, and
    // the wizard on its last page; Y replaces it.
    void aFileInTheWayIsReplacedOnlyOnYes() {
        // mtp.one already holds "mine\n" before the script starts, so Finish must ask before
        // replacing it.
        QFile mine(dir_.filePath("mtp.one"));
        QVERIFY(mine.open(QIODevice::WriteOnly));
        mine.write("mine\n");
        mine.close();
        const auto box = [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); };
        QStringList shown;
        QList<bool> noIsDefault;
        std::deque<Step> steps{key(Qt::Key_Return), pageShows("?STRING2:7"), key(Qt::Key_Tab),
                               type("mtp"),         key(Qt::Key_Return),     pageShows("?STRING3A:7"),
                               key(Qt::Key_Return), pageShows("?STRING6:2")};
        // The four ways of answering No: the N key, Escape, closing the box, and Enter, which the
        // test expects to land on the default No button.
        const std::vector<std::pair<const char*, std::function<void(QMessageBox*)>>> answers = {
            {"N", [](QMessageBox* b) { sendKey(b, Qt::Key_N, Qt::NoModifier, "n"); }},
            {"Esc", [](QMessageBox* b) { sendKey(b, Qt::Key_Escape); }},
            {"closed", [](QMessageBox* b) { b->close(); }},
            {"Enter", [](QMessageBox* b) { sendKey(b, Qt::Key_Return); }},
        };
        for (const auto& [name, answer] : answers) {
            steps.push_back(act([] { control<QPushButton>("?FINISH")->click(); }));
            steps.push_back(until([box] { return box() != nullptr; }));
            // Init-captures copy the structured binding's function and name into each step, since
            // the step runs after this loop iteration has ended.
            steps.push_back(act([&, answer = answer] {
                shown << box()->text();
                noIsDefault << (box()->defaultButton() == box()->button(QMessageBox::No));
                answer(box());
            }));
            steps.push_back(until([box] { return box() == nullptr; }));
            steps.push_back(act([this, name = name] {
                QVERIFY2(wizardFrame() && control("?STRING6:2")->isVisible(), name);
                QVERIFY2(read("mtp.one") == "mine\n", name);
                // After every No, nothing may be written, so the second file must still be absent.
                QVERIFY2(read("mtp.two") == "<missing>", name);
            }));
        }
        steps.push_back(act([] { control<QPushButton>("?FINISH")->click(); }));
        steps.push_back(until([box] { return box() != nullptr; }));
        steps.push_back(act([&] { sendKey(box(), Qt::Key_Y, Qt::NoModifier, "y"); }));
        Session s;
        const int status = s.play(std::move(steps), &vdgentemplate);
        QCOMPARE(status, 0);
        QVERIFY(!s.timedOut);
        QCOMPARE(shown.size(), 4);
        for (const QString& text : shown)
            QCOMPARE(text, "These files in the folder " + QDir::currentPath() +
                               " will be replaced:\n    mtp.one\nReplace them?");
        QCOMPARE(noIsDefault, QList<bool>({true, true, true, true}));
        // Y replaces the file. The name, language and extensions were never typed, so the output
        // holds only the "|" and the two spaces.
        QCOMPARE(read("mtp.one"), QByteArray("|\r\n"));
        QCOMPARE(read("mtp.two"), QByteArray("  \r\n"));
    }

private:
    // A file that cannot be opened reads back as "<missing>", which the tests compare against for
    // absent files.
    QByteArray read(const QString& name) const {
        QFile f(dir_.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // Created along with the test object; init() checks that it exists before each test.
    QTemporaryDir dir_;
};

QTEST_MAIN(FinishOnQt)
#include "qt_finish_test.moc"
