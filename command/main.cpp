// SPDX-License-Identifier: MIT
// main.cpp - strandel, the generator on the command line: the six values as options or from a
// file, checked as the wizard's entries check them, then the same call the wizard makes. Files
// that exist are left alone unless asked, and that is decided before anything is written.
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "codepage.hpp"
#include "io/file_names.hpp"
#include "io/memory_source.hpp"
#include "io/process_environment.hpp"
#include "io/skeleton.hpp"
#include "plan/front_end.hpp"
#include "staging.hpp"
#include "strandel.h"
#include "unicode.hpp"

#if defined(_WIN32)
#  include <direct.h>
#  include <fcntl.h>
#  include <io.h>
#  include <windows.h>
// After windows.h, whose types it uses.
#  include <shellapi.h>
#else
#  include <unistd.h>
#endif

namespace {

constexpr const char* kProgram = "strandel";

// The six values, by the names of their options and of their keys in a values file, and the
// record's field that each one fills.
struct ValueOption {
    const char* key;
    std::size_t offset;
    std::size_t size;  // the text and the NUL after it
    bool isShortName = false;
};
#define STRANDEL_FIELD(member) offsetof(MYTPLOPTS, member), sizeof(MYTPLOPTS::member)
constexpr std::array<ValueOption, 6> kValueOptions{{
    {"name", STRANDEL_FIELD(NAME_LONG)},
    {"short", STRANDEL_FIELD(NAME_SHORT), true},
    {"language", STRANDEL_FIELD(LANGUAGE)},
    {"source-ext", STRANDEL_FIELD(SOURCE_EXT)},
    {"extern-ext", STRANDEL_FIELD(EXTERN_EXT)},
    {"doc-ext", STRANDEL_FIELD(DOC_EXT)},
}};
#undef STRANDEL_FIELD

std::size_t capacity(const ValueOption& option) {
    return option.size - 1;
}

struct UsageError {
    std::string message;
};

struct Arguments {
    std::array<std::optional<std::string>, kValueOptions.size()> values;  // UTF-8, as given
    std::array<std::string, kValueOptions.size()> origins;                // of a value from a file
    std::optional<std::string> valuesFile;
    std::optional<std::string> directory;
    std::optional<std::string> skeleton;  // "-": standard input
    std::optional<std::string> output;
    std::vector<std::string> accepted;  // --accept's names, for --check
    bool check = false;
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
    // Every file is named by the short name and a suffix of letters and dots: a separator (or a
    // Windows drive's colon) in the short name would put files outside the output folder.
    if (option.isShortName && bytes.find_first_of("/\\:") != std::string::npos)
        throw UsageError{named + "no '/', '\\' or ':', which would put files outside the output folder"};
    const std::size_t most = capacity(option);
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
std::filesystem::path toPath(const std::string& utf8) {
    return std::filesystem::path(widen(utf8));
}
std::string fromPath(const std::filesystem::path& path) {
    return narrow(path.wstring().c_str());
}
// Anything by that name, a link whose target is missing too.
bool exists(const std::string& path) {
    return GetFileAttributesW(widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}
#else
std::FILE* openForReading(const std::string& path) {
    return std::fopen(path.c_str(), "rb");
}
bool changeDirectory(const std::string& path) {
    return chdir(path.c_str()) == 0;
}
std::filesystem::path toPath(const std::string& utf8) {
    return std::filesystem::path(utf8);
}
std::string fromPath(const std::filesystem::path& path) {
    return path.string();
}
// Anything by that name, a link whose target is missing too: the library would create its
// target, and the command would put a file in its place.
bool exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}
#endif

// A stream's data to its end; nothing when a read fails.
std::optional<std::string> readWhole(std::FILE* f) {
    std::string data;
    char block[65536];
    std::size_t n = 0;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) data.append(block, n);
    if (std::ferror(f)) return std::nullopt;
    return data;
}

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
        } else if (arg.rfind("-o", 0) == 0) {
            name = "--output";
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
        } else if (name == "--skeleton") {
            a.skeleton = value();
        } else if (name == "--output") {
            a.output = value();
        } else if (name == "--check") {
            flag(a.check);
        } else if (name == "--accept") {
            // A list, or the option again for each name.
            const std::string list = value();
            for (std::size_t from = 0;;) {
                const std::size_t comma = list.find(',', from);
                const std::string one = list.substr(from, comma == std::string::npos ? comma : comma - from);
                if (!strandel::isPlaceholderWord(one))
                    throw UsageError{"--accept: '" + one +
                                     "' is no name of letters, digits and '_' (give it without its '@')"};
                a.accepted.push_back(one);
                if (comma == std::string::npos) break;
                from = comma + 1;
            }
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
    if (!a.accepted.empty() && !a.check) throw UsageError{"--accept works with --check only"};
    return a;
}

// key=value lines; blank lines and lines that start with '#' are skipped, a CR before the line
// end is dropped, and the value is everything after the first '=', blanks included.
void readValuesFile(const std::string& path, Arguments& a) {
    std::FILE* f = openForReading(path);
    if (!f) throw UsageError{"cannot read the values file " + path + ": " + std::strerror(errno)};
    std::optional<std::string> read = readWhole(f);
    std::fclose(f);
    if (!read) throw UsageError{"cannot read the values file " + path};
    std::string data = std::move(*read);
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
                       "  -C, --directory DIR    work in DIR instead of the current folder: its\n"
                       "                         skeleton, and its files\n"
                       "      --skeleton FILE    the skeleton from FILE (- for standard input)\n"
                       "  -o, --output DIR       write the files into DIR, made when missing\n";
    const std::array<const char*, kValueOptions.size()> meaning = {
        "template name",         "short name, the start of every file name", "source language name",
        "source file extension", "external source file extension",           "documentation file extension"};
    for (std::size_t i = 0; i < kValueOptions.size(); ++i) {
        std::string option = std::string("      --") + kValueOptions[i].key + " TEXT";
        option.resize(25, ' ');
        text += option + meaning[i] + " (at most " + std::to_string(capacity(kValueOptions[i])) + ")\n";
    }
    text +=
        "      --values FILE      the values from FILE, in key=value lines\n"
        "                         (name=Ledger Report); options given as well win\n"
        "      --check            check the skeleton and write nothing: each slip\n"
        "                         that would pass silently, at its line and column;\n"
        "                         needs no values\n"
        "      --accept NAME,...  with --check: @NAME@ belongs to another tool and is\n"
        "                         copied as it stands; no warning for it (a near\n"
        "                         miss of a placeholder is still one)\n"
        "      --dry-run          list the files that would be written, with their\n"
        "                         sizes, and write nothing\n"
        "      --force            replace files that exist already\n"
        "  -h, --help             show this help and exit\n"
        "      --version          show the version and exit\n\n"
        "Values are used as given, in characters of the Windows-1252 code page; a\n"
        "value left out is empty. Text before the skeleton's first +File: line goes to\n"
        "standard output; the list of files written goes to standard error. Relative\n"
        "paths are found from where the command starts. Every file is written under\n"
        "a temporary name and takes its own once all are whole: a run that fails\n"
        "replaces nothing.\n\n"
        "Exit status: 0 done (--check: no warning); 1 files exist already and nothing\n"
        "was written (--check: warnings); 2 a usage error, a skeleton that cannot be\n"
        "read (--check: or is UTF-16), or files that could not be written (then none\n"
        "was).\n";
    return text;
}

#define STRANDEL_TEXT2(x) #x
#define STRANDEL_TEXT(x) STRANDEL_TEXT2(x)
constexpr const char* kVersion = STRANDEL_TEXT(STRANDEL_VERSION_MAJOR) "." STRANDEL_TEXT(
    STRANDEL_VERSION_MINOR) "." STRANDEL_TEXT(STRANDEL_VERSION_PATCH);

// --- the skeleton

// Where the skeleton comes from: a file (skels/template.skl of the folder the command works in,
// or --skeleton's), or standard input read whole.
class Skeleton {
public:
    // False, with the message said, when the skeleton cannot be read.
    bool open(strandel::ProcessEnvironment& env, const Arguments& a, const std::string& path) {
        env_ = &env;
        if (a.skeleton && *a.skeleton == "-") {
            fromInput_ = true;
#if defined(_WIN32)
            _setmode(_fileno(stdin), _O_BINARY);
#endif
            std::optional<std::string> data = readWhole(stdin);
            if (!data) {
                say(std::string(kProgram) + ": cannot read the skeleton from standard input");
                return false;
            }
            data_ = std::move(*data);
            return true;
        }
        path_ = path;
        // The library's own line for its own path; a skeleton named by the user by that name.
        const std::string shown = a.skeleton ? *a.skeleton : strandel::kSkeletonPath;
        if (!env.openForReading(path_.c_str())) {
            std::fputs(strandel::couldNotOpen(shown).c_str(), stderr);
            return false;
        }
        return true;
    }

    std::unique_ptr<strandel::ByteSource> source() {
        if (fromInput_) return std::make_unique<strandel::MemorySource>(data_);
        return env_->openForReading(path_.c_str());
    }

    // The bytes as stored, for the check; nothing when a read fails.
    std::optional<std::string> bytes() {
        if (fromInput_) return data_;
        std::FILE* f = openForReading(path_);
        if (!f) return std::nullopt;
        std::optional<std::string> data = readWhole(f);
        std::fclose(f);
        return data;
    }

private:
    strandel::ProcessEnvironment* env_ = nullptr;
    bool fromInput_ = false;
    std::string data_;
    std::string path_;
};

// A path given relative to where the command started, for use after -C has moved it.
std::string fromStart(const std::string& path) {
    if (path.empty() || path == "-") return path;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(toPath(path), error);
    return error ? path : fromPath(absolute);
}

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
            std::memcpy(reinterpret_cast<char*>(&record) + kValueOptions[i].offset, bytes.data(),
                        bytes.size());
        }
    } catch (const UsageError& e) {
        say(std::string(kProgram) + ": " + e.message);
        say(std::string("Try '") + kProgram + " --help' for more.");
        return 2;
    }

    const std::string skeletonPath = a.skeleton ? fromStart(*a.skeleton) : strandel::kSkeletonPath;
    const std::string outputFolder = a.output ? fromStart(*a.output) : std::string();
    if (a.directory && !changeDirectory(*a.directory)) {
        say(std::string(kProgram) + ": cannot work in " + *a.directory + ": " + std::strerror(errno));
        return 2;
    }
    // Without its skeleton the library would read standard input instead; a script wants to hear
    // that the skeleton is missing.
    strandel::ProcessEnvironment env;
    Skeleton skeleton;
    if (!skeleton.open(env, a, skeletonPath)) return 2;

    if (a.check) {
        const std::optional<std::string> bytes = skeleton.bytes();
        if (!bytes) {
            say(std::string(kProgram) + ": cannot read " + (a.skeleton ? *a.skeleton : "skels/template.skl"));
            return 2;
        }
        // A file name's length depends on the short name: the longest one unless it is given.
        strandel::CheckOptions options;
        if (a.values[indexOf(*valueOption("short"))])
            options.shortNameLength = strnlen(record.NAME_SHORT, sizeof record.NAME_SHORT);
        options.accepted = a.accepted;
        const std::string shown = !a.skeleton          ? "skels/template.skl"
                                  : *a.skeleton == "-" ? "<stdin>"
                                                       : *a.skeleton;
        return strandel::printFindings(stdout, shown, strandel::checkSkeleton(*bytes, options));
    }

    const strandel::Plan plan = strandel::dryRun(record, skeleton.source());
    // Files are named from where the command started: bare with -C, which moves there, and
    // within -o's folder as the user spelt it.
    const auto shown = [&](const std::string& name) {
        if (!a.output) return name;
        const char last = a.output->empty() ? '/' : a.output->back();
        return last == '/' || last == '\\' ? *a.output + name : *a.output + "/" + name;
    };
    const auto onDisk = [&](const std::string& name) {
        return outputFolder.empty() ? name : outputFolder + "/" + name;
    };

    if (a.dryRun) {
        for (const std::string& line : plan.messages) std::fputs(line.c_str(), stderr);
        for (const strandel::PlannedFile& file : plan.files)
            std::printf("would write %s (%s bytes)\n", shown(strandel::diskName(file.name)).c_str(),
                        std::to_string(file.size).c_str());
        return 0;
    }

    std::vector<std::string> existing;
    for (const strandel::PlannedFile& file : plan.files) {
        const std::string name = strandel::diskName(file.name);
        if (exists(onDisk(name))) existing.push_back(name);
    }
    if (!existing.empty() && !a.force) {
        for (const std::string& name : existing)
            say(std::string(kProgram) + ": " + shown(name) + " exists already");
        say(std::string(kProgram) + ": nothing written; --force replaces existing files");
        return 1;
    }
    if (!outputFolder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(toPath(outputFolder), error);
        if (error) {
            say(std::string(kProgram) + ": cannot make the folder " + *a.output + ": " + error.message());
            return 2;
        }
    }

    std::vector<command::StagedEnvironment::Written> written;
    bool whole = false;
    {
        command::StagedEnvironment staged(env, outputFolder);
        strandel::generate(record, skeleton.source(), staged);
        std::fflush(stdout);
        written = staged.commit();
        whole = !staged.failed();
    }
    for (const auto& file : written)
        say("wrote " + shown(file.name) + " (" + std::to_string(file.size) + " bytes)");
    if (!whole) {
        say(std::string(kProgram) + (written.empty() ? ": nothing written: not every file could be written"
                                                     : ": not every file could be written"));
        return 2;
    }
    return 0;
}

#if defined(_WIN32)
UINT gConsolePage = 0;
#endif

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
    (void)argc;
    (void)argv;
    const std::vector<std::string> args = commandLine();
    // File names and messages are UTF-8: a console shows them so while the command runs, and
    // gets its own code page back at the end.
    gConsolePage = GetConsoleOutputCP();
    if (gConsolePage != 0 && SetConsoleOutputCP(CP_UTF8))
        std::atexit([] { SetConsoleOutputCP(gConsolePage); });
#else
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
#endif
    try {
        return run(args);
    } catch (const std::exception& e) {
        strandel::ProcessEnvironment::exitWith(std::string(kProgram) + ": " + e.what());
    }
}
