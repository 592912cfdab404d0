// SPDX-License-Identifier: MIT
// main.cpp - strandel, the generator on the command line: the six values as options or from a
// file, checked as the wizard's entries check them, then the same call the wizard makes. Files
// that exist are left alone unless asked, and that is decided before anything is written.
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "codepage.hpp"
#include "io/file_names.hpp"
#include "io/process_environment.hpp"
#include "io/skeleton.hpp"
#include "language/record.hpp"
#include "plan/dry_run.hpp"
#include "strandel.h"
#include "unicode.hpp"

#if defined(_WIN32)
#  include <direct.h>
#  include <windows.h>
// After windows.h, whose types it uses.
#  include <shellapi.h>
#else
#  include <unistd.h>
#endif

namespace {

using strandel::Field;

constexpr const char* kProgram = "strandel";

// The six values, by the names of their options and of their keys in a values file.
struct ValueOption {
    const char* key;
    Field field;
};
constexpr std::array<ValueOption, 6> kValueOptions{{
    {"name", Field::NameLong},
    {"short", Field::NameShort},
    {"language", Field::Language},
    {"source-ext", Field::SourceExt},
    {"extern-ext", Field::ExternExt},
    {"doc-ext", Field::DocExt},
}};

// A field holds its text and the NUL after it.
std::size_t capacity(Field field) {
    return strandel::kFieldSlots[static_cast<std::size_t>(field)].capacity - 1;
}

struct UsageError {
    std::string message;
};

struct Arguments {
    std::array<std::optional<std::string>, kValueOptions.size()> values;  // UTF-8, as given
    std::array<std::string, kValueOptions.size()> origins;                // of a value from a file
    std::optional<std::string> valuesFile;
    std::optional<std::string> directory;
    bool dryRun = false;
    bool force = false;
    bool help = false;
    bool version = false;
};

// --- text

std::string codePoint(char32_t c) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
    return buffer;
}

// A value as the wizard's entry for it would take it: characters of the code page that the entry
// can hold, no control characters, no more than the field holds. `where` tells a value from a
// file apart.
std::string fieldBytes(const ValueOption& option, std::string_view utf8, const std::string& where) {
    const std::string named = std::string("--") + option.key + where + ": ";
    const std::optional<std::u32string> text = ui::unicode::fromUtf8(utf8);
    if (!text) throw UsageError{named + "not valid UTF-8 text"};
    std::string bytes;
    for (const char32_t c : *text) {
        const std::optional<unsigned char> byte = ui::codepage::fromUnicode(c);
        if (!byte)
            throw UsageError{named + "only characters of the Windows-1252 code page, not " + codePoint(c)};
        if (*byte < 0x20 || *byte == 0x7F)
            throw UsageError{named + "no control characters, not " + codePoint(c)};
        bytes.push_back(static_cast<char>(*byte));
    }
    const std::size_t most = capacity(option.field);
    if (bytes.size() > most)
        throw UsageError{named + "at most " + std::to_string(most) + " characters, not " +
                         std::to_string(bytes.size())};
    return bytes;
}

// --- the platform

#if defined(_WIN32)
std::wstring widen(const std::string& utf8) {
    std::u16string units;
    for (const char32_t c : ui::unicode::fromUtf8(utf8).value_or(U"")) ui::unicode::appendUtf16(units, c);
    return std::wstring(units.begin(), units.end());
}

// A lone surrogate becomes bytes that strict UTF-8 refuses, so that the value is reported.
std::string narrow(const wchar_t* wide) {
    std::string out;
    const std::wstring_view units(wide);
    for (const char32_t c : ui::unicode::fromUtf16(std::u16string(units.begin(), units.end())))
        ui::unicode::appendUtf8(out, c);
    return out;
}

std::vector<std::string> commandLine() {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; wide && i < count; ++i) args.push_back(narrow(wide[i]));
    LocalFree(wide);
    return args;
}

std::FILE* openForReading(const std::string& path) {
    return _wfopen(widen(path).c_str(), L"rb");
}
bool changeDirectory(const std::string& path) {
    return _wchdir(widen(path).c_str()) == 0;
}
constexpr const char* kNullDevice = "NUL";

// The name as the generator's _open takes it; a link counts as the file it names.
std::optional<std::uint64_t> fileSize(const std::string& name) {
    struct _stat64 st {};
    if (_stat64(name.c_str(), &st) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}
bool exists(const std::string& name) {
    return fileSize(name).has_value();
}
#else
std::FILE* openForReading(const std::string& path) {
    return std::fopen(path.c_str(), "rb");
}
bool changeDirectory(const std::string& path) {
    return chdir(path.c_str()) == 0;
}
constexpr const char* kNullDevice = "/dev/null";

std::optional<std::uint64_t> fileSize(const std::string& name) {
    struct stat st {};
    if (stat(name.c_str(), &st) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}
// A link whose target is missing exists too: the generator would create its target.
bool exists(const std::string& name) {
    struct stat st {};
    return lstat(name.c_str(), &st) == 0;
}
#endif

void say(const std::string& line) {
    std::fputs(line.c_str(), stderr);
    std::fputc('\n', stderr);
}

// --- the command line

const ValueOption* valueOption(std::string_view key) {
    for (const ValueOption& option : kValueOptions)
        if (key == option.key) return &option;
    return nullptr;
}

std::size_t indexOf(const ValueOption& option) {
    return static_cast<std::size_t>(&option - kValueOptions.data());
}

Arguments parse(const std::vector<std::string>& args) {
    Arguments a;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string name;
        std::optional<std::string> attached;
        if (arg.rfind("--", 0) == 0 && arg.size() > 2) {
            const std::size_t eq = arg.find('=');
            name = arg.substr(0, eq);
            if (eq != std::string::npos) attached = arg.substr(eq + 1);
        } else if (arg == "-h") {
            name = "--help";
        } else if (arg.rfind("-C", 0) == 0) {
            name = "--directory";
            if (arg.size() > 2) attached = arg.substr(2);
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw UsageError{"unknown option '" + arg + "'"};
        } else {
            throw UsageError{"unexpected argument '" + arg + "'"};
        }
        const std::string shown = arg.rfind("--", 0) == 0 ? name : arg.substr(0, 2);
        const auto value = [&]() -> std::string {
            if (attached) return *attached;
            if (i + 1 >= args.size()) throw UsageError{shown + " needs a value"};
            return args[++i];
        };
        const auto flag = [&](bool& set) {
            if (attached) throw UsageError{shown + " takes no value"};
            set = true;
        };
        if (const ValueOption* option =
                name.size() > 2 ? valueOption(std::string_view(name).substr(2)) : nullptr) {
            a.values[indexOf(*option)] = value();
        } else if (name == "--values") {
            a.valuesFile = value();
        } else if (name == "--directory") {
            a.directory = value();
        } else if (name == "--dry-run") {
            flag(a.dryRun);
        } else if (name == "--force") {
            flag(a.force);
        } else if (name == "--help") {
            flag(a.help);
        } else if (name == "--version") {
            flag(a.version);
        } else {
            throw UsageError{"unknown option '" + name + "'"};
        }
    }
    return a;
}

// key=value lines; blank lines and lines that start with '#' are skipped, a CR before the line
// end is dropped, and the value is everything after the first '=', blanks included.
void readValuesFile(const std::string& path, Arguments& a) {
    std::FILE* f = openForReading(path);
    if (!f) throw UsageError{"cannot read the values file " + path + ": " + std::strerror(errno)};
    std::string data;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) data.append(buffer, n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) throw UsageError{"cannot read the values file " + path};
    if (data.rfind("\xEF\xBB\xBF", 0) == 0) data.erase(0, 3);

    std::array<bool, kValueOptions.size()> given{};
    for (std::size_t i = 0; i < a.values.size(); ++i) given[i] = a.values[i].has_value();
    std::size_t lineNumber = 0;
    for (std::size_t at = 0; at < data.size();) {
        std::size_t end = data.find('\n', at);
        if (end == std::string::npos) end = data.size();
        std::string line = data.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const std::string where = path + " line " + std::to_string(lineNumber);
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) throw UsageError{where + ": not a key=value line"};
        const ValueOption* option = valueOption(std::string_view(line).substr(0, eq));
        if (!option) throw UsageError{where + ": unknown key '" + line.substr(0, eq) + "'"};
        // The command line wins over the file.
        if (!given[indexOf(*option)]) {
            a.values[indexOf(*option)] = line.substr(eq + 1);
            a.origins[indexOf(*option)] = " (" + where + ")";
        }
    }
}

// --- help

std::string help() {
    std::string text = std::string("Usage: ") + kProgram +
                       " [OPTION]...\n"
                       "Writes a new template's files from the skeleton skels/template.skl of the\n"
                       "current folder, filling in six values, as the plinthor wizard does.\n\n"
                       "  -C, --directory DIR    work in DIR instead of the current folder\n";
    const std::array<const char*, kValueOptions.size()> meaning = {
        "template name",         "short name, the start of every file name", "source language name",
        "source file extension", "external source file extension",           "documentation file extension"};
    for (std::size_t i = 0; i < kValueOptions.size(); ++i) {
        std::string option = std::string("      --") + kValueOptions[i].key + " TEXT";
        option.resize(25, ' ');
        text += option + meaning[i] + " (at most " + std::to_string(capacity(kValueOptions[i].field)) + ")\n";
    }
    text +=
        "      --values FILE      the values from FILE, in key=value lines\n"
        "                         (name=Ledger Report); options given as well win\n"
        "      --dry-run          list the files that would be written, with their\n"
        "                         sizes, and write nothing\n"
        "      --force            overwrite files that exist already\n"
        "  -h, --help             show this help and exit\n"
        "      --version          show the version and exit\n\n"
        "Values are used as given, in characters of the Windows-1252 code page; a\n"
        "value left out is empty. Text before the skeleton's first +File: line goes to\n"
        "standard output; the list of files written goes to standard error.\n\n"
        "Exit status: 0 done; 1 files exist already and nothing was written; 2 a usage\n"
        "error, or the generator could not do all it was asked.\n";
    return text;
}

#define STRANDEL_TEXT2(x) #x
#define STRANDEL_TEXT(x) STRANDEL_TEXT2(x)
constexpr const char* kVersion = STRANDEL_TEXT(STRANDEL_VERSION_MAJOR) "." STRANDEL_TEXT(
    STRANDEL_VERSION_MINOR) "." STRANDEL_TEXT(STRANDEL_VERSION_PATCH);

// --- the run

int run(const std::vector<std::string>& args) {
    Arguments a;
    MYTPLOPTS record{};
    try {
        a = parse(args);
        if (a.help) {
            std::fputs(help().c_str(), stdout);
            return 0;
        }
        if (a.version) {
            std::printf("%s %s\n", kProgram, kVersion);
            return 0;
        }
        // Named from where the command was started, like every other file name given.
        if (a.valuesFile) readValuesFile(*a.valuesFile, a);
        for (std::size_t i = 0; i < kValueOptions.size(); ++i) {
            if (!a.values[i]) continue;
            const std::string bytes = fieldBytes(kValueOptions[i], *a.values[i], a.origins[i]);
            const strandel::FieldSlot slot =
                strandel::kFieldSlots[static_cast<std::size_t>(kValueOptions[i].field)];
            std::memcpy(reinterpret_cast<char*>(&record) + slot.offset, bytes.data(), bytes.size());
        }
    } catch (const UsageError& e) {
        say(std::string(kProgram) + ": " + e.message);
        say(std::string("Try '") + kProgram + " --help' for more.");
        return 2;
    }

    if (a.directory && !changeDirectory(*a.directory)) {
        say(std::string(kProgram) + ": cannot work in " + *a.directory + ": " + std::strerror(errno));
        return 2;
    }
    // Without its skeleton the library would read standard input instead; a script wants to hear
    // that the skeleton is missing.
    strandel::ProcessEnvironment env;
    std::unique_ptr<strandel::ByteSource> skeleton = env.openForReading(strandel::kSkeletonPath);
    if (!skeleton) {
        std::fputs(strandel::couldNotOpen(strandel::kSkeletonPath).c_str(), stderr);
        return 2;
    }
    const strandel::Plan plan = strandel::dryRun(record, std::move(skeleton));

    if (a.dryRun) {
        for (const std::string& line : plan.messages) std::fputs(line.c_str(), stderr);
        for (const strandel::PlannedFile& file : plan.files)
            std::printf("would write %s (%s bytes)\n", strandel::diskName(file.name).c_str(),
                        std::to_string(file.size).c_str());
        return 0;
    }

    std::vector<const strandel::PlannedFile*> existing;
    for (const strandel::PlannedFile& file : plan.files)
        if (exists(file.name)) existing.push_back(&file);
    if (!existing.empty() && !a.force) {
        for (const strandel::PlannedFile* file : existing)
            say(std::string(kProgram) + ": " + strandel::diskName(file->name) + " exists already");
        say(std::string(kProgram) + ": nothing written; --force overwrites existing files");
        return 1;
    }

    // Should the skeleton go missing since it was read, the library finds no input rather than
    // waiting for a skeleton typed on standard input.
    if (!std::freopen(kNullDevice, "rb", stdin)) std::fclose(stdin);
    vdgentemplate(record);
    std::fflush(stdout);

    bool whole = plan.messages.empty();
    for (const strandel::PlannedFile& file : plan.files) {
        const std::optional<std::uint64_t> size = fileSize(file.name);
        if (size == file.size) {
            say("wrote " + strandel::diskName(file.name) + " (" + std::to_string(file.size) + " bytes)");
        } else {
            whole = false;
        }
    }
    if (!whole) {
        say(std::string(kProgram) + ": not every file could be written");
        return 2;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
    (void)argc;
    (void)argv;
    const std::vector<std::string> args = commandLine();
#else
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
#endif
    try {
        return run(args);
    } catch (const std::exception& e) {
        strandel::ProcessEnvironment::exitWith(std::string(kProgram) + ": " + e.what());
    }
}
