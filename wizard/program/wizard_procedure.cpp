// SPDX-License-Identifier: MIT
// wizard_procedure.cpp - the wizard's pages and buttons.
#include "wizard_procedure.hpp"

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "folder_files.hpp"
#include "io/process_environment.hpp"
#include "io/skeleton.hpp"
#include "plan/front_end.hpp"
#include "standard_streams.hpp"
#include "wizard_window.hpp"

namespace plinthor {

namespace {

using ui::EventKind;
using ui::Property;

struct PageEntry {
    std::string_view image;
    std::string_view title;
};

constexpr std::array<PageEntry, 4> kPages{{
    {"~template.gif", "Welcome to the Template Generation Wizard"},
    {"~template.gif", "Template Name and Label"},
    {"~template.gif", "Code Label and File Extensions"},
    {"~finish.gif", "Finish"},
}};
constexpr std::uint8_t kLastPage = kPages.size();

void assign(Title& title, std::string_view text) {
    title.fill(' ');
    std::memcpy(title.data(), text.data(), std::min(text.size(), title.size()));
}

void showPage(ui::Window& window, std::uint8_t page, Title& title) {
    const PageEntry& p = kPages[page - 1u];
    window.setProperty(WizardImage, Property::Text, p.image);
    assign(title, p.title);
    window.refreshAll();
    window.select(Sheet, page);
}

void next(ui::Window& window, std::uint8_t& page, Title& title) {
    if (page != kLastPage) ++page;
    if (page == kLastPage) {
        window.setProperty(Next, Property::Default, "0");
        window.hide(Next);
        window.setProperty(Finish, Property::Default, "1");
        window.unhide(Finish);
    } else {
        window.enable(Back);
        window.setProperty(Next, Property::Default, "1");
    }
    showPage(window, page, title);
}

// Back leaves the default button where it is: after a visit to the last page the hidden Finish
// keeps it until a Next lands on page 2 or 3.
void back(ui::Window& window, std::uint8_t& page, Title& title) {
    if (page != 1) --page;
    if (page == 1) {
        window.disable(Back);
    } else {
        window.hide(Finish);
        window.unhide(Next);
        window.enable(Back);
    }
    showPage(window, page, title);
}

// What the generator says when it finds no skeleton.
constexpr std::string_view kNoSkeleton = "could not open " STRANDEL_SKELETON_PATH "\n";

// The generator reports its problems on standard error only, and ends the process on a fatal one.
// While a WatchedErrors lives, what goes to a standard error nobody sees is caught, and shown in a
// box when it ends: at the end of its scope, or from the exit handler when the process ends inside
// it (the exit status stays the one the generator chose). Whatever was caught reaches the real
// standard error as well.
class WatchedErrors {
public:
    WatchedErrors(ui::Window& window, bool fromInput) : window_(window), fromInput_(fromInput) {
        static const int registered = std::atexit(&reportAtExit);
        static_cast<void>(registered);
        if (isSeen(standardErrorKind())) return;
        capture_.emplace();
        active_ = this;
    }
    ~WatchedErrors() { report(); }
    WatchedErrors(const WatchedErrors&) = delete;
    WatchedErrors& operator=(const WatchedErrors&) = delete;

private:
    void report() {
        if (!capture_) return;
        active_ = nullptr;
        std::string problems = capture_->end();
        capture_.reset();
        // Without a skeleton file the generator says so before it reads standard input, as the
        // user chose; that is no problem.
        if (fromInput_ && problems.starts_with(kNoSkeleton)) problems.erase(0, kNoSkeleton.size());
        if (!problems.empty()) window_.message(problems);
    }
    static void reportAtExit() {
        if (active_) active_->report();
    }

    static inline WatchedErrors* active_ = nullptr;  // the one catching now, if any
    ui::Window& window_;
    bool fromInput_;
    std::optional<ErrorCapture> capture_;
};

// Where the skeleton's names come from: the dry run, or none when the skeleton can be read only
// once, by the generator.
enum class Names { FromDryRun, FromInput, FromPipe };

// The box that asks before files are replaced; lines of UTF-8.
std::string replaceQuestion(const std::vector<std::string>& names, Names from) {
    std::string text =
        from == Names::FromInput  ? "The skeleton comes from standard input, so these files in the folder "
        : from == Names::FromPipe ? "The skeleton can be read only once, so these files in the folder "
                                  : "These files in the folder ";
    text += currentFolder();
    text += from != Names::FromDryRun ? " may be replaced:\n" : " will be replaced:\n";
    for (const std::string& name : names) text += "    " + name + "\n";
    text += "Replace them?";
    return text;
}

// Where nobody would see the generator's messages, the wizard tells the user itself: before the
// call, when the generator would find no skeleton and fall back to a standard input with nothing
// in it; after it, what it wrote there. A skeleton missing while standard input brings one is no
// problem: the user chose that way. Files the run would replace are named first, and replaced
// only if the user says so. Returns whether the call was made.
bool generateWithMessages(ui::Window& window, Generate generate, const MYTPLOPTS& record) {
    // A pipe in the skeleton's place would be used up by the dry run (and opening it waits for a
    // writer): the generator alone reads it.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(strandel::kSkeletonPath, error);
    const bool pipe = !error && std::filesystem::exists(status) &&
                      !std::filesystem::is_regular_file(status) && !std::filesystem::is_directory(status);
    strandel::ProcessEnvironment environment;
    std::unique_ptr<strandel::ByteSource> skeleton =
        pipe ? nullptr : environment.openForReading(strandel::kSkeletonPath);
    const bool fromInput = !skeleton && !pipe;
    if (fromInput && !canSupplySkeleton(standardInputKind())) {
        window.message(std::string(kNoSkeleton) + "in the folder " + currentFolder());
        return false;
    }
    std::vector<std::string> existing;
    if (fromInput || pipe) {
        // Such a skeleton can be read once only, by the generator: every name it could give counts.
        const std::string_view shortName(record.NAME_SHORT,
                                         strnlen(record.NAME_SHORT, sizeof record.NAME_SHORT));
        existing = couldBeWritten(shortName);
    } else {
        std::vector<std::string> names;
        {
            const WatchedErrors watched(window, false);  // the scanner may end the process
            for (strandel::PlannedFile& file : strandel::dryRun(record, std::move(skeleton)).files)
                names.push_back(std::move(file.name));
        }
        existing = inTheWay(names);
    }
    const Names from = fromInput ? Names::FromInput : pipe ? Names::FromPipe : Names::FromDryRun;
    if (!existing.empty() && !window.ask(replaceQuestion(existing, from))) return false;

    const WatchedErrors watched(window, fromInput);
    generate(record);  // a copy, by value; the result is not looked at
    return true;
}

}  // namespace

std::array<ui::Variable, 7> bindVariables(Title& title, MYTPLOPTS& record) {
    using Type = ui::Variable::Type;
    return {{
        {Type::Padded, title.data(), title.size()},
        {Type::Terminated, record.NAME_LONG, sizeof record.NAME_LONG},
        {Type::Terminated, record.NAME_SHORT, sizeof record.NAME_SHORT},
        {Type::Terminated, record.LANGUAGE, sizeof record.LANGUAGE},
        {Type::Terminated, record.SOURCE_EXT, sizeof record.SOURCE_EXT},
        {Type::Terminated, record.EXTERN_EXT, sizeof record.EXTERN_EXT},
        {Type::Terminated, record.DOC_EXT, sizeof record.DOC_EXT},
    }};
}

int runWizard(ui::Runtime& runtime, Generate generate) {
    Title title;
    title.fill(' ');
    std::uint8_t page = 1;
    MYTPLOPTS record{};

    const std::array<ui::Variable, 7> variables = bindVariables(title, record);
    const std::unique_ptr<ui::Window> window = runtime.open(kWizardWindow, variables);
    showPage(*window, page, title);

    ui::Event event{};
    while (window->nextEvent(event)) {
        switch (event.feq) {
            case Sheet:
                if (event.kind != EventKind::CloseWindow) window->refreshAll();
                break;
            case Next:
                if (event.kind == EventKind::Accepted) next(*window, page, title);
                break;
            case Back:
                if (event.kind == EventKind::Accepted) back(*window, page, title);
                break;
            case Finish:
                // Without a skeleton the wizard stays on its last page, every value kept, until the
                // user has put one in place.
                if (event.kind == EventKind::Accepted && generateWithMessages(*window, generate, record))
                    window->post(EventKind::CloseWindow);
                break;
            case Close:
                if (event.kind == EventKind::Accepted) window->post(EventKind::CloseWindow);
                break;
            default: break;
        }
    }
    window->close();
    return 0;
}

}  // namespace plinthor
