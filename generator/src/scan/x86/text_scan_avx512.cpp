// SPDX-License-Identifier: MIT
// text_scan_avx512.cpp - the fast path a whole 64-byte block at a time, for processors with
// AVX-512 (the byte and word instructions, on 256-bit registers too, and byte expansion) and BMI2.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "scan/text_scan.hpp"

#if defined(__x86_64__) || defined(__i386__)
#  include <immintrin.h>

// Everything defined from here on is compiled for AVX-512; what was included above is not.
#  if defined(__clang__)
#    pragma clang attribute push(__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi2,bmi2"))), \
                                 apply_to = function)
#  else
#    pragma GCC push_options
#    pragma GCC target("avx512f,avx512bw,avx512vl,avx512vbmi2,bmi2")
#  endif

#  include "scan/text_scan_loop.hpp"
#  include "scan/x86/text_scan_x86.hpp"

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

const unsigned char* findStopAvx512(const unsigned char* p, const unsigned char* end,
                                    const StopBytes& stops) {
    const __m512i s0 = Avx512::splat(stops[0]), s1 = Avx512::splat(stops[1]), s2 = Avx512::splat(stops[2]),
                  s3 = Avx512::splat(stops[3]);
    // Text mode looks for two bytes only, the other two repeating the first: the byte compares
    // bound this search, so then compare with two, four blocks at a time, and let the loop below
    // find the byte in the blocks that hold one.
    if (stops[2] == stops[0] && stops[3] == stops[0]) {
        while (end - p >= 256) {
            const __m512i v0 = _mm512_loadu_si512(p), v1 = _mm512_loadu_si512(p + 64),
                          v2 = _mm512_loadu_si512(p + 128), v3 = _mm512_loadu_si512(p + 192);
            const __mmask64 hit = _mm512_cmpeq_epi8_mask(v0, s0) | _mm512_cmpeq_epi8_mask(v0, s1) |
                                  _mm512_cmpeq_epi8_mask(v1, s0) | _mm512_cmpeq_epi8_mask(v1, s1) |
                                  _mm512_cmpeq_epi8_mask(v2, s0) | _mm512_cmpeq_epi8_mask(v2, s1) |
                                  _mm512_cmpeq_epi8_mask(v3, s0) | _mm512_cmpeq_epi8_mask(v3, s1);
            if (hit != 0) break;
            p += 256;
        }
    }
    while (p != end) {
        const auto n = static_cast<std::size_t>(end - p);
        // The last block is loaded under a mask: the bytes past the end are not touched.
        const __mmask64 valid = n >= 64 ? ~__mmask64{0} : (__mmask64{1} << n) - 1;
        const __m512i v = _mm512_maskz_loadu_epi8(valid, p);
        const __mmask64 hit = valid & (_mm512_cmpeq_epi8_mask(v, s0) | _mm512_cmpeq_epi8_mask(v, s1) |
                                       _mm512_cmpeq_epi8_mask(v, s2) | _mm512_cmpeq_epi8_mask(v, s3));
        if (hit != 0) return p + std::countr_zero(hit);
        p += n >= 64 ? 64 : n;
    }
    return end;
}

// As copyStoringCrLf, 32 bytes in and up to 64 out at a time, with no branch on where the LFs
// are: a mask with a clear bit before each LF's byte spreads the 32 bytes over the 64, and the
// clear bits take the CR. Built with BMI2: each input byte has a pair of bits, the low one there
// only for an LF (the CR), the high one always (the byte); extracting the pairs' high bits under
// the bits that are there gives the mask. A store may run up to 63 bytes past what has been
// written so far, never past what the whole copy writes: 64 bytes of input are left when it runs.
char* copyStoringCrLfAvx512(char* out, const char* p, const char* end) {
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m512i cr = _mm512_set1_epi8('\r');
    constexpr std::uint64_t kHigh = 0xAAAAAAAAAAAAAAAAULL;
    constexpr std::uint64_t kLow = 0x5555555555555555ULL;
#  if defined(__x86_64__)
    while (end - p >= 64) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const std::uint32_t lfs = _mm256_cmpeq_epi8_mask(v, lf);
        const std::uint64_t there = kHigh | _pdep_u64(lfs, kLow);
        const std::uint64_t bytes = _pext_u64(kHigh, there);
        _mm512_storeu_si512(out, _mm512_mask_expand_epi8(cr, bytes, _mm512_castsi256_si512(v)));
        p += 32;
        out += 32 + std::popcount(lfs);
    }
#  else
    // The bit operations are 32 bits wide here: 16 bytes in, up to 32 out.
    (void)lf;
    (void)cr;
    const __m128i lf16 = _mm_set1_epi8('\n');
    const __m256i cr32 = _mm256_set1_epi8('\r');
    while (end - p >= 64) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const std::uint32_t lfs = _mm_cmpeq_epi8_mask(v, lf16);
        const std::uint32_t there =
            static_cast<std::uint32_t>(kHigh) | _pdep_u32(lfs, static_cast<std::uint32_t>(kLow));
        const std::uint32_t bytes = _pext_u32(static_cast<std::uint32_t>(kHigh), there);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                            _mm256_mask_expand_epi8(cr32, bytes, _mm256_castsi128_si256(v)));
        p += 16;
        out += 16 + std::popcount(lfs);
    }
#  endif
    return copyStoringCrLf(out, p, end);
}

}  // namespace

const Functions& avx512Functions() {
    static constexpr Functions kAvx512{Level::Avx512, scanWith<Avx512Lanes>, findStopAvx512,
                                       copyStoringCrLfAvx512};
    return kAvx512;
}

}  // namespace strandel::text_scan

#  if defined(__clang__)
#    pragma clang attribute pop
#  else
#    pragma GCC pop_options
#  endif
#endif
