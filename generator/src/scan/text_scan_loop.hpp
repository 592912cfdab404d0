// SPDX-License-Identifier: MIT
// text_scan_loop.hpp - the fast path's loop, written once for every level. Each level's source
// includes it after switching the compiler to its instruction set and gives it a Lanes type:
//   static std::uint64_t candidates(const unsigned char* p)  bit i: a literal may start at p[i],
//                                                           for i < 64
//   static bool confirm(const unsigned char* p, std::size_t slot)  the slot's text is at p
// Everything here has internal linkage, so that no function compiled for one instruction set
// can stand in for the same function of another.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "scan/text_scan.hpp"

namespace strandel::text_scan {
namespace {

// The tables as this source's own copy: the shared one would be emitted here too, laid out for
// this instruction set, and some linkers refuse copies of one object that differ in size.
constexpr Tables kHot = kTables;

// Copies n bytes in whole 32-byte moves: may read and write up to 32 bytes past the n. The text
// between two candidates is mostly shorter than one move, so the first is made whatever n is,
// and the loop is seldom entered.
inline void copyOver(char* out, const unsigned char* in, std::size_t n) {
    std::memcpy(out, in, kCompare);
    for (std::size_t k = kCompare; k < n; k += kCompare) std::memcpy(out + k, in + k, kCompare);
}

inline bool confirmPortable(const unsigned char* p, std::size_t slot) {
    std::uint64_t diff = 0;
    for (std::size_t w = 0; w < kCompare / 8; ++w) {
        std::uint64_t a;
        std::uint64_t b;
        std::memcpy(&a, p + 8 * w, 8);
        std::memcpy(&b, kHot.slots[slot].text.data() + 8 * w, 8);
        diff |= (a ^ b) & kHot.wordMasks[slot][w];
    }
    return diff == 0;
}

template <class Lanes>
void scanWith(TextRun& r) {
    const unsigned char* const d = r.data;
    const std::array<Value, kSlots>& values = *r.values;
    char* out = r.out + r.used;
    char* const full = r.out + r.room;
    std::size_t done = r.pos;  // everything before it is written or matched
    for (std::size_t block = r.pos; block < r.limit; block += kBlock) {
        std::uint64_t m = Lanes::candidates(d + block);
        if (r.limit - block < kBlock) m &= (std::uint64_t{1} << (r.limit - block)) - 1;
        while (m != 0) {
            const std::size_t at = block + static_cast<std::size_t>(std::countr_zero(m));
            m &= m - 1;
            if (at < done) continue;  // inside the literal just matched
            // A candidate that does not match selects the empty slot: its text goes out with the
            // next piece, and no branch depends on the comparison.
            const std::size_t hashed = kHot.slotOf[kHot.groupOf[d[at + 1]]][d[at + kHot.hashOffset]];
            const std::size_t slot = Lanes::confirm(d + at, hashed) ? hashed : 0;
            const std::size_t text = at - done;
            if (text > kShortText) {
                r.pos = done;
                r.textEnd = at;
                r.stop = TextRun::Stop::LongText;
                r.used = static_cast<std::size_t>(out - r.out);
                return;
            }
            if (out >= full) {
                r.pos = done;
                r.stop = TextRun::Stop::OutputFull;
                r.used = static_cast<std::size_t>(out - r.out);
                return;
            }
            copyOver(out, d + done, text);
            out += text;
            done = at + kHot.advance[slot];
            if (kHot.stops[slot]) {
                r.pos = done;
                r.rule = kHot.slots[slot].rule;
                r.stop = TextRun::Stop::Rule;
                r.used = static_cast<std::size_t>(out - r.out);
                return;
            }
            // Values are mostly short: one 32-byte move, and a second only for a longer one.
            const Value& value = values[slot];
            std::memcpy(out, value.bytes.data(), kCompare);
            if (value.length > kCompare)
                std::memcpy(out + kCompare, value.bytes.data() + kCompare, kValue - kCompare);
            out += value.length;
        }
    }
    r.used = static_cast<std::size_t>(out - r.out);
    r.pos = done;
    r.stop = TextRun::Stop::Window;
    if (done >= r.limit) return;
    // The text up to the limit: no literal starts in it.
    const std::size_t text = r.limit - done;
    if (text > kShortText) {
        r.textEnd = r.limit;
        r.stop = TextRun::Stop::LongText;
    } else if (out >= full) {
        r.stop = TextRun::Stop::OutputFull;
    } else {
        copyOver(out, d + done, text);
        r.used += text;
        r.pos = r.limit;
    }
}

}  // namespace
}  // namespace strandel::text_scan
