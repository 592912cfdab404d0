// SPDX-License-Identifier: MIT
// text_scan_x86.hpp - what the SSE2, AVX2 and AVX-512 levels share: the candidate test written
// once over a lane type, for 16, 32 or 64 bytes at a time.
#pragma once

#include <cstdint>

#include "text_scan.hpp"

namespace strandel::text_scan {
namespace {

// V provides: types Reg and Bits; kWidth; load(p); splat(c); eq(a, b) and inRange(x, low, span),
// giving Bits; bitsAnd and bitsOr; toBits, the Bits as a mask with bit i for byte i.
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

}  // namespace
}  // namespace strandel::text_scan
