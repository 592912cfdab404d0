// SPDX-License-Identifier: MIT
// text_scan_sse2.cpp - the fast path 16 bytes at a time: the baseline of every x86-64 processor,
// and chosen at run time on a 32-bit one.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "scan/text_scan.hpp"

#if defined(__x86_64__) || defined(__i386__)
#  include <immintrin.h>

// Everything defined from here on is compiled for SSE2; what was included above is not.
#  if defined(__clang__)
#    pragma clang attribute push(__attribute__((target("sse2"))), apply_to = function)
#  else
#    pragma GCC push_options
#    pragma GCC target("sse2")
#  endif

#  include "scan/text_scan_loop.hpp"
#  include "scan/x86/text_scan_x86.hpp"

namespace strandel::text_scan {
namespace {

struct Sse2 {
    using Reg = __m128i;
    using Bits = Reg;
    static constexpr std::size_t kWidth = 16;
    static Reg load(const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void store(char* p, Reg r) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), r); }
    static Reg splat(unsigned char c) { return _mm_set1_epi8(static_cast<char>(c)); }
    static Reg eq(Reg a, Reg b) { return _mm_cmpeq_epi8(a, b); }
    // x - low, as unsigned bytes, is at most span: saturating it down by span leaves zero.
    static Reg inRange(Reg x, Reg low, Reg span) {
        return _mm_cmpeq_epi8(_mm_subs_epu8(_mm_sub_epi8(x, low), span), _mm_setzero_si128());
    }
    static Reg bitsAnd(Reg a, Reg b) { return _mm_and_si128(a, b); }
    static Reg bitsOr(Reg a, Reg b) { return _mm_or_si128(a, b); }
    static std::uint64_t toBits(Reg r) { return static_cast<std::uint32_t>(_mm_movemask_epi8(r)); }
};

struct Sse2Lanes {
    static std::uint64_t candidates(const unsigned char* p) { return candidatesBy<Sse2>(p); }
    static bool confirm(const unsigned char* p, std::size_t slot) {
        const unsigned char* t = kHot.slots[slot].text.data();
        const auto lo =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(Sse2::load(p), Sse2::load(t))));
        const auto hi = static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(Sse2::load(p + 16), Sse2::load(t + 16))));
        return (~(lo | hi << 16) & kHot.byteMasks[slot]) == 0;
    }
};

}  // namespace

const Functions& sse2Functions() {
    static constexpr Functions kSse2{Level::Sse2, scanWith<Sse2Lanes>, findStopBy<Sse2>,
                                     copyStoringCrLfBy<Sse2>};
    return kSse2;
}

}  // namespace strandel::text_scan

#  if defined(__clang__)
#    pragma clang attribute pop
#  else
#    pragma GCC pop_options
#  endif
#endif
