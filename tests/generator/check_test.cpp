// SPDX-License-Identifier: MIT
// check_test.cpp - the skeleton check: what it reports for each slip and where, that it stays
// quiet where the generator does what the author meant, and that the files it says a skeleton
// opens are the ones the scanner opens.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "io/environment.hpp"
#include "memory_environment.hpp"
#include "plan/front_end.hpp"
#include "random_skeleton.hpp"

namespace {

using strandel::Finding;
using Kind = Finding::Kind;

struct Expected {
    Kind kind;
    std::size_t line;
    std::size_t column;
    std::string words;  // a part of the message
};

struct Case {
    const char* name;
    std::string skeleton;
    std::vector<Expected> findings;
    std::string absent = {};              // in no message
    std::size_t shortName = 5;            // the short name's length
    std::vector<std::string> opens = {};  // when given, the suffixes opened
    std::vector<std::string> accepted = {};
};

std::vector<Finding> check(const std::string& skeleton, std::size_t shortName,
                           std::vector<std::string>* opened = nullptr,
                           std::vector<std::string> accepted = {}) {
    strandel::CheckOptions options;
    options.shortNameLength = shortName;
    options.accepted = std::move(accepted);
    return strandel::checkSkeleton(skeleton, options, opened);
}

std::string show(const std::vector<Finding>& findings) {
    std::string s;
    for (const Finding& f : findings)
        s += std::to_string(f.line) + ":" + std::to_string(f.column) +
             (f.kind == Kind::Warning ? " warning: "
              : f.kind == Kind::Error ? " error: "
                                      : " note: ") +
             f.message + "\n";
    return s;
}

// Most cases open a file first, so that the note on text before the first directive stays away.
const std::string kFirst = "+File:.a\n";

const std::vector<Case> kCases = {
    // Placeholders written nearly, and the one meant.
    {"one letter missing",
     kFirst + "x @TEMPLAT_NAME@ y\n",
     {{Kind::Warning, 2, 3, "did you mean '@TEMPLATE_NAME@'?"}}},
    {"other capitals",
     kFirst + "@Source_Language@\n",
     {{Kind::Warning, 2, 1, "did you mean '@SOURCE_LANGUAGE@'?"}}},
    {"one letter added",
     kFirst + "@SOURCE_LANGUAGEE@",
     {{Kind::Warning, 2, 1, "did you mean '@SOURCE_LANGUAGE@'?"}}},
    {"two letters swapped",
     kFirst + "@SOURCE_LANGAUGE@",
     {{Kind::Warning, 2, 1, "did you mean '@SOURCE_LANGUAGE@'?"}}},
    {"one letter changed",
     kFirst + "@DOCUMENT_EXTENSIAN@",
     {{Kind::Warning, 2, 1, "did you mean '@DOCUMENT_EXTENSION@'?"}}},
    {"short name without its last word",
     kFirst + "@TEMPLATE_NAME_SHORTT@",
     {{Kind::Warning, 2, 1, "did you mean '@TEMPLATE_NAME_SHORT@'?"}}},
    {"two letters off is no placeholder",
     kFirst + "@TEMPLAT_NAM@",
     {{Kind::Warning, 2, 1, "no placeholder"}},
     "did you mean"},
    {"two letters added is no placeholder",
     kFirst + "@SOURCE_LANGUAGEXY@",
     {{Kind::Warning, 2, 1, "no placeholder"}},
     "did you mean"},
    {"a word like none",
     kFirst + "see @FOO_1@ here",
     {{Kind::Warning, 2, 5, "'@FOO_1@' is no placeholder"}},
     "did you mean"},
    {"no closing delimiter",
     kFirst + "@TEMPLATE_NAME here, @SOURCE_LANGUAGE.",
     {{Kind::Warning, 2, 1, "'@TEMPLATE_NAME' lacks its closing '@'"},
      {Kind::Warning, 2, 22, "did you mean '@SOURCE_LANGUAGE@'?"}}},
    {"delimiters around real placeholders",
     kFirst + "@@TEMPLATE_NAME@@ @TEMPLATE_NAME@@SOURCE_LANGUAGE@ a@b.c @ @@ @x@TEMPLATE_NAME@\n",
     {}},
    {"a word closed by a real placeholder's delimiter", kFirst + "@A@B@", {{Kind::Warning, 2, 1, "'@A@'"}}},

    // Directives written nearly.
    {"directive in capitals",
     kFirst + "+FILE: .b\n+file:.c\n",
     {{Kind::Warning, 2, 1, "'+FILE:' is written in other capitals"},
      {Kind::Warning, 3, 1, "opens no file"}}},
    {"blanks before the colon",
     kFirst + "+File :.b\n+file\t:.c\n",
     {{Kind::Warning, 2, 1, "'+File :' has blanks before its ':'"},
      {Kind::Warning, 3, 1, "the directive is '+File:'"}}},
    {"a plus and a word", kFirst + "x + y, +File, +Files:\n", {}},

    // Directive lines.
    {"blanks before and between names", "+File:  .a \t\n+File:\t.b  \r\n", {}, "", 5, {".a", ".b"}},
    {"bytes that reach no name",
     kFirst + "+File:.c_9\n",
     {{Kind::Warning, 2, 9,
       "'_9' on a directive line is part of no file name and is dropped; this line opens <short>.c"}},
     "",
     5,
     {".a", ".c"}},
    {"placeholder on a directive line",
     "+File:.@SOURCE_EXTENSION@\n",
     {{Kind::Warning, 1, 1, "opens 3 files"},
      {Kind::Warning, 1, 8,
       "'@SOURCE_EXTENSION@' is not replaced on a directive line; this line opens 3 files "
       "(<short>., <short>SOURCE, <short>EXTENSION)"}},
     "part of no file name"},
    {"directive that names no file",
     kFirst + "+File: -\nstill in a\n",
     {{Kind::Warning, 2, 1, "names no file: none is opened, and the text after it goes to <short>.a"},
      {Kind::Warning, 2, 8, "'-'"}}},
    {"directive that names two files",
     kFirst + "+File:.b .c\n",
     {{Kind::Warning, 2, 1, "only the last, <short>.c, receives the text after it"}},
     "",
     5,
     {".a", ".b", ".c"}},
    {"second directive on a directive line",
     "+File:.a +File:.b\n",
     {{Kind::Warning, 1, 1, "opens 3 files (<short>.a, <short>File, <short>.b)"},
      {Kind::Warning, 1, 10, "'+'"},
      {Kind::Warning, 1, 15, "':'"}}},
    {"file opened again",
     kFirst + "x\n+File:.b\ny\n+File:.a\n",
     {{Kind::Warning, 5, 7, "<short>.a is opened a second time"}, {Kind::Note, 1, 7, "first opened here"}}},
    {"directive not at the start of its line",
     kFirst + "some +File:.b\n",
     {{Kind::Warning, 2, 1, "the text before '+File:' on this line goes to <short>.a"}},
     "",
     5,
     {".a", ".b"}},
    {"text before the first directive",
     "hello\n+File:.a\n",
     {{Kind::Note, 1, 1, "the text before the first '+File:' goes to standard output"}}},
    {"text before the first directive on its line",
     "hi +File:.a\n",
     {{Kind::Warning, 1, 1, "on this line goes to standard output"},
      {Kind::Note, 1, 1, "goes to standard output"}}},
    {"no directive at all", "just text\n", {{Kind::Note, 1, 1, "goes to standard output"}}},

    // File names at the length limit, with a short name of 5 and of 1.
    {"name of 259 bytes", "+File:." + std::string(253, 'n') + "\n", {}},
    {"name of 260 bytes",
     "+File:." + std::string(254, 'n') + "\n",
     {{Kind::Warning, 1, 7, "is 260 bytes long with a short name of 5"}}},
    {"text after a name too long",
     "+File:." + std::string(254, 'n') + "\nab +File:.b\n",
     {{Kind::Warning, 1, 7, "cannot be opened"}, {Kind::Warning, 2, 1, "is dropped"}}},
    {"name of 260 bytes, short name of 1",
     "+File:." + std::string(258, 'n') + "\n",
     {{Kind::Warning, 1, 7, "cannot be opened"}},
     "",
     1},

    // Text mode, NUL and Ctrl-Z.
    {"columns after long lines",
     kFirst + std::string(100, 'x') + "\n" + std::string(37, 'y') + "@TEMPLAT_NAME@\n",
     {{Kind::Warning, 3, 38, "did you mean"}}},
    {"CR LF lines",
     "+File:.a\r\nx @TEMPLAT_NAME@\r\n+File:.b\r\n@TEMPLATE_NAME@\r\n",
     {{Kind::Warning, 2, 3, "did you mean"}},
     "",
     5,
     {".a", ".b"}},
    {"a lone CR stays",
     "+File:.a\rb\n",
     {{Kind::Warning, 1, 1, "opens 2 files"}, {Kind::Warning, 1, 9, "'\\x0D'"}},
     "",
     5,
     {".a", "b"}},
    {"CR CR LF", kFirst + "x\r\r\n+File:.b\r\r\n", {{Kind::Warning, 3, 9, "'\\x0D' on a directive line"}}},
    {"Ctrl-Z ends the data",
     kFirst + "ab\x1a@TEMPLAT_NAME@\n+File:.b",
     {{Kind::Warning, 2, 3, "the 23 bytes after it are never read"}},
     "did you mean",
     5,
     {".a"}},
    {"Ctrl-Z after a CR LF",
     "+File:.a\r\nab\x1a\r\n+File:.b",
     {{Kind::Warning, 2, 3, "the 10 bytes after it"}},
     "",
     5,
     {".a"}},
    {"Ctrl-Z as the last byte", kFirst + "ab\n\x1a", {{Kind::Note, 3, 1, "nothing follows it"}}},
    {"NUL bytes, one warning a line",
     kFirst + std::string("a\0b\0\nc\0\n", 8),
     {{Kind::Warning, 2, 2, "NUL"}, {Kind::Warning, 3, 2, "NUL"}}},
    {"a Windows-1252 byte quoted as its character",
     kFirst + "+File:\x80\n",
     {{Kind::Warning, 2, 1, "names no file"}, {Kind::Warning, 2, 7, "'\xE2\x82\xAC'"}}},
    {"name of 259 bytes, text after it goes to it",
     "+File:." + std::string(253, 'n') + "\nab +File:.b\n",
     {{Kind::Warning, 2, 1, "on this line goes to <short>.nnn"}},
     "dropped"},

    // Names that differ only in letter case: one file on Windows.
    {"two directives in other letter case",
     "+File:.tpl\na\n+File:.b\n+File:.TPL\n",
     {{Kind::Warning, 4, 7,
       "<short>.TPL and <short>.tpl differ only in letter case: on Windows they are one file"},
      {Kind::Note, 1, 7, "<short>.tpl was opened here"}},
     "",
     5,
     {".tpl", ".b", ".TPL"}},
    {"the same name twice is no case clash",
     "+File:.Tpl\n+File:.Tpl\n",
     {{Kind::Warning, 2, 7, "opened a second time"}, {Kind::Note, 1, 7, "first opened here"}},
     "letter case"},

    // Encodings.
    {"a UTF-8 byte-order mark before the first directive",
     "\xEF\xBB\xBF+File:.a\n",
     {{Kind::Warning, 1, 1,
       "a UTF-8 byte-order mark: the generator reads it as three characters of text, "
       "'\xC3\xAF\xC2\xBB\xC2\xBF', "
       "and copies them to standard output"}},
     "on this line"},
    {"a UTF-8 byte-order mark before text",
     "\xEF\xBB\xBFhello\n+File:.a\n",
     {{Kind::Warning, 1, 1, "byte-order mark"}, {Kind::Note, 1, 1, "the text before the first"}}},
    {"UTF-8 letters in text: one note, at the first",
     kFirst + "caf\xC3\xA9 cr\xC3\xA8me\nna\xC3\xAFve\n",
     {{Kind::Note, 2, 4,
       "looks like UTF-8, but the generator reads each byte as a Windows-1252 character: '\xC3\xA9' is "
       "read as '\xC3\x83\xC2\xA9'"}}},
    {"UTF-8 letters on a directive line, quoted as typed",
     kFirst + "+File:.r\xC3\xA9sum\xC3\xA9\n",
     {{Kind::Warning, 2, 1, "opens 2 files (<short>.r, <short>sum)"},
      {Kind::Note, 2, 9, "looks like UTF-8"},
      {Kind::Warning, 2, 9, "'\xC3\xA9' on a directive line is part of no file name"},
      {Kind::Warning, 2, 14, "'\xC3\xA9' on a directive line"}}},
    {"a byte-order mark and UTF-8 letters",
     "\xEF\xBB\xBF+File:.a\n\xE2\x82\xAC\n",
     {{Kind::Warning, 1, 1, "byte-order mark"}, {Kind::Note, 2, 1, "'\xE2\x82\xAC' is read as"}}},
    {"Windows-1252 letters are no UTF-8",
     kFirst + "caf\xE9\n+File:.\xE9\n",
     {{Kind::Warning, 3, 8, "'\xC3\xA9' on a directive line"}},
     "UTF-8"},
    {"UTF-8 cut short is no UTF-8", kFirst + "caf\xC3\xA9 \xE2\x82\n", {}, "UTF-8"},
    {"UTF-16 little-endian with its mark",
     std::string("\xFF\xFE+\0F\0i\0l\0e\0:\0.\0a\0\n\0\0\0", 22),
     {{Kind::Error, 1, 1, "is UTF-16 (little-endian, with a byte-order mark)"}}},
    {"UTF-16 big-endian with its mark",
     std::string("\xFE\xFF\0+\0F\0i\0l\0e\0:\0.\0a\0\n", 20),
     {{Kind::Error, 1, 1, "is UTF-16 (big-endian, with a byte-order mark)"}}},
    {"UTF-16 little-endian without a mark",
     std::string("+\0F\0i\0l\0e\0:\0.\0a\0\n\0x\0\0\0", 20),
     {{Kind::Error, 1, 1, "is UTF-16 (little-endian, without a byte-order mark)"}}},
    {"UTF-16 big-endian without a mark",
     std::string("\0+\0F\0i\0l\0e\0:\0.\0a\0\n", 18),
     {{Kind::Error, 1, 1, "is UTF-16 (big-endian, without a byte-order mark)"}}},
    {"a few NUL bytes are no UTF-16",
     kFirst + std::string("a\0bcdefgh\n", 10),
     {{Kind::Warning, 2, 2, "NUL"}}},

    // Another tool's names, accepted; a near miss never is.
    {".pc.in lines, names accepted",
     kFirst + "prefix=@prefix@\nlibdir=@libdir@\nName: @TEMPLATE_NAME@\n",
     {},
     "",
     5,
     {},
     {"prefix", "libdir"}},
    {"a name not accepted",
     kFirst + "prefix=@prefix@\nexec_prefix=@exec_prefix@\n",
     {{Kind::Warning, 3, 13, "'@exec_prefix@' is no placeholder"}},
     "did you mean",
     5,
     {},
     {"prefix"}},
    {"accepted as listed, in its capitals",
     kFirst + "@PREFIX@ @prefix@\n",
     {{Kind::Warning, 2, 1, "'@PREFIX@'"}},
     "",
     5,
     {},
     {"prefix"}},
    {"a CMake name accepted",
     kFirst + "set(PREFIX \"@CMAKE_INSTALL_PREFIX@\")\n",
     {},
     "",
     5,
     {},
     {"CMAKE_INSTALL_PREFIX"}},
    {"a CMake name not accepted",
     kFirst + "set(PREFIX \"@CMAKE_INSTALL_PREFIX@\")\n",
     {{Kind::Warning, 2, 13, "'@CMAKE_INSTALL_PREFIX@' is no placeholder"}},
     "did you mean"},
    {"a near miss accepted is still a warning",
     kFirst + "@TEMPLATE_NAM@ @source_language@\n",
     {{Kind::Warning, 2, 1, "did you mean '@TEMPLATE_NAME@'?"},
      {Kind::Warning, 2, 16, "did you mean '@SOURCE_LANGUAGE@'?"}},
     "",
     5,
     {},
     {"TEMPLATE_NAM", "source_language"}},
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class CheckCase : public ::testing::TestWithParam<Case> {};

TEST_P(CheckCase, ReportsWhatTheGeneratorDoes) {
    const Case& c = GetParam();
    std::vector<std::string> opened;
    const std::vector<Finding> found = check(c.skeleton, c.shortName, &opened, c.accepted);
    ASSERT_EQ(found.size(), c.findings.size()) << show(found);
    for (std::size_t i = 0; i < found.size(); ++i) {
        const Expected& e = c.findings[i];
        EXPECT_EQ(found[i].kind, e.kind) << i << "\n" << show(found);
        EXPECT_EQ(found[i].line, e.line) << i << "\n" << show(found);
        EXPECT_EQ(found[i].column, e.column) << i << "\n" << show(found);
        EXPECT_NE(found[i].message.find(e.words), std::string::npos) << e.words << "\n" << show(found);
        if (!c.absent.empty()) {
            EXPECT_EQ(found[i].message.find(c.absent), std::string::npos) << show(found);
        }
    }
    if (!c.opens.empty()) {
        EXPECT_EQ(opened, c.opens);
    }
}

INSTANTIATE_TEST_SUITE_P(Slips, CheckCase, ::testing::ValuesIn(kCases), [](const auto& test) {
    std::string name;
    for (const char* p = test.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

TEST(Check, ExampleSkeletonHasNoWarning) {
    std::ifstream file(STRANDEL_EXAMPLE_SKELETON, std::ios::binary);
    ASSERT_TRUE(file) << STRANDEL_EXAMPLE_SKELETON;
    const std::string skeleton((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> opened;
    const std::vector<Finding> found = check(skeleton, 5, &opened);
    ASSERT_EQ(found.size(), 1U) << show(found);
    EXPECT_EQ(found[0].kind, Kind::Note);
    EXPECT_FALSE(opened.empty());
}

TEST(Check, PrintsAsCompilersDoAndSaysWhetherItWarned) {
    struct Printed {
        std::vector<Finding> findings;
        std::string text;
        int status;
    };
    const std::vector<Printed> table = {
        {{}, "", 0},
        {{{Kind::Note, 1, 1, "n"}}, "s.skl:1:1: note: n\n", 0},
        {{{Kind::Warning, 3, 14, "w \xC3\xA9"}, {Kind::Note, 1, 7, "n"}},
         "s.skl:3:14: warning: w \xC3\xA9\ns.skl:1:7: note: n\n",
         1},
        {{{Kind::Note, 1, 1, "n"}, {Kind::Error, 1, 1, "e"}, {Kind::Warning, 2, 1, "w"}},
         "s.skl:1:1: note: n\ns.skl:1:1: error: e\ns.skl:2:1: warning: w\n",
         2},
    };
    for (const Printed& p : table) {
        std::FILE* out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(strandel::printFindings(out, "s.skl", p.findings), p.status);
        std::rewind(out);
        std::string text;
        for (int ch; (ch = std::fgetc(out)) != EOF;) text.push_back(static_cast<char>(ch));
        std::fclose(out);
        EXPECT_EQ(text, p.text);
    }
}

// Records every file the scanner opens, in order, each time it opens it.
class OpenLog final : public strandel::Environment {
public:
    std::vector<std::string> names;

    std::unique_ptr<strandel::ByteSink> createFile(const std::string& name) override {
        names.push_back(name);
        return std::make_unique<Null>();
    }
    strandel::ByteSink& standardOutput() override { return out_; }
    std::unique_ptr<strandel::ByteSource> standardInput() override {
        return std::make_unique<strandel::testing::MemorySource>("");
    }
    void message(std::string_view) override {}
    [[noreturn]] void fatal(std::string_view message) override {
        throw strandel::testing::FatalExit{std::string(message)};
    }

private:
    class Null final : public strandel::ByteSink {
    public:
        bool write(const char*, std::size_t) override { return true; }
        bool flush() override { return true; }
        bool close() override { return true; }
    };
    Null out_;
};

TEST(Check, OpensTheFilesTheScannerOpens) {
    const std::string shortName = "ab";
    const MYTPLOPTS record = strandel::testing::makeRecord("T", shortName, "L", "s", "e", "d");
    strandel::testing::RandomSkeletons pieces({"+File:",
                                               "+File:",
                                               ".a",
                                               ".b",
                                               "x",
                                               "_",
                                               "-",
                                               " ",
                                               "\t",
                                               "\n",
                                               "\n",
                                               "\r\n",
                                               "\r",
                                               std::string(1, '\0'),
                                               "@",
                                               "+",
                                               "+File",
                                               "+FILE:",
                                               "@TEMPLATE_NAME@",
                                               "@SOURCE_EXTENSION@",
                                               "@TEMPLATE_NAME",
                                               "File:",
                                               ".@"},
                                              20261213);
    for (int round = 0; round < 300; ++round) {
        std::string skeleton;
        pieces.addPieces(skeleton, 1 + pieces.random().below(60), 200);
        std::vector<std::string> opened;
        check(skeleton, shortName.size(), &opened);

        OpenLog log;
        strandel::generate(record, std::make_unique<strandel::testing::MemorySource>(skeleton, 7), log);
        std::vector<std::string> expected;
        for (const std::string& name : log.names) expected.push_back(name.substr(shortName.size()));
        ASSERT_EQ(opened, expected) << ::testing::PrintToString(skeleton);

        // The dry run lists each file once, in the order it is first opened.
        const strandel::Plan plan =
            strandel::dryRun(record, std::make_unique<strandel::testing::MemorySource>(skeleton, 5));
        std::vector<std::string> once;
        std::set<std::string> seen;
        for (const std::string& suffix : opened)
            if (seen.insert(shortName + suffix).second) once.push_back(shortName + suffix);
        std::vector<std::string> planned;
        for (const strandel::PlannedFile& f : plan.files) planned.push_back(f.name);
        ASSERT_EQ(once, planned) << ::testing::PrintToString(skeleton);
    }
}

}  // namespace
