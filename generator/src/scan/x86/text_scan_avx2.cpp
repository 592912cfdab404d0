// SPDX-License-Identifier: MIT
// text_scan_avx2.cpp - the fast path 32 bytes at a time, for processors with AVX2.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "scan/text_scan.hpp"

#if defined(__x86_64__) || defined(__i386__)
#  include <immintrin.h>

// Everything defined from here on is compiled for AVX2; what was included above is not.
#  if defined(__clang__)
#    pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#  else
#    pragma GCC push_options
#    pragma GCC target("avx2")
#  endif

#  include "scan/text_scan_loop.hpp"
#  include "scan/x86/text_scan_x86.hpp"

namespace strandel::text_scan {
namespace {

// Register operations, 32 bytes wide, from which the shared templates build the candidate test,
// the stop search and the CR-storing copy.
struct Avx2 {
    using Reg = __m256i;
    using Bits = Reg;
    static constexpr std::size_t kWidth = 32;
    static Reg load(const unsigned char* p) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    static void store(char* p, Reg r) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), r); }
    static Reg splat(unsigned char c) { return _mm256_set1_epi8(static_cast<char>(c)); }
    static Reg eq(Reg a, Reg b) { return _mm256_cmpeq_epi8(a, b); }
    // Subtracting low wraps bytes below it high, and the saturating subtraction of span leaves
    // zero only within range: with low 0x41 and span 4, 0x43 gives 2 then 0, and 0x46 gives 5 then
    // 1.
    static Reg inRange(Reg x, Reg low, Reg span) {
        return _mm256_cmpeq_epi8(_mm256_subs_epu8(_mm256_sub_epi8(x, low), span), _mm256_setzero_si256());
    }
    static Reg bitsAnd(Reg a, Reg b) { return _mm256_and_si256(a, b); }
    static Reg bitsOr(Reg a, Reg b) { return _mm256_or_si256(a, b); }
    // The cast to 32 bits keeps movemask's sign bit from spreading into the upper half of the
    // 64-bit mask.
    static std::uint64_t toBits(Reg r) { return static_cast<std::uint32_t>(_mm256_movemask_epi8(r)); }
};

struct Avx2Lanes {
    static std::uint64_t candidates(const unsigned char* p) { return candidatesBy<Avx2>(p); }
    // One 32-byte compare covers kCompare, and byteMasks drops bytes past the literal's length.
    // The empty slot compares only its first byte, which is NUL and never a candidate byte, so it
    // never matches.
    static bool confirm(const unsigned char* p, std::size_t slot) {
        const auto eq = static_cast<std::uint32_t>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(Avx2::load(p), Avx2::load(kHot.slots[slot].text.data()))));
        return (~eq & kHot.byteMasks[slot]) == 0;
    }
};

}  // namespace

// scanWith is instantiated here with Avx2Lanes, so this table's functions are the ones compiled
// for AVX2.
const Functions& avx2Functions() {
    static constexpr Functions kAvx2{Level::Avx2, scanWith<Avx2Lanes>, findStopBy<Avx2>,
                                     copyStoringCrLfBy<Avx2>};
    return kAvx2;
}

}  // namespace strandel::text_scan

#  if defined(__clang__)
#    pragma clang attribute pop
#  else
#    pragma GCC pop_options
#  endif
#endif
