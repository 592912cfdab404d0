// SPDX-License-Identifier: MIT
// text_scan.hpp - the text state's fast path: most of a skeleton is text state, where every token
// is one byte except the literals, and every literal starts with one of two bytes. So instead of
// running the automaton, find the positions where a literal could start, many bytes at a time,
// and at each look up the only literal that could be there and compare it whole.
//
// Everything here is derived by the compiler from the rule table; the static checks below refuse
// a rule table for which the fast path would not give what the automaton gives. The automaton
// stays the general path: the file-name state, the last bytes before the end of the buffer, and
// a processor level that is told to do without the fast path.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "bytes/byte_blocks.hpp"
#include "language/automaton.hpp"
#include "language/rules.hpp"

namespace strandel::text_scan {

// The instruction sets the fast path is built for, chosen at run time. Automaton runs without the
// fast path: it is the plain one the others are tested against. Portable runs no instruction set's
// own code, on any processor.
enum class Level : std::uint8_t { Automaton, Portable, Sse2, Avx2, Avx512 };

inline constexpr std::array<Level, 5> kLevels{Level::Automaton, Level::Portable, Level::Sse2, Level::Avx2,
                                              Level::Avx512};

std::string_view levelName(Level level);
// Built into this library and able to run on this processor.
bool supported(Level level);
// The fastest supported level; what a scanner uses unless told otherwise.
Level best();
// Every supported level, the automaton first.
std::span<const Level> supportedLevels();

inline constexpr std::size_t kBlock = 64;       // candidates are found this many bytes at a time
inline constexpr std::size_t kCompare = 32;     // a literal is compared as this many bytes, masked
inline constexpr std::size_t kValue = 64;       // a value is copied as this many bytes
inline constexpr std::size_t kShortText = 256;  // longer text is written from the input directly
// Bytes that must be readable behind the last position the fast path looks at: the rest of a
// block, the look-ahead of the candidate test and one whole compare.
inline constexpr std::size_t kLookahead = kBlock + kCompare;
// Room the output must have beyond what it is given, for the fixed-size copies.
inline constexpr std::size_t kOutputSlack = kShortText + kValue + kCompare;

namespace detail {

constexpr bool isHotLiteral(const Rule& r) {
    return r.state == StartState::Text && r.pattern == Pattern::Literal &&
           !automaton::kTables.single[0][static_cast<std::size_t>(static_cast<unsigned char>(r.text[0]))];
}

constexpr std::size_t countHot() {
    std::size_t n = 0;
    for (const Rule& r : kRules) n += isHotLiteral(r) ? 1U : 0U;
    return n;
}

}  // namespace detail

// Slot 0 is empty: its text matches nothing that can start a literal.
inline constexpr std::size_t kSlots = detail::countHot() + 1;

struct Slot {
    std::array<unsigned char, kCompare> text{};
    std::size_t length = 0;
    std::uint8_t rule = 0;  // 0 for the empty slot
};

// Candidate test for one of the two first bytes: the byte, a range the next byte lies in, and a
// byte that every literal starting with it has at a fixed offset (the first byte itself when
// there is none).
struct Start {
    unsigned char first = 0;
    unsigned char low = 0;
    unsigned char high = 0;
    std::size_t offset = 0;
    unsigned char at = 0;
};

struct Tables {
    std::array<Start, 2> starts{};
    std::array<Slot, kSlots> slots{};
    // The perfect hash: the second byte picks a group, the byte at hashOffset the group's member.
    std::size_t hashOffset = 0;
    std::array<std::uint8_t, 256> groupOf{};
    std::array<std::array<std::uint8_t, 256>, kSlots> slotOf{};
    // For each slot, compare masks per 8-byte word (the portable level).
    std::array<std::array<std::uint64_t, kCompare / 8>, kSlots> wordMasks{};
    std::array<std::uint32_t, kSlots> byteMasks{};
    // What a position whose candidate did or did not match comes to, per slot: how many bytes it
    // takes (none for the empty slot, whose byte then goes out as text), and whether its rule
    // does more than write a value, so that the scanner has to act on it.
    std::array<std::size_t, kSlots> advance{};
    std::array<bool, kSlots> stops{};
};

namespace detail {

constexpr std::array<std::uint8_t, kSlots - 1> hotRules() {
    std::array<std::uint8_t, kSlots - 1> r{};
    std::size_t n = 0;
    for (const Rule& rule : kRules)
        if (isHotLiteral(rule)) r[n++] = static_cast<std::uint8_t>(rule.number);
    return r;
}
inline constexpr auto kHotRules = hotRules();

constexpr std::string_view hotText(std::size_t i) {
    return kRules[kHotRules[i] - 1].text;
}

// The smallest offset at which the byte tells apart every two literals that share a second byte,
// and that lies inside each of them; 0 when there is none.
constexpr std::size_t findHashOffset() {
    for (std::size_t off = 1; off < kCompare; ++off) {
        bool good = true;
        for (std::size_t i = 0; good && i < kHotRules.size(); ++i)
            for (std::size_t j = i + 1; good && j < kHotRules.size(); ++j) {
                const std::string_view a = hotText(i), b = hotText(j);
                if (a[1] != b[1]) continue;
                good = off < a.size() && off < b.size() && a[off] != b[off];
            }
        if (good) return off;
    }
    return 0;
}

}  // namespace detail

constexpr Tables makeTables() {
    Tables t{};
    using detail::hotText;
    std::size_t starts = 0;
    for (std::size_t i = 0; i < detail::kHotRules.size(); ++i) {
        const std::string_view text = hotText(i);
        Slot& s = t.slots[i + 1];
        for (std::size_t k = 0; k < text.size(); ++k) s.text[k] = static_cast<unsigned char>(text[k]);
        s.length = text.size();
        s.rule = detail::kHotRules[i];
        const auto first = static_cast<unsigned char>(text[0]);
        const auto second = static_cast<unsigned char>(text[1]);
        std::size_t k = 0;
        while (k < starts && t.starts[k].first != first) ++k;
        if (k == starts) {
            t.starts[starts++] = Start{first, second, second, 0, first};
            // The offset where all literals with this first byte agree, looked for below.
        }
        Start& st = t.starts[k];
        if (second < st.low) st.low = second;
        if (second > st.high) st.high = second;
    }
    for (Start& st : t.starts) {
        // The farthest such offset: a near miss is more likely to break off before it.
        for (std::size_t off = kCompare - 1; off >= 2 && st.offset == 0; --off) {
            bool agree = true;
            int byte = -1;
            for (std::size_t i = 0; agree && i < detail::kHotRules.size(); ++i) {
                const std::string_view text = hotText(i);
                if (static_cast<unsigned char>(text[0]) != st.first) continue;
                if (off >= text.size()) {
                    agree = false;
                } else if (byte < 0) {
                    byte = static_cast<unsigned char>(text[off]);
                } else {
                    agree = byte == static_cast<unsigned char>(text[off]);
                }
            }
            if (agree && byte >= 0) {
                st.offset = off;
                st.at = static_cast<unsigned char>(byte);
            }
        }
    }
    t.hashOffset = detail::findHashOffset();
    std::uint8_t groups = 0;
    for (std::size_t i = 0; i < detail::kHotRules.size(); ++i) {
        const auto second = static_cast<unsigned char>(hotText(i)[1]);
        if (t.groupOf[second] == 0) t.groupOf[second] = ++groups;
    }
    for (std::size_t i = 0; i < detail::kHotRules.size(); ++i) {
        const std::string_view text = hotText(i);
        const std::uint8_t g = t.groupOf[static_cast<unsigned char>(text[1])];
        std::size_t members = 0;
        for (std::size_t j = 0; j < detail::kHotRules.size(); ++j)
            members += hotText(j)[1] == text[1] ? 1U : 0U;
        const auto slot = static_cast<std::uint8_t>(i + 1);
        if (members == 1) {
            for (auto& s : t.slotOf[g]) s = slot;
        } else {
            t.slotOf[g][static_cast<unsigned char>(text[t.hashOffset])] = slot;
        }
    }
    for (std::size_t s = 1; s < kSlots; ++s) {
        t.advance[s] = t.slots[s].length;
        t.stops[s] = kRules[t.slots[s].rule - 1].action != Action::WriteField;
    }
    // The empty slot: a NUL never starts a candidate, so it never compares equal.
    t.slots[0].length = 1;
    for (std::size_t s = 0; s < kSlots; ++s) {
        for (std::size_t k = 0; k < t.slots[s].length; ++k) {
            t.wordMasks[s][k / 8] |= std::uint64_t{0xFF} << (8 * (k % 8));
            t.byteMasks[s] |= std::uint32_t{1} << k;
        }
    }
    return t;
}

inline constexpr Tables kTables = makeTables();

namespace detail {

// The conditions under which checking candidates gives what the automaton gives.
constexpr bool fastPathHolds() {
    // In the text state a byte that starts no literal is a token by itself, which the rules copy.
    if (automaton::kTables.singleAction[0] != Action::Echo) return false;
    for (const Rule& r : kRules) {
        if (r.state != StartState::Text) continue;
        if (r.pattern == Pattern::NameRun) return false;
        if (r.pattern == Pattern::Literal && r.text.size() < 2 && !isHotLiteral(r)) continue;
        if (r.pattern == Pattern::Literal && !isHotLiteral(r)) return false;
    }
    // Two first bytes, and the bytes that stop a run of single bytes are exactly those.
    if (kTables.starts[0].first == kTables.starts[1].first) return false;
    for (std::size_t s = 1; s < kSlots; ++s) {
        // Long enough for the candidate test and the hash, short enough for one compare, and no
        // literal begins another: at most one can match at a position, and it is the longest.
        const std::string_view a = hotText(s - 1);
        if (a.size() < 2 || a.size() > kCompare) return false;
        for (std::size_t o = 1; o < kSlots; ++o)
            if (o != s && hotText(o - 1).substr(0, a.size()) == a) return false;
        // Each literal passes the candidate test and hashes to its own slot.
        bool passes = false;
        for (const Start& st : kTables.starts)
            passes = passes || (static_cast<unsigned char>(a[0]) == st.first &&
                                static_cast<unsigned char>(a[1]) >= st.low &&
                                static_cast<unsigned char>(a[1]) <= st.high &&
                                (st.offset == 0 || static_cast<unsigned char>(a[st.offset]) == st.at));
        if (!passes) return false;
        const std::uint8_t g = kTables.groupOf[static_cast<unsigned char>(a[1])];
        const std::size_t h = kTables.hashOffset < a.size()
                                  ? static_cast<unsigned char>(a[kTables.hashOffset])
                                  : std::size_t{0};
        if (kTables.slotOf[g][h] != s) return false;
        if (kTables.hashOffset == 0 || kTables.hashOffset >= kCompare) return false;
    }
    for (int c = 0; c < 256; ++c) {
        const bool stop = !automaton::kTables.single[0][static_cast<std::size_t>(c)];
        const bool starts = c == kTables.starts[0].first || c == kTables.starts[1].first;
        if (stop != starts) return false;
    }
    return true;
}
static_assert(kSlots == 8, "the text state has seven literals that are not single bytes");
static_assert(fastPathHolds(), "the text state's fast path does not fit the rules");

}  // namespace detail

// The values the matched literals write, one per slot, each padded for a fixed-size copy.
struct Value {
    std::array<char, kValue> bytes{};
    std::size_t length = 0;
};

// One call of the fast path: where it starts, how far it may look, and where its output goes.
struct TextRun {
    enum class Stop : std::uint8_t {
        Window,      // reached limit; everything before pos is done
        OutputFull,  // the output needs draining; pos is where to go on
        LongText,    // data[pos, textEnd) is plain text, to be written as it stands
        Rule,        // a literal whose rule does not write a value matched, ending at pos
    };

    const unsigned char* data = nullptr;
    std::size_t pos = 0;    // in: the first byte not yet scanned; out: where it stopped
    std::size_t limit = 0;  // no literal is looked for at or after limit; kLookahead bytes after
                            // it must be readable
    char* out = nullptr;    // output: [0, used) written, room up to `room` plus kOutputSlack
    std::size_t used = 0;
    std::size_t room = 0;
    const std::array<Value, kSlots>* values = nullptr;
    Stop stop = Stop::Window;
    std::size_t textEnd = 0;  // for LongText
    std::uint8_t rule = 0;    // for Rule
};

using ScanFunction = void (*)(TextRun&);
// As findStop and copyStoringCrLf in byte_blocks.hpp, which are the portable level's.
using FindFunction = const unsigned char* (*)(const unsigned char*, const unsigned char*, const StopBytes&);
using CopyFunction = char* (*)(char*, const char*, const char*);

// What a level runs: the text state's fast path (none for the automaton), and text mode's search
// and copy. Each level's source makes its own, naming itself, from functions no other source can
// name.
struct Functions {
    Level level;
    ScanFunction scan;
    FindFunction find;
    CopyFunction copy;
};

// The functions of a supported level.
const Functions& functions(Level level);

}  // namespace strandel::text_scan
