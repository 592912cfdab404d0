// SPDX-License-Identifier: MIT
// scanner_test.cpp - the scanner object in memory: skeleton in, standard output, files and
// messages out, for every way the input can be cut into reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "first_difference.hpp"
#include "large_skeleton.hpp"
#include "memory_environment.hpp"
#include "naive_model.hpp"
#include "placeholders.hpp"
#include "random_skeleton.hpp"
#include "scan/scanner.hpp"

namespace strandel::testing {
namespace {

using Files = std::map<std::string, std::string>;

const MYTPLOPTS kRecord = makeRecord("Alpha Beta", "ab", "Cobol", "cbl", "ext", "txt");

struct Outcome {
    std::string out;
    std::string err;
    Files files;
    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* os) {
    *os << "out=" << ::testing::PrintToString(o.out) << " err=" << ::testing::PrintToString(o.err)
        << " files={";
    for (const auto& [name, text] : o.files)
        *os << ::testing::PrintToString(name) << ":" << ::testing::PrintToString(text) << " ";
    *os << "}";
}

using text_scan::Level;

// Every level this processor can run, the automaton first, for parameterized tests.
std::vector<Level> levels() {
    const auto l = text_scan::supportedLevels();
    return {l.begin(), l.end()};
}

std::string levelSuffix(Level level) {
    return "_" + std::string(text_scan::levelName(level));
}

struct Run {
    Level level = text_scan::best();
    std::size_t block = 0;  // bytes per read; 0: as many as the scanner asks for
    bool interactive = false;
    MYTPLOPTS record = kRecord;
    std::set<std::string> unopenable = {};
    std::set<std::string> unwritable = {};
};

Outcome scan(const std::string& skeleton, const Run& how = {}) {
    MemoryEnvironment env;
    env.unopenable = how.unopenable;
    env.unwritable = how.unwritable;
    Scanner scanner(env);
    EXPECT_TRUE(scanner.setLevel(how.level));
    scanner.setRecord(how.record);
    scanner.setInput(std::make_unique<MemorySource>(skeleton, how.block, how.interactive, false));
    EXPECT_EQ(scanner.run(), 0);
    return {env.out, env.err, env.files};
}

struct Case {
    const char* name;
    std::string skeleton;
    Outcome expected;
};

// Each case holds however the input is cut into reads.
const std::vector<Case> kCases = {
    {"NoDirectiveGoesToStandardOutput", "Hello @TEMPLATE_NAME@!\n", {"Hello Alpha Beta!\n", "", {}}},
    {"EveryPlaceholder",
     "@TEMPLATE_NAME_SHORT@|@TEMPLATE_NAME@|@SOURCE_LANGUAGE@|@DOCUMENT_EXTENSION@|"
     "@EXTERNAL_EXTENSION@|@SOURCE_EXTENSION@",
     {"ab|Alpha Beta|Cobol|txt|ext|cbl", "", {}}},
    {"ShortNameTwiceInARow", "@TEMPLATE_NAME_SHORT@@TEMPLATE_NAME_SHORT@", {"abab", "", {}}},
    {"ShortNameThenLongName", "@TEMPLATE_NAME_SHORT@@TEMPLATE_NAME@", {"abAlpha Beta", "", {}}},
    {"ExtraAtOnBothSides", "@@TEMPLATE_NAME@@", {"@Alpha Beta@", "", {}}},
    {"LetterMissing", "@TEMPLATE_NAM@ @SOURCE_LANGUAG@", {"@TEMPLATE_NAM@ @SOURCE_LANGUAG@", "", {}}},
    {"LowerCase", "@template_name@", {"@template_name@", "", {}}},
    {"ShortNameWithoutClosingAt",
     "@TEMPLATE_NAME_SHORT\n@TEMPLATE_NAME_@",
     {"@TEMPLATE_NAME_SHORT\n@TEMPLATE_NAME_@", "", {}}},
    {"BrokenPlaceholderRestartsAtNextAt", "@TEMPLATE@SOURCE_LANGUAGE@", {"@TEMPLATECobol", "", {}}},
    {"PlaceholderThenRestOfAnother", "@TEMPLATE_NAME_SHORT@TEMPLATE_NAME@", {"abTEMPLATE_NAME@", "", {}}},
    {"DirectiveInCapitals", "+FILE:.x\n", {"+FILE:.x\n", "", {}}},
    {"DirectiveCutShortByNewline", "+Fil\n+File\n", {"+Fil\n+File\n", "", {}}},
    {"LoneAtAndPlusAtTheEnd", "x@", {"x@", "", {}}},
    {"TextBeforeFirstDirectiveGoesToStandardOutput",
     "intro\n+File:.one\nbody one\n+File:.two\nbody two\n",
     {"intro\n", "", {{"ab.one", "body one\r\n"}, {"ab.two", "body two\r\n"}}}},
    {"DirectiveInsideALine", "before+File:.x\nafter", {"before", "", {{"ab.x", "after"}}}},
    {"SpaceBeforeSuffixIgnored", "+File: .x\nA", {"", "", {{"ab.x", "A"}}}},
    {"EachLetterRunOpensAFile", "+File:a1b\nT", {"", "", {{"aba", ""}, {"abb", "T"}}}},
    {"OnlyLettersAndDotsNameAFile",
     "+File:x_y-z/w\\v:u.t\n",
     {"", "", {{"abx", ""}, {"aby", ""}, {"abz", ""}, {"abw", ""}, {"abv", ""}, {"abu.t", ""}}}},
    {"DirectiveWithoutLetterChangesNothing", "x+File: 123_-/\\:\ny", {"xy", "", {}}},
    {"LastLineDirectiveWithoutNewline", "text\n+File:.end", {"text\n", "", {{"ab.end", ""}}}},
    {"PlaceholderOnDirectiveLineIsLetters",
     "+File:@SOURCE_EXTENSION@\nZ",
     {"", "", {{"abSOURCE", ""}, {"abEXTENSION", "Z"}}}},
    {"NulAndHighBytesBreakAPlaceholder",
     std::string("@TEMPLATE\0_NAME@ @SOURCE\x80LANGUAGE@", 34),
     {std::string("@TEMPLATE\0_NAME@ @SOURCE\x80LANGUAGE@", 34), "", {}}},
    {"NulAndHighBytesIgnoredOnDirectiveLine",
     std::string("+File:a\x80"
                 "b\0c\n\xff",
                 13),
     {"", "", {{"aba", ""}, {"abb", ""}, {"abc", "\xff"}}}},
    {"EmptySkeleton", "", {"", "", {}}},
    {"CrLfReadsAsLf", "a\r\nb\rc\r\n", {"a\nb\rc\n", "", {}}},
    {"FileStoresLfAsCrLf", "+File:.x\nA\nB\r\nC\rD\n", {"", "", {{"ab.x", "A\r\nB\r\nC\rD\r\n"}}}},
    {"CrLfEndsADirective", "+File:.x\r\nA\r\n", {"", "", {{"ab.x", "A\r\n"}}}},
    {"LoneCrIgnoredOnDirectiveLine", "+File:.x\ry\nA", {"", "", {{"ab.x", ""}, {"aby", "A"}}}},
    {"LastByteCr", "ab\r", {"ab\r", "", {}}},
    {"CrCrLf", "a\r\r\nb", {"a\r\nb", "", {}}},
    {"CtrlZEndsTheData", "abc\x1a@TEMPLATE_NAME@\n+File:.x\n", {"abc", "", {}}},
    {"CtrlZInAFile",
     "+File:.x\nA\r\x1a"
     "B",
     {"", "", {{"ab.x", "A\r"}}}},
    {"CtrlZRightAfterCr", "a\r\x1a\n", {"a\r", "", {}}},
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Whether the data (up to a Ctrl-Z) ends after a file directive, on the rest of its line.
bool endsOnADirectiveLine(const std::string& skeleton) {
    const std::string data = skeleton.substr(0, skeleton.find('\x1a'));
    const std::size_t directive = data.rfind("+File:");
    return directive != std::string::npos && data.find('\n', directive) == std::string::npos;
}

// Ways to cut the input: reads of a few sizes.
struct Reading {
    const char* name;
    std::size_t block;
};

const std::vector<Reading> kReadings = {
    {"Whole", 0}, {"Reads1", 1}, {"Reads2", 2}, {"Reads3", 3}, {"Reads7", 7},
};

void PrintTo(const Reading& r, std::ostream* os) {
    *os << r.name;
}

class ScannerCase : public ::testing::TestWithParam<std::tuple<Case, Reading, Level>> {};

TEST_P(ScannerCase, ExpandsTheSameHoweverTheInputIsRead) {
    const auto& [c, reading, level] = GetParam();
    const struct Run how { .level = level, .block = reading.block };
    EXPECT_EQ(scan(c.skeleton, how), c.expected);
    // Between plain text and a directive line without a name, which change nothing but the
    // standard output's start, the case lies where the text state's fast path looks at it.
    const std::string lead(300, 'p');
    const std::string trail = (endsOnADirectiveLine(c.skeleton) ? "" : "+File:") + std::string(120, '-');
    Outcome led = c.expected;
    led.out.insert(0, lead);
    EXPECT_EQ(scan(lead + c.skeleton + trail, how), led) << "inside plain text";
}

INSTANTIATE_TEST_SUITE_P(Skeletons, ScannerCase,
                         ::testing::Combine(::testing::ValuesIn(kCases), ::testing::ValuesIn(kReadings),
                                            ::testing::ValuesIn(levels())),
                         [](const auto& param) {
                             return std::string(std::get<0>(param.param).name) + "_" +
                                    std::get<1>(param.param).name + levelSuffix(std::get<2>(param.param));
                         });

// Tokens that run over the ends of a read and of the buffer are matched as if the input were one
// piece, at every level; a token longer than the buffer makes it grow.
class ScannerBufferEnds : public ::testing::TestWithParam<Level> {};

TEST_P(ScannerBufferEnds, TokensAcrossReadAndBufferEnds) {
    const Level level = GetParam();
    constexpr std::size_t kRead = TextReader::kBlock;
    const struct Run how { .level = level };
    for (const std::size_t boundary : {kRead, Scanner::kInitialBuffer - 1, kRead + Scanner::kInitialBuffer}) {
        for (std::size_t before = 1; before < 22; ++before) {
            const std::string pad(boundary - before, 'x');
            const Outcome o = scan(pad + "@TEMPLATE_NAME_SHORT@+File:.y\nZ", how);
            EXPECT_EQ(o.out, pad + "ab") << boundary << " - " << before;
            EXPECT_EQ(o.files, (Files{{"ab.y", "Z"}})) << boundary << " - " << before;
        }
        const std::string pad(boundary - 1, 'x');
        EXPECT_EQ(scan(pad + "\r\nA", how).out, pad + "\nA") << "CR LF split at " << boundary;
        EXPECT_EQ(scan(pad + "\x1a"
                             "A",
                       how)
                      .out,
                  pad)
            << "Ctrl-Z at " << boundary;
        EXPECT_EQ(scan(pad + "\rA", how).out, pad + "\rA") << "lone CR at " << boundary;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, ScannerBufferEnds, ::testing::ValuesIn(levels()),
                         [](const auto& param) { return std::string(text_scan::levelName(param.param)); });

// The naive model's view of a skeleton expanded in one run with the default record.
Outcome expandByModel(const std::string& skeleton) {
    NaiveModel model(kRecord);
    model.run(skeleton);
    const Observed o = model.observed();
    return {o.out, o.err, o.files};
}

// The placeholder list that the model, the benchmark's skeletons and the flex peer are built from
// must name the same texts, in the same order, writing the same fields, as the library's rules.
TEST(PlaceholderList, AgreesWithTheRuleTable) {
    std::vector<const Rule*> writers;
    for (const Rule& rule : kRules)
        if (rule.action == Action::WriteField) writers.push_back(&rule);
    ASSERT_EQ(writers.size(), kPlaceholders.size());
    // Every field a value of its own, so that a placeholder wired to the wrong field shows.
    const MYTPLOPTS record = makeRecord("long", "short", "lang", "src", "ext", "doc");
    for (std::size_t i = 0; i < writers.size(); ++i) {
        const Rule& rule = *writers[i];
        const Placeholder& listed = kPlaceholders[i];
        EXPECT_EQ(rule.number, static_cast<int>(i) + 1) << listed.text;
        EXPECT_EQ(rule.state, StartState::Text) << listed.text;
        EXPECT_EQ(rule.pattern, Pattern::Literal) << listed.text;
        EXPECT_EQ(rule.text, listed.text);
        EXPECT_EQ(fieldText(record, rule.field), placeholderValue(listed, record)) << listed.text;
    }
}

// Skeletons put together from pieces of tokens and bytes that break them, many of them long
// enough for the scanner to compare several bytes at once, some of them ending near a read's end.
TEST(ScannerReference, ExpandsAsTheRulesSayOnGeneratedSkeletons) {
    std::vector<std::string> pieces{"\n",
                                    "\r\n",
                                    "\r",
                                    " ",
                                    "x",
                                    "a1b",
                                    ".ext",
                                    "Zz",
                                    "@",
                                    "@@",
                                    "+",
                                    "_",
                                    ":",
                                    "-",
                                    "\x80",
                                    "\xff",
                                    "+File: .src\n",
                                    std::string(1, '\0'),
                                    std::string(300, 'q')};
    std::vector<std::string_view> tokens{"+File:"};
    for (const Placeholder& p : kPlaceholders) tokens.push_back(p.text);
    for (std::string_view token : tokens)
        for (std::size_t n = 1; n <= token.size(); ++n) pieces.emplace_back(token.substr(0, n));
    RandomSkeletons random(std::move(pieces), 12345);
    for (int round = 0; round < 600; ++round) {
        std::string skeleton = round % 10 == 9 ? std::string(8192 - 1 - random.random().below(40), 'p') : "";
        random.addPieces(skeleton, 1 + random.random().below(60), 400);
        const Outcome expected = expandByModel(skeleton);
        for (const Level level : levels())
            for (const Reading& reading : {kReadings[0], kReadings[3], Reading{"Reads8", 8}})
                ASSERT_EQ(scan(skeleton, {.level = level, .block = reading.block}), expected)
                    << "round " << round << ", " << reading.name << ", " << text_scan::levelName(level)
                    << ": " << ::testing::PrintToString(skeleton);
    }
}

TEST(ScannerBuffer, LongSuffixGrowsTheBufferAndIsRefusedAsAName) {
    const std::string suffix(40000, 'q');
    const Outcome o = scan("+File:" + suffix + "\nlost\n+File:.ok\nkept");
    EXPECT_EQ(o.err, "could not open ab" + suffix + "\n");
    EXPECT_EQ(o.files, (Files{{"ab.ok", "kept"}}));
    EXPECT_EQ(o.out, "");
}

TEST(ScannerBuffer, LongestNameThatFitsIsOpened) {
    const std::string fits(257, 'n');  // "ab" + 257 = 259 bytes
    EXPECT_EQ(scan("+File:" + fits + "\nA").files, (Files{{"ab" + fits, "A"}}));
    const Outcome tooLong = scan("+File:" + fits + "n\nA");
    EXPECT_EQ(tooLong.err, "could not open ab" + fits + "n\n");
    EXPECT_TRUE(tooLong.files.empty());
}

TEST(ScannerRecord, FieldsAreReadToTheirNulOrCapacityOnly) {
    // Full-width values leave no NUL: the field ends with its capacity, never in the next one.
    const MYTPLOPTS full = makeRecord(std::string(64, 'L'), "SSSSSS", "GGGGGGGGG", "1234", "5678", "9abc");
    const Outcome o = scan(
        "@TEMPLATE_NAME@|@TEMPLATE_NAME_SHORT@|@SOURCE_LANGUAGE@|@SOURCE_EXTENSION@|"
        "@EXTERNAL_EXTENSION@|@DOCUMENT_EXTENSION@",
        {.record = full});
    EXPECT_EQ(o.out, std::string(64, 'L') + "|SSSSSS|GGGGGGGGG|1234|5678|9abc");
}

// Every field at every length from empty to its capacity (where it has no NUL), at every level,
// in text and in a file: the fast path copies values in fixed-size moves, and a move that starts
// or ends a byte off shows at some lengths only.
TEST(ScannerRecord, EveryFieldAtEveryLengthAtEveryLevel) {
    const std::string lead(300, 'p');
    const std::string trail(120, '-');
    for (const Placeholder& p : kPlaceholders)
        for (std::size_t length = 0; length <= p.capacity; ++length) {
            MYTPLOPTS record = kRecord;
            char* field = reinterpret_cast<char*>(&record) + p.offset;
            for (std::size_t i = 0; i < length; ++i) field[i] = static_cast<char>('A' + i % 26);
            if (length < p.capacity) field[length] = '\0';
            const std::string value(field, length);
            const std::string shortName(placeholderValue(placeholderFor("NAME_SHORT"), record));
            const std::string skeleton = lead + "[" + std::string(p.text) + "]" + std::string(p.text) +
                                         "\n+File:.x\n" + std::string(p.text) + "|" + trail;
            const Outcome expected{
                lead + "[" + value + "]" + value + "\n", "", {{shortName + ".x", value + "|" + trail}}};
            for (const Level level : levels())
                EXPECT_EQ(scan(skeleton, {.level = level, .record = record}), expected)
                    << p.text << " " << length << " bytes, " << text_scan::levelName(level);
        }
}

TEST(ScannerRecord, EmptyFieldsWriteNothingAndNameFilesBySuffix) {
    const Outcome o = scan("[@TEMPLATE_NAME@]\n+File:.x\n@SOURCE_EXTENSION@.",
                           {.record = makeRecord("", "", "", "", "", "")});
    EXPECT_EQ(o.out, "[]\n");
    EXPECT_EQ(o.files, (Files{{".x", "."}}));
}

TEST(ScannerOutput, TextAfterAFailedOpenGoesNowhereUntilTheNextDirective) {
    const Outcome o = scan("+File:.bad\nlost\n+File:.good\nkept", {.unopenable = {"ab.bad"}});
    EXPECT_EQ(o.err, "could not open ab.bad\n");
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.files, (Files{{"ab.good", "kept"}}));
}

TEST(ScannerOutput, WriteFailureIsReportedOnceAndScanningGoesOn) {
    const std::string lots(100000, 'w');  // more than the output buffer, so several writes fail
    const Outcome o =
        scan("+File:.full\n" + lots + "\n" + lots + "\n+File:.next\nfine", {.unwritable = {"ab.full"}});
    EXPECT_EQ(o.err, "could not write ab.full\n");
    EXPECT_EQ(o.files.at("ab.next"), "fine");
}

// Files of many full output buffers, which go to the sink to be written behind the scanning.
TEST(ScannerOutput, LargeFilesComeOutWholeAtEveryLevel) {
    const LargeSkeleton large = largeSkeleton(3'000'000, 25'000);
    ASSERT_GE(large.files.size(), 3U);
    for (const Level level : levels()) {
        const Outcome got = scan(large.text, {.level = level});
        EXPECT_EQ(got.out, large.out) << text_scan::levelName(level);
        EXPECT_EQ(got.err, "") << text_scan::levelName(level);
        ASSERT_EQ(got.files.size(), large.files.size()) << text_scan::levelName(level);
        for (const auto& [name, data] : large.files)
            EXPECT_EQ(firstDifference(got.files.count(name) ? got.files.at(name) : "(none)", data), "")
                << name << ", " << text_scan::levelName(level);
    }
}

TEST(ScannerOutput, WriteFailureInALargeFileIsReportedOnce) {
    MemoryEnvironment env;
    // The file takes its first megabyte, then no more.
    env.refusesWrite = [&env](const std::string& name) { return env.files[name].size() > 1'000'000; };
    Scanner scanner(env);
    scanner.setRecord(kRecord);
    scanner.setInput(
        std::make_unique<MemorySource>("+File:.big\n" + std::string(3'000'000, 'w') + "\n+File:.next\nfine"));
    EXPECT_EQ(scanner.run(), 0);
    EXPECT_EQ(env.err, "could not write ab.big\n");
    EXPECT_GT(env.files.at("ab.big").size(), 1'000'000U);
    EXPECT_LT(env.files.at("ab.big").size(), 3'000'000U);
    EXPECT_EQ(env.files.at("ab.next"), "fine");
}

// Every write went through, and only the close or the flush fails (a full quota, a network file
// system): the file is not whole, and that is reported like a failed write.
TEST(ScannerOutput, FailureToCloseOrFlushIsReported) {
    MemoryEnvironment env;
    env.unclosable = {"ab.a"};
    env.unflushable = {"ab.b"};
    Scanner scanner(env);
    scanner.setRecord(kRecord);
    scanner.setInput(std::make_unique<MemorySource>("+File:.a\nfirst\n+File:.b\nsecond"));
    EXPECT_EQ(scanner.run(), 0);
    EXPECT_EQ(env.err, "could not write ab.a\ncould not write ab.b\n");
    EXPECT_EQ(env.files, (Files{{"ab.a", "first\r\n"}, {"ab.b", "second"}}));
}

TEST(ScannerOutput, WriteFailureAtTheLastFlushIsReported) {
    EXPECT_EQ(scan("+File:.full\nx", {.unwritable = {"ab.full"}}).err, "could not write ab.full\n");
}

TEST(ScannerInput, InteractiveInputKeepsCtrlZAndReadsLineByLine) {
    MemoryEnvironment env;
    Scanner scanner(env);
    scanner.setRecord(kRecord);
    auto source = std::make_unique<MemorySource>("a\x1a@TEMPLATE_NAME_SHORT@\nb\r\nc\n", 0, true);
    const MemorySource& reads = *source;
    scanner.setInput(std::move(source));
    scanner.run();
    EXPECT_EQ(env.out,
              "a\x1a"
              "ab\nb\nc\n");
    EXPECT_EQ(reads.reads(), 4U);  // three lines and the end
}

TEST(ScannerInput, FirstRunWithoutInputReadsStandardInput) {
    MemoryEnvironment env;
    env.stdinData = "from stdin @TEMPLATE_NAME_SHORT@\n";
    Scanner scanner(env);
    scanner.setRecord(kRecord);
    EXPECT_EQ(scanner.run(), 0);
    EXPECT_EQ(env.out, "from stdin ab\n");
}

TEST(ScannerInput, ReadFailureIsFatalAfterWhatWasWrittenIsFlushed) {
    MemoryEnvironment env;
    Scanner scanner(env);
    scanner.setRecord(kRecord);
    scanner.setInput(std::make_unique<MemorySource>("+File:.x\nsaved", 0, false, true));
    try {
        scanner.run();
        FAIL() << "a failed read must end the process";
    } catch (const FatalExit& e) {
        EXPECT_EQ(e.message, "input in flex scanner failed");
    }
    EXPECT_EQ(env.err, "input in flex scanner failed\n");
    EXPECT_EQ(env.files.at("ab.x"), "saved");
}

// A read that fails ends the process, but not before every token that the bytes already read
// settle has been acted on and flushed; only a token that more bytes could still lengthen is lost.
struct FailedReadCase {
    const char* name;
    std::string skeleton;
    std::string out;
    Files files;
};

const std::vector<FailedReadCase> kFailedReadCases = {
    {"WrittenTextIsFlushed", "+File:.x\nsaved", "", {{"ab.x", "saved"}}},
    {"CompletePlaceholderIsWritten", "x@TEMPLATE_NAME@", "xAlpha Beta", {}},
    {"CompletePlaceholderInAFile", "+File:.x\n@SOURCE_LANGUAGE@", "", {{"ab.x", "Cobol"}}},
    {"PartialPlaceholderIsLost", "x@TEMPLATE_NA", "x", {}},
    {"LoneAtIsLost", "x@", "x", {}},
    {"CrThatMayBeHalfALineEndIsLost", "ab\r", "ab", {}},
    {"SuffixThatMayGoOnOpensNothing", "+File:.a\nA\n+File:.b", "", {{"ab.a", "A\r\n"}}},
};

void PrintTo(const FailedReadCase& c, std::ostream* os) {
    *os << c.name;
}

class ScannerFailedRead : public ::testing::TestWithParam<std::tuple<FailedReadCase, Reading, Level>> {};

TEST_P(ScannerFailedRead, ActsOnEverySettledTokenThenEndsWithStatus2) {
    const auto& [c, reading, level] = GetParam();
    MemoryEnvironment env;
    Scanner scanner(env);
    ASSERT_TRUE(scanner.setLevel(level));
    scanner.setRecord(kRecord);
    scanner.setInput(std::make_unique<MemorySource>(c.skeleton, reading.block, false, true));
    EXPECT_THROW(scanner.run(), FatalExit);
    EXPECT_EQ(env.err, "input in flex scanner failed\n");
    EXPECT_EQ(env.out, c.out);
    EXPECT_EQ(env.files, c.files);
}

INSTANTIATE_TEST_SUITE_P(Skeletons, ScannerFailedRead,
                         ::testing::Combine(::testing::ValuesIn(kFailedReadCases),
                                            ::testing::ValuesIn(kReadings), ::testing::ValuesIn(levels())),
                         [](const auto& param) {
                             return std::string(std::get<0>(param.param).name) + "_" +
                                    std::get<1>(param.param).name + levelSuffix(std::get<2>(param.param));
                         });

TEST(ScannerRuns, SecondRunCarriesStateAndOutputOver) {
    MemoryEnvironment env;
    Scanner scanner(env);
    scanner.setRecord(kRecord);
    scanner.setInput(std::make_unique<MemorySource>("+File:.a\nfirst\n"));
    scanner.run();
    // Flushed, not closed, when the run returned.
    EXPECT_EQ(env.files.at("ab.a"), "first\r\n");
    EXPECT_TRUE(env.openFiles.count("ab.a"));

    scanner.setRecord(makeRecord("", "cd", "", "", "", ""));
    scanner.setInput(std::make_unique<MemorySource>("second\n+File:.b\nthird"));
    scanner.run();
    EXPECT_EQ(env.files.at("ab.a"), "first\r\nsecond\r\n");
    EXPECT_FALSE(env.openFiles.count("ab.a"));
    EXPECT_EQ(env.files.at("cd.b"), "third");
    EXPECT_EQ(env.out, "");
}

TEST(ScannerRuns, SecondRunStartsInTheStateTheFirstEndedIn) {
    MemoryEnvironment env;
    Scanner scanner(env);
    scanner.setRecord(kRecord);
    scanner.setInput(std::make_unique<MemorySource>("+File:"));
    scanner.run();
    scanner.setInput(std::make_unique<MemorySource>("x\nbody"));
    scanner.run();
    EXPECT_EQ(env.files, (Files{{"abx", "body"}}));
}

}  // namespace
}  // namespace strandel::testing
