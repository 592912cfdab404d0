// SPDX-License-Identifier: MIT
// text_scan.cpp - the fast path's portable level, and the choice among the levels at run time.
#include "scan/text_scan.hpp"

#include "scan/text_scan_loop.hpp"

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
// STRANDEL_X86 decides whether the SSE2, AVX2 and AVX-512 levels are declared here, asked about on
// the processor and reachable from functions().
#  define STRANDEL_X86 1
#else
#  define STRANDEL_X86 0
#endif

namespace strandel::text_scan {

#if STRANDEL_X86
// Each in a source of its own, compiled for its instruction set.
const Functions& sse2Functions();
// Like sse2Functions, each returns a table defined in a source compiled for its own instruction
// set.
const Functions& avx2Functions();
const Functions& avx512Functions();
#endif

namespace {

// Whole 8-byte words that hold neither first byte are passed over; the others are looked at byte
// by byte.
struct PortableLanes {
    // kOnes holds 0x01 in every byte (all ones divided by 0xFF), and kHighs holds 0x80 in every
    // byte.
    static constexpr std::uint64_t kOnes = ~std::uint64_t{0} / 0xFF;
    static constexpr std::uint64_t kHighs = kOnes * 0x80;

    // The result is nonzero exactly when some byte of v is zero, because a byte's high bit
    // survives only after a borrow out of a zero byte.
    static std::uint64_t anyZeroByte(std::uint64_t v) { return (v - kOnes) & ~v & kHighs; }

    static bool startsAt(const unsigned char* p, const Start& s) {
        // The unsigned wrap turns the range check into one comparison: with low 0x41 and high
        // 0x45, byte 0x43 gives 2 and passes, while 0x40 wraps to 0xFF and fails.
        return p[0] == s.first && static_cast<unsigned char>(p[1] - s.low) <= s.high - s.low &&
               p[s.offset] == s.at;
    }

    // Bit i is set when p[i] passes either start test; the tests read up to offset bytes past the
    // block's last position.
    static std::uint64_t candidates(const unsigned char* p) {
        const std::uint64_t first0 = kOnes * kTables.starts[0].first;
        const std::uint64_t first1 = kOnes * kTables.starts[1].first;
        std::uint64_t mask = 0;
        for (std::size_t w = 0; w < kBlock; w += 8) {
            std::uint64_t v;
            std::memcpy(&v, p + w, 8);
            // XOR with a first byte repeated in every lane turns each match into a zero byte, so a
            // word with neither first byte skips the per-byte loop.
            if ((anyZeroByte(v ^ first0) | anyZeroByte(v ^ first1)) == 0) continue;
            for (std::size_t i = w; i < w + 8; ++i)
                if (startsAt(p + i, kTables.starts[0]) || startsAt(p + i, kTables.starts[1]))
                    mask |= std::uint64_t{1} << i;
        }
        return mask;
    }

    static bool confirm(const unsigned char* p, std::size_t slot) { return confirmPortable(p, slot); }
};

// Avx512 needs every feature its source is compiled for.
bool processorHas(Level level) {
#if STRANDEL_X86 && (defined(__GNUC__) || defined(__clang__))
    // Prepares the processor data that __builtin_cpu_supports reads.
    __builtin_cpu_init();
    switch (level) {
        case Level::Sse2: return __builtin_cpu_supports("sse2");
        case Level::Avx2: return __builtin_cpu_supports("avx2");
        case Level::Avx512:
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                   __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi2") &&
                   __builtin_cpu_supports("bmi2");
        case Level::Automaton:
        case Level::Portable: return true;
    }
    return false;
#else
    // Without x86 or GCC/Clang built-ins, only the two levels that need no instruction set are
    // reported.
    return level == Level::Automaton || level == Level::Portable;
#endif
}

// Kept in kLevels order, so Automaton sits first and the fastest supported level sits last.
struct Supported {
    std::array<Level, kLevels.size()> levels{};
    std::size_t count = 0;
    Supported() {
        for (Level l : kLevels)
            if (processorHas(l)) levels[count++] = l;
    }
};

const Supported& supportedSet() {
    // The processor is asked once, on first use.
    static const Supported s;
    return s;
}

}  // namespace

std::string_view levelName(Level level) {
    switch (level) {
        case Level::Automaton: return "automaton";
        case Level::Portable: return "portable";
        case Level::Sse2: return "sse2";
        case Level::Avx2: return "avx2";
        case Level::Avx512: return "avx512";
    }
    return "unknown";
}

bool supported(Level level) {
    for (Level l : supportedLevels())
        if (l == level) return true;
    return false;
}

std::span<const Level> supportedLevels() {
    const Supported& s = supportedSet();
    return {s.levels.data(), s.count};
}

// Automaton and Portable are always supported, so the span is never empty and back() has an
// element.
Level best() {
    return supportedLevels().back();
}

const Functions& functions(Level level) {
    // Automaton has no fast path, so its scan is null and must not be called.
    static constexpr Functions kAutomaton{Level::Automaton, nullptr, findStop, copyStoringCrLf};
    static constexpr Functions kPortable{Level::Portable, scanWith<PortableLanes>, findStop, copyStoringCrLf};
    switch (level) {
        case Level::Automaton: return kAutomaton;
        case Level::Portable: return kPortable;
#if STRANDEL_X86
        case Level::Sse2: return sse2Functions();
        case Level::Avx2: return avx2Functions();
        case Level::Avx512: return avx512Functions();
#else
        // Off x86 the instruction-set levels fall through to the portable table.
        default: break;
#endif
    }
    return kPortable;
}

}  // namespace strandel::text_scan
