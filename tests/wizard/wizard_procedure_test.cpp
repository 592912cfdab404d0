// SPDX-License-Identifier: MIT
// wizard_procedure_test.cpp - the wizard procedure over the shared window state, with a headless
// backend in place of a toolkit: pages, buttons, the default button, Finish and Cancel, the
// standard streams as the program started, a fatal end inside a call, and files in the way.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
#  include <fcntl.h>
#  include <sys/stat.h>
#  include <unistd.h>
#endif

#include "folder_files.hpp"
#include "runtime/window_base.hpp"
#include "standard_streams.hpp"
#include "wizard_procedure.hpp"
#include "wizard_window.hpp"

namespace plinthor {
namespace {

class HeadlessWindow;
std::vector<std::string> shownMessages;  // by any window, in order
std::vector<std::string> askedQuestions;
bool answerYes = false;          // what the user answers every question with
std::FILE* boxRecord = nullptr;  // where boxes are also written, for a process that ends inside a call
using Step = std::function<void(HeadlessWindow&)>;

// A window without a screen: "widgets" are a text per control and a focus; each time the window
// waits for events, the next scripted user action happens.
class HeadlessWindow final : public ui::WindowBase {
public:
    HeadlessWindow(const ui::WindowDefinition& d, std::span<const ui::Variable> v, std::deque<Step>& script)
        : WindowBase(d, v), script_(script) {
        start();
    }

    // What a user does.
    void type(std::string_view text) {
        texts[focus] += text;
        entryEdited(focus);
    }
    void click(int feq) {
        if (focusable(feq)) setFocus(feq);  // a click takes the focus first
        buttonPressed(feq);
    }
    void key(char k) {
        if (k == '\n') enterPressed();
        if (k == '\x1b') closeRequested();
        if (k == '\t') tabPressed(false);
    }
    void alt(char letter) { mnemonicPressed(letter); }
    void setFocus(int feq) {
        if (focus != 0 && focus != feq && definition().control(focus).kind == ui::Kind::Entry)
            entryFocusLost(focus);
        focus = feq;
    }

    // The user reads the box and closes it at once.
    void message(std::string_view text) override {
        shownMessages.emplace_back(text);
        if (boxRecord) {
            std::fwrite(text.data(), 1, text.size(), boxRecord);
            std::fflush(boxRecord);
        }
    }
    bool ask(std::string_view text) override {
        askedQuestions.emplace_back(text);
        return answerYes;
    }
    void beep() override {}
    void close() override { closed = true; }

    std::map<int, std::string> texts;
    int focus = 0;
    bool closed = false;

private:
    bool focusable(int feq) const {
        const ui::Kind k = definition().control(feq).kind;
        return (k == ui::Kind::Entry || k == ui::Kind::Button) && isVisible(feq) && isEnabled(feq);
    }
    void waitForEvents() override {
        if (script_.empty()) throw std::runtime_error("the script ended before the window closed");
        Step step = std::move(script_.front());
        script_.pop_front();
        step(*this);
    }
    void showVisible(int, bool) override {}
    void showEnabled(int, bool) override {}
    void showDefault(int, bool) override {}
    void showPicture(int, const ui::PictureSource&) override {}
    void showText(int feq, std::string_view text) override { texts[feq] = std::string(text); }
    EntryState entryState(int feq) const override {
        const auto it = texts.find(feq);
        const std::string text = it == texts.end() ? std::string() : it->second;
        return {text, text.size(), text.size()};
    }
    void replaceSelection(int feq, std::string_view bytes) override { texts[feq] += bytes; }
    void edit(int, ui::Edit) override {}
    bool drawsCharacter(int, char32_t) const override { return true; }
    std::u32string clipboardText() const override { return {}; }
    int focusedControl() const override { return focus; }
    void moveFocus(int feq) override { setFocus(feq); }

    std::deque<Step>& script_;
};

class HeadlessRuntime final : public ui::Runtime {
public:
    explicit HeadlessRuntime(std::deque<Step> script) : script_(std::move(script)) {}
    std::unique_ptr<ui::Window> open(const ui::WindowDefinition& d,
                                     std::span<const ui::Variable> v) override {
        auto window = std::make_unique<HeadlessWindow>(d, v, script_);
        last = window.get();
        return window;
    }
    std::optional<std::string> chooseFolder(std::string_view) override { return std::nullopt; }
    void message(std::string_view, std::string_view) override {}
    HeadlessWindow* last = nullptr;

private:
    std::deque<Step> script_;
};

// What the generator was given, per call.
std::vector<MYTPLOPTS> generated;
std::int32_t STRANDEL_CALL recordCall(MYTPLOPTS opts) {
    generated.push_back(opts);
    return 0;
}

struct Look {
    int page;
    bool backEnabled;
    bool nextVisible;
    bool finishVisible;
    int defaultButton;
    std::string image;
    std::string title;
    bool operator==(const Look&) const = default;
};

void PrintTo(const Look& l, std::ostream* os) {
    *os << "page " << l.page << (l.backEnabled ? " back" : " -") << (l.nextVisible ? " next" : " -")
        << (l.finishVisible ? " finish" : " -") << " default " << l.defaultButton << " " << l.image << " '"
        << l.title << "'";
}

Look look(const HeadlessWindow& w) {
    return {w.selectedPage(Sheet), w.isEnabled(Back),      w.isVisible(Next),      w.isVisible(Finish),
            w.defaultButton(),     w.picture(WizardImage), w.texts.at(TitleString)};
}

// A folder of its own as the current directory, with a skeleton in it unless a test takes it away.
class InFolder {
public:
    InFolder() : before_(std::filesystem::current_path()) {
        std::random_device random;
        do {
            folder_ = std::filesystem::temp_directory_path() / ("wizard-" + std::to_string(random()));
        } while (!std::filesystem::create_directory(folder_));
        std::filesystem::current_path(folder_);
        putSkeleton();
    }
    ~InFolder() {
        std::filesystem::current_path(before_);
        std::filesystem::remove_all(folder_);
    }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

    static void putSkeleton() {
        std::filesystem::create_directory("skels");
        std::ofstream("skels/template.skl") << "+File:.one\n@TEMPLATE_NAME@\n";
    }
    static void takeSkeleton() { std::filesystem::remove_all("skels"); }
    const std::filesystem::path& path() const { return folder_; }

private:
    std::filesystem::path before_;
    std::filesystem::path folder_;
};

class Wizard : public ::testing::Test {
protected:
    void SetUp() override {
        generated.clear();
        shownMessages.clear();
        askedQuestions.clear();
        answerYes = false;
    }

    // Runs the wizard through the steps; returns its exit status.
    int run(std::deque<Step> steps) {
        HeadlessRuntime runtime(std::move(steps));
        return runWizard(runtime, &recordCall);
    }
    Step record() {
        return [this](HeadlessWindow& w) { looks.push_back(look(w)); };
    }
    static Step click(int feq) {
        return [feq](HeadlessWindow& w) { w.click(feq); };
    }
    static Step key(char k) {
        return [k](HeadlessWindow& w) { w.key(k); };
    }
    static Step type(std::string text) {
        return [text](HeadlessWindow& w) { w.type(text); };
    }
    std::vector<Look> looks;
    InFolder folder_;
};

const std::string kWelcome = "Welcome to the Template Generation Wizard";
const std::string kNames = "Template Name and Label";
const std::string kCodes = "Code Label and File Extensions";
const std::string kTemplate = "~template.gif";

TEST_F(Wizard, PagesButtonsAndTheDefaultButtonAlongTheWay) {
    const int status =
        run({record(), click(Next), record(), click(Next), record(), click(Next), record(), click(Back),
             record(), click(Back), record(), click(Back), record(), click(Next), record(), click(Close)});
    EXPECT_EQ(status, 0);
    const std::vector<Look> expected = {
        {1, false, true, false, Next, kTemplate, kWelcome},
        {2, true, true, false, Next, kTemplate, kNames},
        {3, true, true, false, Next, kTemplate, kCodes},
        {4, true, false, true, Finish, "~finish.gif", "Finish"},
        // Back never moves the default button: the hidden Finish keeps it.
        {3, true, true, false, Finish, kTemplate, kCodes},
        {2, true, true, false, Finish, kTemplate, kNames},
        {1, false, true, false, Finish, kTemplate, kWelcome},
        {2, true, true, false, Next, kTemplate, kNames},
    };
    EXPECT_EQ(looks, expected);
    EXPECT_TRUE(generated.empty());
}

TEST_F(Wizard, EnterDoesNothingWhileTheDefaultButtonIsHidden) {
    run({key('\n'), key('\n'), key('\n'), record(), click(Back), key('\n'), record(), click(Next), record(),
         click(Close)});
    ASSERT_EQ(looks.size(), 3U);
    EXPECT_EQ(looks[0].page, 4);
    EXPECT_EQ(looks[1].page, 3) << "Enter with the hidden Finish as default";
    EXPECT_EQ(looks[2].page, 4);
    EXPECT_TRUE(generated.empty());
}

TEST_F(Wizard, FinishHandsOverTheTypedValuesAndCloses) {
    run({key('\n'), type("My Template"), key('\t'), type("mytpl"), key('\n'), type("Cobol"), key('\t'),
         type("cbl"), key('\t'), type("cpy"), key('\t'), type("txt"), key('\n'), key('\n')});
    ASSERT_EQ(generated.size(), 1U);
    const MYTPLOPTS& r = generated[0];
    EXPECT_STREQ(r.NAME_LONG, "My Template");
    EXPECT_STREQ(r.NAME_SHORT, "mytpl");
    EXPECT_STREQ(r.LANGUAGE, "Cobol");
    EXPECT_STREQ(r.SOURCE_EXT, "cbl");
    EXPECT_STREQ(r.EXTERN_EXT, "cpy");
    EXPECT_STREQ(r.DOC_EXT, "txt");
}

TEST_F(Wizard, FinishWithEveryFieldEmptyStillGenerates) {
    run({click(Next), click(Next), click(Next), click(Finish)});
    ASSERT_EQ(generated.size(), 1U);
    MYTPLOPTS cleared;
    std::memset(&cleared, 0, sizeof cleared);
    EXPECT_EQ(std::memcmp(&generated[0], &cleared, sizeof cleared), 0);
}

TEST_F(Wizard, CancelEscapeAndTheMnemonicsOnEveryPage) {
    for (int page = 1; page <= 4; ++page) {
        for (const Step& leave : {click(Close), key('\x1b')}) {
            std::deque<Step> steps;
            for (int i = 1; i < page; ++i) steps.push_back(key('\n'));
            steps.push_back(leave);
            EXPECT_EQ(run(steps), 0);
        }
    }
    EXPECT_TRUE(generated.empty());
    run({[](HeadlessWindow& w) { w.alt('x'); }, [](HeadlessWindow& w) { w.alt('X'); }, record(),
         [](HeadlessWindow& w) { w.alt('b'); }, record(), [](HeadlessWindow& w) { w.alt('f'); }, record(),
         click(Close)});
    ASSERT_EQ(looks.size(), 3U);
    EXPECT_EQ(looks[0].page, 3);
    EXPECT_EQ(looks[1].page, 2);
    EXPECT_EQ(looks[2].page, 2) << "Alt+F does nothing while Finish is hidden";
    EXPECT_TRUE(generated.empty());
}

TEST_F(Wizard, HelpChangesNothing) {
    run({key('\n'), record(), click(HelpButton), record(), click(Close)});
    EXPECT_EQ(looks.at(0), looks.at(1));
}

// Enter keeps the focus in the entry; what was typed is stored before Next acts, so the refresh
// that comes with the next page does not wipe it out.
TEST_F(Wizard, TypedTextSurvivesEnterNextAndBack) {
    std::string shownAfterBack;
    run({key('\n'), type("Kept Name"), key('\n'), click(Back),
         [&](HeadlessWindow& w) { shownAfterBack = w.texts[MytploptsNameLong]; }, key('\n'), key('\n'),
         key('\n')});
    EXPECT_EQ(shownAfterBack, "Kept Name");
    ASSERT_EQ(generated.size(), 1U);
    EXPECT_STREQ(generated[0].NAME_LONG, "Kept Name");
}

struct StoreCase {
    const char* action;
    Step act;
    ui::Event last;
};

// Whatever ends the typing (a key that leaves the focus where it is, a click that takes it, or
// closing), the entry stores its text and reports it before the button's or the window's event.
TEST(WindowEvents, AFocusedChangedEntryStoresBeforeAButtonOrCloseActs) {
    const std::vector<StoreCase> cases = {
        {"Enter", [](HeadlessWindow& w) { w.key('\n'); }, {ui::EventKind::Accepted, Next}},
        {"Alt+X", [](HeadlessWindow& w) { w.alt('x'); }, {ui::EventKind::Accepted, Next}},
        {"click", [](HeadlessWindow& w) { w.click(Back); }, {ui::EventKind::Accepted, Back}},
        {"Esc", [](HeadlessWindow& w) { w.key('\x1b'); }, {ui::EventKind::CloseWindow, 0}},
    };
    for (const StoreCase& c : cases) {
        Title title{};
        MYTPLOPTS record{};
        const std::array<ui::Variable, 7> variables = bindVariables(title, record);
        std::deque<Step> none;
        HeadlessWindow w(kWizardWindow, variables, none);
        w.enable(Back);
        w.select(Sheet, 2);  // the focus goes to the template-name entry
        w.type("Typed");
        c.act(w);
        ui::Event first{}, second{};
        ASSERT_TRUE(w.nextEvent(first)) << c.action;
        ASSERT_TRUE(w.nextEvent(second)) << c.action;
        EXPECT_EQ(first.kind, ui::EventKind::Accepted) << c.action;
        EXPECT_EQ(first.feq, MytploptsNameLong) << c.action;
        EXPECT_EQ(second.kind, c.last.kind) << c.action;
        EXPECT_EQ(second.feq, c.last.feq) << c.action;
        EXPECT_STREQ(record.NAME_LONG, "Typed") << c.action;
    }
}

// The files a skeleton on standard input could write: the short name (in the generator's on-disk
// spelling), then letters and dots; on Windows the short name in any case, as its file systems
// match names.
TEST_F(Wizard, TheFilesASkeletonOnStandardInputCouldWrite) {
    for (const char8_t* name : {u8"kept.one", u8"keptX", u8"kept..Two", u8"KEPT.TWO", u8"kept", u8"kept1",
                                u8"kep.one", u8"kept.one~", u8"k\u00e9pt.one"})
        std::ofstream(std::filesystem::path(name)) << "mine";
    std::filesystem::create_directory("kept.dir");
#ifdef _WIN32
    const std::vector<std::string> kept = {"KEPT.TWO", "kept..Two", "kept.one", "keptX"};
#else
    const std::vector<std::string> kept = {"kept..Two", "kept.one", "keptX"};
#endif
    EXPECT_EQ(couldBeWritten("kept"), kept);
    EXPECT_EQ(couldBeWritten("k\xe9pt"), std::vector<std::string>{"k\xc3\xa9pt.one"});  // the code page's é
}

// --- where nobody would see the generator's messages (on Windows: plinthor_exe_no_skeleton and
// plinthor_exe_unwritable_output)
#ifndef _WIN32

// One standard stream of this process, put somewhere else for the length of a test, as if the
// program had been started with it so.
class Redirected {
public:
    Redirected(int fd, int to) : fd_(fd), saved_(dup(fd)) {
        std::fflush(nullptr);
        if (to >= 0) {
            dup2(to, fd);
            close(to);
        } else {
            close(fd);
        }
        classifyStandardStreams();
    }
    ~Redirected() {
        std::fflush(nullptr);
        dup2(saved_, fd_);
        close(saved_);
        classifyStandardStreams();
    }
    Redirected(const Redirected&) = delete;
    Redirected& operator=(const Redirected&) = delete;

private:
    int fd_;
    int saved_;
};

int devNull() {
    return open("/dev/null", O_RDWR);
}

// A pipe with a skeleton's worth of text in it, its writing end closed; the reading end.
int pipeHolding(std::string_view text) {
    int ends[2];
    if (pipe(ends) != 0) return -1;
    EXPECT_EQ(write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(ends[1]);
    return ends[0];
}

// A file that standard error goes to instead of a terminal; what reached it.
struct ErrorFile {
    std::FILE* file = std::tmpfile();
    int fd() const { return dup(fileno(file)); }
    std::string text() const {
        std::string t;
        std::rewind(file);
        for (int c; (c = std::fgetc(file)) != EOF;) t.push_back(static_cast<char>(c));
        return t;
    }
    ~ErrorFile() { std::fclose(file); }
};

TEST_F(Wizard, WithoutASkeletonOrAStandardInputFinishSaysSoAndKeepsEverything) {
    InFolder::takeSkeleton();
    const Redirected input(STDIN_FILENO, devNull());
    std::vector<std::string> messages;
    bool closedAfterMessage = true;
    const int status = run({key('\n'), type("Kept Name"), key('\t'), type("kept"), key('\n'), key('\n'),
                            click(Finish), record(),
                            [&](HeadlessWindow& w) {
                                messages = shownMessages;
                                closedAfterMessage = w.closed;
                                InFolder::putSkeleton();
                            },
                            click(Finish)});
    EXPECT_EQ(status, 0);
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_EQ(messages[0], "could not open .//skels//template.skl\nin the folder " + folder_.path().string());
    EXPECT_FALSE(closedAfterMessage);
    ASSERT_EQ(looks.size(), 1U);
    EXPECT_EQ(looks[0].page, 4);
    EXPECT_TRUE(looks[0].finishVisible);
    // Once the skeleton is there, Finish generates from the values typed before.
    ASSERT_EQ(generated.size(), 1U);
    EXPECT_STREQ(generated[0].NAME_LONG, "Kept Name");
    EXPECT_STREQ(generated[0].NAME_SHORT, "kept");
}

struct InputCase {
    const char* what;
    bool skeleton;
    std::function<int()> input;
    bool generates;
};

// The generator falls back to standard input without a skeleton: the wizard stands aside wherever
// that input can hold one.
TEST_F(Wizard, FinishGeneratesWhereverTheSkeletonCanComeFrom) {
    const InputCase cases[] = {
        {"no skeleton, a pipe", false, [] { return pipeHolding("+File:.one\n"); }, true},
        {"no skeleton, a file", false, [] { return fileno(std::tmpfile()); }, true},
        {"no skeleton, /dev/null", false, devNull, false},
        {"a skeleton, /dev/null", true, devNull, true},
        {"a skeleton, a pipe", true, [] { return pipeHolding(""); }, true},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.what);
        generated.clear();
        shownMessages.clear();
        c.skeleton ? InFolder::putSkeleton() : InFolder::takeSkeleton();
        const Redirected input(STDIN_FILENO, c.input());
        // Where Finish does not close the window, Cancel does.
        run({click(Next), click(Next), click(Next), click(Finish), click(Close)});
        EXPECT_EQ(generated.size(), c.generates ? 1U : 0U);
        EXPECT_EQ(shownMessages.size(), c.generates ? 0U : 1U);
    }
}

// What the generator writes to standard error while nobody looks is shown before the window
// closes, and still reaches standard error.
std::int32_t STRANDEL_CALL complain(MYTPLOPTS) {
    std::fputs("could not open kept.one\n", stderr);
    std::fputs("could not open kept.two\n", stderr);
    return 0;
}

TEST_F(Wizard, ProblemsOnAnUnseenStandardErrorAreShownAndPassedOn) {
    const ErrorFile error;
    {
        const Redirected to(STDERR_FILENO, error.fd());
        HeadlessRuntime runtime({click(Next), click(Next), click(Next), click(Finish)});
        EXPECT_EQ(runWizard(runtime, &complain), 0);
        std::fputs("after the call\n", stderr);
    }
    ASSERT_EQ(shownMessages.size(), 1U);
    EXPECT_EQ(shownMessages[0], "could not open kept.one\ncould not open kept.two\n");
    EXPECT_EQ(error.text(), "could not open kept.one\ncould not open kept.two\nafter the call\n");
}

TEST_F(Wizard, NothingOnStandardErrorShowsNothing) {
    const ErrorFile error;
    {
        const Redirected to(STDERR_FILENO, error.fd());
        run({click(Next), click(Next), click(Next), click(Finish)});
    }
    EXPECT_TRUE(shownMessages.empty());
    EXPECT_EQ(generated.size(), 1U);
}

// A terminal on standard error: the user sees the lines there, and no box repeats them.
TEST_F(Wizard, ProblemsOnATerminalAreLeftToTheTerminal) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    {
        const Redirected to(STDERR_FILENO, open(ptsname(master), O_RDWR | O_NOCTTY));
        HeadlessRuntime runtime({click(Next), click(Next), click(Next), click(Finish)});
        runWizard(runtime, &complain);
    }
    EXPECT_TRUE(shownMessages.empty());
    char seen[256] = {};
    const ssize_t n = read(master, seen, sizeof seen - 1);
    close(master);
    EXPECT_NE(std::string_view(seen, n > 0 ? static_cast<std::size_t>(n) : 0).find("could not open kept.one"),
              std::string_view::npos);
}

// --- the standard streams as the program was started with them

constexpr int kClosed = -1;

bool isNullDevice(int fd) {
    struct stat got {
    }, null{};
    return fstat(fd, &got) == 0 && stat("/dev/null", &null) == 0 && got.st_rdev == null.st_rdev &&
           S_ISCHR(got.st_mode);
}

// A stream closed at start keeps its number taken by the null device, so the next file opened
// (the display's connection) cannot become it, and is missing for good.
TEST(StandardStreams, AStreamClosedAtStartIsMissingAndHeld) {
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        SCOPED_TRACE(fd);
        int next = -1;
        bool held = false;
        StreamKinds kinds{};
        {
            // Nothing is said while the stream, maybe the test's own output, is away.
            const Redirected closed(fd, kClosed);
            next = open("/dev/zero", O_RDONLY);
            close(next);
            held = isNullDevice(fd);
            kinds = {standardInputKind(), standardErrorKind()};
        }
        EXPECT_NE(next, fd) << "a file opened later took the closed stream's number";
        EXPECT_TRUE(held);
        EXPECT_EQ(kinds.input == StreamKind::Missing, fd == STDIN_FILENO);
        EXPECT_EQ(kinds.error == StreamKind::Missing, fd == STDERR_FILENO);
    }
}

// Started without standard input: whatever holds descriptor 0 later is not the user's, and no
// skeleton is read from it.
TEST_F(Wizard, WithoutAStandardInputAtStartNoSkeletonIsReadFromWhatCameLater) {
    InFolder::takeSkeleton();
    const Redirected closed(STDIN_FILENO, kClosed);
    const int later = pipeHolding("+File:.one\n");
    dup2(later, STDIN_FILENO);
    close(later);
    run({click(Next), click(Next), click(Next), click(Finish), click(Close)});
    EXPECT_TRUE(generated.empty());
    ASSERT_EQ(shownMessages.size(), 1U);
    EXPECT_TRUE(shownMessages[0].starts_with("could not open .//skels//template.skl\nin the folder "));
}

// --- a fatal end inside the generator, or inside the scanner's dry run

std::int32_t STRANDEL_CALL readFails(MYTPLOPTS) {
    std::fputs("input in flex scanner failed\n", stderr);
    std::exit(2);
}

struct FatalCase {
    const char* where;
    std::function<void()> prepare;
    Generate generate;
};

// The process ends with the generator's status, and its line reaches both the real standard error
// and a box.
TEST_F(Wizard, AFatalEndInsideACallLosesNothing) {
    const FatalCase cases[] = {
        {"in the call", [] {}, &readFails},
        // The first read of the process's own memory, at address 0, fails with EIO.
        {"in the dry run",
         [] {
             std::filesystem::remove("skels/template.skl");
             std::filesystem::create_symlink("/proc/self/mem", "skels/template.skl");
         },
         &recordCall},
    };
    for (const FatalCase& c : cases) {
        SCOPED_TRACE(c.where);
        InFolder::putSkeleton();
        c.prepare();
        const ErrorFile error;
        const ErrorFile boxes;
        EXPECT_EXIT(
            {
                dup2(error.fd(), STDERR_FILENO);
                classifyStandardStreams();
                boxRecord = boxes.file;
                HeadlessRuntime runtime({click(Next), click(Next), click(Next), click(Finish)});
                runWizard(runtime, c.generate);
            },
            ::testing::ExitedWithCode(2), "");
        EXPECT_EQ(error.text(), "input in flex scanner failed\n");
        EXPECT_EQ(boxes.text(), "input in flex scanner failed\n");
    }
}

// --- files in the way

struct ReplaceCase {
    const char* what;
    std::function<void()> prepare;
    bool yes;
    std::vector<std::string> named;  // in the question; none: no question
    bool generates;
};

std::string folderLine(const std::filesystem::path& folder) {
    return "These files in the folder " + folder.string() + " will be replaced:\n";
}

TEST_F(Wizard, FilesThatTheRunWouldReplaceAreNamedAndKeptUnlessTheUserSaysYes) {
    const auto file = [](const char* name) { return [name] { std::ofstream(name) << "mine"; }; };
    const ReplaceCase cases[] = {
        {"none there", [] {}, false, {}, true},
        {"one there, No", file("kept.one"), false, {"kept.one"}, false},
        {"one there, Yes", file("kept.one"), true, {"kept.one"}, true},
        {"a link to nowhere",
         [] { std::filesystem::create_symlink("nowhere", "kept.one"); },
         false,
         {"kept.one"},
         false},
        {"a folder, which is not replaced",
         [] { std::filesystem::create_directory("kept.one"); },
         false,
         {},
         true},
        {"another name only", file("kept.two"), false, {}, true},
    };
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        generated.clear();
        askedQuestions.clear();
        std::filesystem::remove_all("kept.one");
        std::filesystem::remove_all("kept.two");
        c.prepare();
        answerYes = c.yes;
        looks.clear();
        run({key('\n'), key('\t'), type("kept"), key('\n'), key('\n'), click(Finish), record(),
             click(Close)});
        EXPECT_EQ(generated.size(), c.generates ? 1U : 0U);
        if (c.named.empty()) {
            EXPECT_TRUE(askedQuestions.empty());
            continue;
        }
        ASSERT_EQ(askedQuestions.size(), 1U);
        std::string expected = folderLine(folder_.path());
        for (const std::string& name : c.named) expected += "    " + name + "\n";
        EXPECT_EQ(askedQuestions[0], expected + "Replace them?");
        if (!c.yes) {
            // No: the wizard is still on its last page, and the file is as it was.
            ASSERT_EQ(looks.size(), 1U);
            EXPECT_EQ(looks[0].page, 4);
            EXPECT_TRUE(looks[0].finishVisible);
            if (std::filesystem::is_regular_file("kept.one")) {
                std::ifstream in("kept.one");
                EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "mine");
            }
        }
    }
}

// A skeleton on standard input is read once, by the generator: every file whose name it could
// write (the short name, then letters and dots) is named before.
TEST_F(Wizard, WithTheSkeletonOnStandardInputEveryFileItCouldWriteIsNamed) {
    InFolder::takeSkeleton();
    for (const char* name :
         {"kept.one", "keptX", "kept..Two", "kept", "kept1", "kep.one", "kept.one~", "Kept.one"})
        std::ofstream(name) << "mine";
    std::filesystem::create_directory("kept.dir");
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        generated.clear();
        askedQuestions.clear();
        answerYes = yes;
        const Redirected input(STDIN_FILENO, pipeHolding("+File:.one\n"));
        run({key('\n'), key('\t'), type("kept"), key('\n'), key('\n'), click(Finish), click(Close)});
        ASSERT_EQ(askedQuestions.size(), 1U);
        EXPECT_EQ(askedQuestions[0],
                  "The skeleton comes from standard input, so these files in the folder " +
                      folder_.path().string() +
                      " may be replaced:\n    kept..Two\n    kept.one\n    keptX\nReplace them?");
        EXPECT_EQ(generated.size(), yes ? 1U : 0U);
    }
    std::filesystem::remove("kept.one");
    std::filesystem::remove("keptX");
    std::filesystem::remove("kept..Two");
    askedQuestions.clear();
    generated.clear();
    const Redirected input(STDIN_FILENO, pipeHolding("+File:.one\n"));
    run({key('\n'), key('\t'), type("kept"), key('\n'), key('\n'), click(Finish)});
    EXPECT_TRUE(askedQuestions.empty());
    EXPECT_EQ(generated.size(), 1U);
}

// A pipe in the skeleton's place is read by the generator alone: the dry run would use it up, and
// opening it waits for a writer. Its names count as a skeleton on standard input's do.
TEST_F(Wizard, ASkeletonThatIsAPipeIsLeftToTheGenerator) {
    InFolder::takeSkeleton();
    std::filesystem::create_directory("skels");
    ASSERT_EQ(mkfifo("skels/template.skl", 0600), 0);
    std::ofstream("kept.one") << "mine";
    answerYes = false;
    run({key('\n'), key('\t'), type("kept"), key('\n'), key('\n'), click(Finish), click(Close)});
    ASSERT_EQ(askedQuestions.size(), 1U);
    EXPECT_EQ(askedQuestions[0], "The skeleton can be read only once, so these files in the folder " +
                                     folder_.path().string() +
                                     " may be replaced:\n    kept.one\nReplace them?");
    EXPECT_TRUE(generated.empty());
    std::filesystem::remove_all("skels");
}

// --- the folder as the system spells it

TEST_F(Wizard, TheMissingSkeletonBoxNamesTheFolderInUtf8) {
    struct FolderCase {
        const char* on_disk;
        const char* shown;
    };
    const FolderCase cases[] = {
        {"\xd0\x9f\xd0\xb0\xd0\xbf\xd0\xba\xd0\xb0", "\xd0\x9f\xd0\xb0\xd0\xbf\xd0\xba\xd0\xb0"},  // Папка
        {"\xce\xb1\xe6\x96\x87", "\xce\xb1\xe6\x96\x87"},                                          // α文
        {"caf\xe9", "caf\xef\xbf\xbd"},  // a Latin-1 byte, no UTF-8: U+FFFD
    };
    const Redirected input(STDIN_FILENO, devNull());
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.shown);
        shownMessages.clear();
        const std::filesystem::path inner = folder_.path() / c.on_disk;
        std::filesystem::create_directory(inner);
        std::filesystem::current_path(inner);
        run({click(Next), click(Next), click(Next), click(Finish), click(Close)});
        std::filesystem::current_path(folder_.path());
        ASSERT_EQ(shownMessages.size(), 1U);
        EXPECT_EQ(shownMessages[0], "could not open .//skels//template.skl\nin the folder " +
                                        folder_.path().string() + "/" + c.shown);
    }
}

#endif

}  // namespace
}  // namespace plinthor
