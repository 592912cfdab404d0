// SPDX-License-Identifier: MIT
// text_scan_avx2.cpp - the fast path 32 bytes at a time, for processors with AVX2.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "text_scan.hpp"

#if defined(__x86_64__) || defined(__i386__)
#  include <immintrin.h>

// Everything defined from here on is compiled for AVX2; what was included above is not.
#  if defined(__clang__)
#    pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#  else
#    pragma GCC push_options
#    pragma GCC target("avx2")
#  endif

#  include "text_scan_loop.hpp"
#  include "text_scan_x86.hpp"

namespace strandel::text_scan {
namespace {

struct Avx2 {
    using Reg = __m256i;
    using Bits = Reg;
    static constexpr std::size_t kWidth = 32;
    static Reg load(const unsigned char* p) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    static Reg splat(unsigned char c) { return _mm256_set1_epi8(static_cast<char>(c)); }
    static Reg eq(Reg a, Reg b) { return _mm256_cmpeq_epi8(a, b); }
    static Reg inRange(Reg x, Reg low, Reg span) {
        return _mm256_cmpeq_epi8(_mm256_subs_epu8(_mm256_sub_epi8(x, low), span), _mm256_setzero_si256());
    }
    static Reg bitsAnd(Reg a, Reg b) { return _mm256_and_si256(a, b); }
    static Reg bitsOr(Reg a, Reg b) { return _mm256_or_si256(a, b); }
    static std::uint64_t toBits(Reg r) { return static_cast<std::uint32_t>(_mm256_movemask_epi8(r)); }
};

struct Avx2Lanes {
    static std::uint64_t candidates(const unsigned char* p) { return candidatesBy<Avx2>(p); }
    static bool confirm(const unsigned char* p, std::size_t slot) {
        const auto eq = static_cast<std::uint32_t>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(Avx2::load(p), Avx2::load(kHot.slots[slot].text.data()))));
        return (~eq & kHot.byteMasks[slot]) == 0;
    }
};

}  // namespace

void scanAvx2(TextRun& run) {
    scanWith<Avx2Lanes>(run);
}

const unsigned char* findStopAvx2(const unsigned char* p, const unsigned char* end, const StopBytes& stops) {
    const __m256i s0 = Avx2::splat(stops[0]), s1 = Avx2::splat(stops[1]), s2 = Avx2::splat(stops[2]),
                  s3 = Avx2::splat(stops[3]);
    while (end - p >= 32) {
        const __m256i v = Avx2::load(p);
        const __m256i hit =
            _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(v, s0), _mm256_cmpeq_epi8(v, s1)),
                            _mm256_or_si256(_mm256_cmpeq_epi8(v, s2), _mm256_cmpeq_epi8(v, s3)));
        const auto mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(hit));
        if (mask != 0) return p + std::countr_zero(mask);
        p += 32;
    }
    return findStop(p, end, stops);
}

// As copyStoringCrLf, 32 bytes at a time: at each LF the rest of the block is stored again one
// byte further on, and the CR goes in the gap. A store may run up to 63 bytes past what has been
// written so far, never past what the whole copy writes: 64 bytes of input are left when it runs.
char* copyStoringCrLfAvx2(char* out, const char* p, const char* end) {
    const __m256i lf = _mm256_set1_epi8('\n');
    while (end - p >= 64) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), v);
        auto mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, lf)));
        while (mask != 0) {
            const auto k = static_cast<std::size_t>(std::countr_zero(mask));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k + 1),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k)));
            out[k] = '\r';
            ++out;
            mask &= mask - 1;
        }
        p += 32;
        out += 32;
    }
    return copyStoringCrLf(out, p, end);
}

}  // namespace strandel::text_scan

#  if defined(__clang__)
#    pragma clang attribute pop
#  else
#    pragma GCC pop_options
#  endif
#endif
