// SPDX-License-Identifier: MIT
// text_scan_avx512.cpp - the fast path a whole 64-byte block at a time, for processors with
// AVX-512 (the byte and word instructions, on 256-bit registers too).
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "text_scan.hpp"

#if defined(__x86_64__) || defined(__i386__)
#  include <immintrin.h>

// Everything defined from here on is compiled for AVX-512; what was included above is not.
#  if defined(__clang__)
#    pragma clang attribute push(__attribute__((target("avx512f,avx512bw,avx512vl"))), apply_to = function)
#  else
#    pragma GCC push_options
#    pragma GCC target("avx512f,avx512bw,avx512vl")
#  endif

#  include "text_scan_loop.hpp"
#  include "text_scan_x86.hpp"

namespace strandel::text_scan {
namespace {

struct Avx512 {
    using Reg = __m512i;
    using Bits = __mmask64;
    static constexpr std::size_t kWidth = 64;
    static Reg load(const unsigned char* p) { return _mm512_loadu_si512(p); }
    static Reg splat(unsigned char c) { return _mm512_set1_epi8(static_cast<char>(c)); }
    static __mmask64 eq(Reg a, Reg b) { return _mm512_cmpeq_epi8_mask(a, b); }
    static __mmask64 inRange(Reg x, Reg low, Reg span) {
        return _mm512_cmple_epu8_mask(_mm512_sub_epi8(x, low), span);
    }
    static __mmask64 bitsAnd(__mmask64 a, __mmask64 b) { return a & b; }
    static __mmask64 bitsOr(__mmask64 a, __mmask64 b) { return a | b; }
    static std::uint64_t toBits(__mmask64 m) { return m; }
};

struct Avx512Lanes {
    static std::uint64_t candidates(const unsigned char* p) { return candidatesBy<Avx512>(p); }
    static bool confirm(const unsigned char* p, std::size_t slot) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kHot.slots[slot].text.data()));
        return _mm256_mask_cmpneq_epi8_mask(kHot.byteMasks[slot], a, b) == 0;
    }
};

}  // namespace

void scanAvx512(TextRun& run) {
    scanWith<Avx512Lanes>(run);
}

}  // namespace strandel::text_scan

#  if defined(__clang__)
#    pragma clang attribute pop
#  else
#    pragma GCC pop_options
#  endif
#endif
