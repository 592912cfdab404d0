// SPDX-License-Identifier: MIT
// text_scan_x86.hpp - what the SSE2, AVX2 and AVX-512 levels share: the candidate test, text
// mode's search and its CR LF copy, each written once over a lane type, for 16, 32 or 64 bytes at
// a time.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "scan/text_scan.hpp"

namespace strandel::text_scan {
namespace {

// V provides: types Reg and Bits; kWidth; load(p); splat(c); eq(a, b) and inRange(x, low, span),
// giving Bits; bitsAnd and bitsOr; toBits, the Bits as a mask with bit i for byte i; and, for the
// copy, store(p, r).
template <class V, std::size_t k>
typename V::Bits startsBy(const unsigned char* q, typename V::Reg v0, typename V::Reg v1) {
    constexpr Start s = kTables.starts[k];
    auto b =
        V::bitsAnd(V::eq(v0, V::splat(s.first)),
                   V::inRange(v1, V::splat(s.low), V::splat(static_cast<unsigned char>(s.high - s.low))));
    if constexpr (s.offset != 0) b = V::bitsAnd(b, V::eq(V::load(q + s.offset), V::splat(s.at)));
    return b;
}

template <class V>
std::uint64_t candidatesBy(const unsigned char* p) {
    std::uint64_t mask = 0;
    for (std::size_t w = 0; w < kBlock; w += V::kWidth) {
        const unsigned char* q = p + w;
        const auto v0 = V::load(q);
        const auto v1 = V::load(q + 1);
        mask |= V::toBits(V::bitsOr(startsBy<V, 0>(q, v0, v1), startsBy<V, 1>(q, v0, v1))) << w;
    }
    return mask;
}

// As findStop, V::kWidth bytes at a time.
template <class V>
const unsigned char* findStopBy(const unsigned char* p, const unsigned char* end, const StopBytes& stops) {
    const auto s0 = V::splat(stops[0]), s1 = V::splat(stops[1]), s2 = V::splat(stops[2]),
               s3 = V::splat(stops[3]);
    while (static_cast<std::size_t>(end - p) >= V::kWidth) {
        const auto v = V::load(p);
        const std::uint64_t hit = V::toBits(
            V::bitsOr(V::bitsOr(V::eq(v, s0), V::eq(v, s1)), V::bitsOr(V::eq(v, s2), V::eq(v, s3))));
        if (hit != 0) return p + std::countr_zero(hit);
        p += V::kWidth;
    }
    return findStop(p, end, stops);
}

// As copyStoringCrLf, V::kWidth bytes at a time: stores the block, and at each LF in it stores the
// block again from the LF on, one byte further, and puts the CR in the gap. No branch depends on
// where the LFs are, only on how many. A store may run up to 2 * kWidth - 1 bytes past what has
// been written so far, never past what the whole copy writes: 2 * kWidth bytes of input are left
// when it runs, and each writes at least one.
template <class V>
char* copyStoringCrLfBy(char* out, const char* p, const char* end) {
    const auto lf = V::splat('\n');
    while (static_cast<std::size_t>(end - p) >= 2 * V::kWidth) {
        const auto v = V::load(reinterpret_cast<const unsigned char*>(p));
        V::store(out, v);
        std::uint64_t lfs = V::toBits(V::eq(v, lf));
        while (lfs != 0) {
            const auto k = static_cast<std::size_t>(std::countr_zero(lfs));
            V::store(out + k + 1, V::load(reinterpret_cast<const unsigned char*>(p + k)));
            out[k] = '\r';
            ++out;
            lfs &= lfs - 1;
        }
        p += V::kWidth;
        out += V::kWidth;
    }
    return copyStoringCrLf(out, p, end);
}

}  // namespace
}  // namespace strandel::text_scan
