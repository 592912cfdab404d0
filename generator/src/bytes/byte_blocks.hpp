// SPDX-License-Identifier: MIT
// byte_blocks.hpp - work on blocks of bytes a word at a time, in portable code: finding the next of
// a few byte values, comparing short texts, copying text with every LF stored as CR LF. These are
// the portable level's; the faster levels bring their own searches and copies (text_scan_*.cpp).
// The generator's bottom layer: the language, the input and output and the scanner all use it,
// and it uses none of them.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace strandel {

// The byte values to stop at; a set of fewer than four repeats one of its values.
class StopBytes {
public:
    constexpr StopBytes() = default;
    constexpr StopBytes(unsigned char a, unsigned char b, unsigned char c, unsigned char d)
        : bytes_{a, b, c, d} {}
    constexpr unsigned char operator[](std::size_t i) const { return bytes_[i]; }

private:
    std::array<unsigned char, 4> bytes_{};
};

namespace detail {

using Word = std::size_t;
inline constexpr Word kOnes = ~Word{0} / 0xFF;  // 0x01 in every byte
inline constexpr Word kHighs = kOnes * 0x80;

// Non-zero exactly when some byte of v is zero (the value says nothing about which).
constexpr Word anyZeroByte(Word v) {
    return (v - kOnes) & ~v & kHighs;
}

inline bool isStop(unsigned char c, const StopBytes& stops) {
    return c == stops[0] || c == stops[1] || c == stops[2] || c == stops[3];
}

}  // namespace detail

// The first byte in [p, end) that is one of stops, or end when there is none: whole words that
// hold none of the stops are skipped, then the bytes looked at one by one.
inline const unsigned char* findStop(const unsigned char* p, const unsigned char* end,
                                     const StopBytes& stops) {
    using detail::kOnes;
    using detail::Word;
    const Word s0 = kOnes * stops[0], s1 = kOnes * stops[1], s2 = kOnes * stops[2], s3 = kOnes * stops[3];
    while (static_cast<std::size_t>(end - p) >= sizeof(Word)) {
        Word w;
        std::memcpy(&w, p, sizeof w);
        if ((detail::anyZeroByte(w ^ s0) | detail::anyZeroByte(w ^ s1) | detail::anyZeroByte(w ^ s2) |
             detail::anyZeroByte(w ^ s3)) != 0)
            break;
        p += sizeof w;
    }
    while (p != end && !detail::isStop(*p, stops)) ++p;
    return p;
}

// Copies [p, end) to out with every LF stored as CR LF, one line at a time; out must have room for
// twice the bytes. Returns the end of what was written.
inline char* copyStoringCrLf(char* out, const char* p, const char* end) {
    while (p != end) {
        const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        const std::size_t line = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - p)
                                    : static_cast<std::size_t>(end - p);
        std::memcpy(out, p, line);
        out += line;
        p += line;
        if (!lf) break;
        *out++ = '\r';
        *out++ = '\n';
        ++p;
    }
    return out;
}

// Copies n <= 16 bytes with a few fixed-size moves that may overlap, reading and writing no byte
// outside the n.
inline void copyShort(char* out, const char* p, std::size_t n) {
    if (n >= 8) {
        std::memcpy(out, p, 8);
        std::memcpy(out + n - 8, p + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(out, p, 4);
        std::memcpy(out + n - 4, p + n - 4, 4);
    } else if (n > 0) {
        out[0] = p[0];
        out[n / 2] = p[n / 2];
        out[n - 1] = p[n - 1];
    }
}

// How many of the first n bytes (at most 24) at p and q agree. Reads whole 8-byte words: both
// sides must have 24 readable bytes.
inline std::size_t commonPrefix(const unsigned char* p, const unsigned char* q, std::size_t n) {
    for (std::size_t w = 0; w < n; w += 8) {
        std::uint64_t a;
        std::uint64_t b;
        std::memcpy(&a, p + w, 8);
        std::memcpy(&b, q + w, 8);
        if (const std::uint64_t x = a ^ b; x != 0) {
            // The first byte in memory is the low byte of a little-endian word, the high one of a
            // big-endian word.
            const int bit =
                std::endian::native == std::endian::little ? std::countr_zero(x) : std::countl_zero(x);
            const std::size_t same = w + static_cast<std::size_t>(bit) / 8;
            return same < n ? same : n;
        }
    }
    return n;
}

}  // namespace strandel
