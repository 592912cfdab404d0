// SPDX-License-Identifier: MIT
// text_scan_test.cpp - the text state's fast path at each level this processor runs, against the
// automaton alone, on skeletons long enough for the fast path to do most of the work; and its
// tables against the rules they come from.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "memory_environment.hpp"
#include "random_skeleton.hpp"
#include "scan/scanner.hpp"
#include "scan/text_scan.hpp"

namespace strandel::testing {
namespace {

using text_scan::kTables;
using text_scan::Level;

struct Seen {
    std::string out;
    std::string err;
    std::map<std::string, std::string> files;
    std::string fatal;
    bool operator==(const Seen&) const = default;
};

Seen scanAt(Level level, const std::string& skeleton, const std::vector<std::size_t>& blocks,
            const MYTPLOPTS& record, bool failAtEnd = false) {
    MemoryEnvironment env;
    Scanner scanner(env);
    EXPECT_TRUE(scanner.setLevel(level));
    scanner.setRecord(record);
    scanner.setInput(std::make_unique<MemorySource>(skeleton, blocks, false, failAtEnd));
    Seen s;
    try {
        scanner.run();
    } catch (const FatalExit& e) {
        s.fatal = e.message;
    }
    s.out = env.out;
    s.err = env.err;
    s.files = env.files;
    return s;
}

TEST(TextScanTables, EveryLiteralOfTheTextStateHasASlotThatItsOwnBytesPick) {
    std::size_t literals = 0;
    for (const Rule& r : kRules) {
        if (r.state != StartState::Text || r.pattern != Pattern::Literal || r.text.size() < 2) continue;
        ++literals;
        std::string padded(r.text);
        padded.resize(text_scan::kCompare, '\0');
        const auto* p = reinterpret_cast<const unsigned char*>(padded.data());
        const std::size_t slot = kTables.slotOf[kTables.groupOf[p[1]]][p[kTables.hashOffset]];
        ASSERT_NE(slot, 0U) << r.text;
        EXPECT_EQ(kTables.slots[slot].rule, r.number) << r.text;
        EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(kTables.slots[slot].text.data()),
                                   kTables.slots[slot].length),
                  r.text);
    }
    EXPECT_EQ(literals + 1, text_scan::kSlots);
}

TEST(TextScanLevels, TheAutomatonAndThePortableLevelRunEverywhere) {
    const auto levels = text_scan::supportedLevels();
    ASSERT_GE(levels.size(), 2U);
    EXPECT_EQ(levels[0], Level::Automaton);
    EXPECT_EQ(levels[1], Level::Portable);
    EXPECT_EQ(text_scan::best(), levels.back());
    for (const Level l : text_scan::kLevels) {
        MemoryEnvironment env;
        Scanner scanner(env);
        EXPECT_EQ(scanner.setLevel(l), text_scan::supported(l)) << text_scan::levelName(l);
        if (!text_scan::supported(l)) {
            EXPECT_EQ(scanner.level(), text_scan::best());
        }
    }
}

// A level must run its own instruction set's code: handed another level's, it would pass every
// test on a processor that has both and die of an illegal instruction on one that has not. So
// each level's functions say which level made them, and no two levels share one, but for the
// automaton's search and copy, which are the portable level's.
TEST(TextScanLevels, EachLevelRunsItsOwnFunctions) {
    const auto portable = [](Level l) { return l == Level::Automaton || l == Level::Portable; };
    for (const Level a : text_scan::supportedLevels()) {
        const text_scan::Functions& fa = text_scan::functions(a);
        EXPECT_EQ(fa.level, a) << text_scan::levelName(a);
        EXPECT_EQ(fa.scan == nullptr, a == Level::Automaton) << text_scan::levelName(a);
        for (const Level b : text_scan::supportedLevels()) {
            if (a == b) continue;
            const text_scan::Functions& fb = text_scan::functions(b);
            const std::string pair =
                std::string(text_scan::levelName(a)) + " and " + std::string(text_scan::levelName(b));
            if (fa.scan != nullptr) {
                EXPECT_NE(fa.scan, fb.scan) << pair;
            }
            if (portable(a) && portable(b)) continue;
            EXPECT_NE(fa.find, fb.find) << pair;
            EXPECT_NE(fa.copy, fb.copy) << pair;
        }
    }
}

// Skeletons of many kilobytes made of tokens, pieces of tokens, near misses and bytes that break
// them, with text mode's CR and Ctrl-Z and runs long enough to be written straight through; each
// expanded at every level and in reads of several sizes, and compared with the automaton's.
TEST(TextScanAgainstAutomaton, SameOutputOnLongGeneratedSkeletons) {
    std::vector<std::string> pieces{"\n",
                                    "\r\n",
                                    "\r",
                                    " ",
                                    "x",
                                    "a1b",
                                    "@",
                                    "@@",
                                    "+",
                                    "+F",
                                    "+File",
                                    "+File:.out\n",
                                    "+File: x.y z\n",
                                    "@T",
                                    "@TEMPLATE_NAME_SHORT",
                                    "user@host",
                                    "@SOURCE_EXTENSIO@",
                                    std::string(1, '\0'),
                                    "\x80\xff",
                                    std::string(300, 'q'),
                                    std::string(40, ' '),
                                    "@Z",
                                    "@D@E@S@T"};
    for (const Rule& r : kRules)
        if (r.pattern == Pattern::Literal) {
            pieces.emplace_back(r.text);
            pieces.emplace_back(r.text);  // whole literals twice as often as their parts
            pieces.emplace_back(r.text.substr(0, r.text.size() - 1));
        }
    const MYTPLOPTS records[] = {
        makeRecord("Alpha Beta", "ab", "Cobol", "cbl", "ext", "txt"),
        makeRecord(std::string(64, 'L'), "SSSSSS", "G\nG\r\nGGG", "1234", "5678", "9abc"),
        makeRecord("", "", "", "", "", ""),
    };
    RandomSkeletons random(std::move(pieces), 2024);
    const std::vector<std::vector<std::size_t>> reads{{0}, {1, 4096, 7}, {65536 - 3, 5}, {100}};
    for (int round = 0; round < 60; ++round) {
        std::string skeleton;
        random.addBytes(skeleton, 1000 + random.random().below(round % 6 == 5 ? 200000 : 20000), 3000);
        const MYTPLOPTS& record = records[static_cast<std::size_t>(round) % 3];
        const bool failAtEnd = round % 7 == 3;
        for (const auto& blocks : reads) {
            const Seen expected = scanAt(Level::Automaton, skeleton, blocks, record, failAtEnd);
            for (const Level level : text_scan::supportedLevels()) {
                if (level == Level::Automaton) continue;
                const Seen seen = scanAt(level, skeleton, blocks, record, failAtEnd);
                ASSERT_TRUE(seen == expected) << "round " << round << ", level "
                                              << text_scan::levelName(level) << ", first read " << blocks[0];
            }
        }
    }
}

// Placeholders packed back to back, each ending just where another could begin, and candidates on
// every byte of a 64-byte block.
TEST(TextScanAgainstAutomaton, DenseAndAdjacentTokensAtEveryOffset) {
    const MYTPLOPTS record = makeRecord("Alpha Beta", "ab", "Cobol", "cbl", "ext", "txt");
    for (std::size_t shift = 0; shift < 70; ++shift) {
        std::string skeleton(shift, '.');
        for (int k = 0; k < 300; ++k) {
            skeleton += "@TEMPLATE_NAME_SHORT@@TEMPLATE_NAME@TEMPLATE_NAME@@@SOURCE_LANGUAGE@";
            skeleton += (k % 3 == 0) ? "@DOCUMENT_EXTENSION@@EXTERNAL_EXTENSION" : "+@+@@SOURCE_EXTENSION@\n";
        }
        skeleton += "+File:.x\nrest @TEMPLATE_NAME@\n";
        const Seen expected = scanAt(Level::Automaton, skeleton, {0}, record);
        for (const Level level : text_scan::supportedLevels())
            ASSERT_TRUE(scanAt(level, skeleton, {0}, record) == expected)
                << "shift " << shift << ", level " << text_scan::levelName(level);
    }
}

}  // namespace
}  // namespace strandel::testing

namespace strandel::testing {
namespace {

// Text mode's search and copy at each level against the portable ones, on every length up to a
// few blocks and with the bytes sought anywhere, sparse or dense.
TEST(TextScanLevels, FindAndCopyAgreeWithThePortableOnes) {
    Random random(7);
    const auto next = [&random](std::size_t below) { return random.below(below); };
    const StopBytes stops('\r', 0x1A, '\r', '\r');
    for (int round = 0; round < 3000; ++round) {
        const std::size_t n = next(300);
        const std::size_t every = 1 + next(80);
        std::string text(n, 'a');
        for (char& c : text) {
            const std::size_t r = next(every * 3);
            c = r == 0 ? '\n' : r == 1 ? '\r' : r == 2 ? '\x1a' : static_cast<char>('a' + next(26));
        }
        const auto* p = reinterpret_cast<const unsigned char*>(text.data());
        const unsigned char* expectedStop = findStop(p, p + n, stops);
        std::string expected(2 * n + 64, '\0');
        expected.resize(static_cast<std::size_t>(
            copyStoringCrLf(expected.data(), text.data(), text.data() + n) - expected.data()));
        for (const Level level : text_scan::supportedLevels()) {
            EXPECT_EQ(text_scan::functions(level).find(p, p + n, stops), expectedStop)
                << text_scan::levelName(level) << ", round " << round;
            std::string copied(2 * n + 64, '\0');
            copied.resize(static_cast<std::size_t>(
                text_scan::functions(level).copy(copied.data(), text.data(), text.data() + n) -
                copied.data()));
            EXPECT_EQ(copied, expected) << text_scan::levelName(level) << ", round " << round;
        }
    }
}

}  // namespace
}  // namespace strandel::testing
