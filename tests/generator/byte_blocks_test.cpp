// SPDX-License-Identifier: MIT
// byte_blocks_test.cpp - the block helpers against plain byte loops, text mode's search and copy
// at every level this processor runs, at every length, position and alignment that matters for
// blocks of 16 to 64 bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bytes/byte_blocks.hpp"
#include "scan/text_scan.hpp"

namespace strandel {
namespace {

// Every level's search and copy: the portable ones (the automaton's and the portable level's)
// and each instruction set's.
std::vector<text_scan::Level> levels() {
    const auto l = text_scan::supportedLevels();
    return {l.begin(), l.end()};
}

const unsigned char* findStopByBytes(const unsigned char* p, const unsigned char* end,
                                     const StopBytes& stops) {
    while (p != end && *p != stops[0] && *p != stops[1] && *p != stops[2] && *p != stops[3]) ++p;
    return p;
}

// Stop sets with one to four distinct bytes, NUL and bytes above 0x7F among them.
const std::vector<StopBytes> kStopSets{
    {'@', '@', '@', '@'},     {'@', '+', '@', '@'}, {'\r', 0x1A, '\r', '\r'},
    {0x00, 0x80, 0xFF, '\n'}, {'a', 'b', 'c', 'd'},
};

// Filler bytes that are none of the stops, chosen so that words holding them come close: each
// differs from some stop in one bit.
unsigned char filler(const StopBytes& stops, std::size_t i) {
    for (unsigned char c = static_cast<unsigned char>(stops[i % 4] ^ 1);; ++c)
        if (c != stops[0] && c != stops[1] && c != stops[2] && c != stops[3]) return c;
}

TEST(FindStop, FindsTheFirstStopAtEveryPositionAndAlignment) {
    for (const text_scan::Level level : levels())
        for (const StopBytes& stops : kStopSets)
            for (std::size_t offset = 0; offset < 16; ++offset)
                for (std::size_t length = 0; length <= 80; ++length) {
                    std::vector<unsigned char> block(offset + length + 16);
                    for (std::size_t i = 0; i < block.size(); ++i) block[i] = filler(stops, i);
                    const unsigned char* begin = block.data() + offset;
                    const unsigned char* end = begin + length;
                    block.back() = stops[0];  // a stop past the end must not be found
                    EXPECT_EQ(text_scan::functions(level).find(begin, end, stops), end)
                        << text_scan::levelName(level) << " none, length " << length;
                    for (std::size_t at = 0; at < length; ++at) {
                        std::vector<unsigned char> with = block;
                        with[offset + at] = stops[at % 4];
                        if (at + 3 < length) with[offset + at + 3] = stops[(at + 1) % 4];  // a later one too
                        const unsigned char* b = with.data() + offset;
                        EXPECT_EQ(text_scan::functions(level).find(b, b + length, stops),
                                  findStopByBytes(b, b + length, stops))
                            << text_scan::levelName(level) << " length " << length << " stop at " << at;
                    }
                }
}

TEST(CommonPrefix, CountsAgreeingBytesUpToTheLimit) {
    const std::string base = "EMPLATE_NAME_SHORT@xyzwvu";  // 25 bytes: 24 readable after any start
    for (std::size_t n = 0; n <= 24; ++n)
        for (std::size_t differ = 0; differ <= 24; ++differ) {
            std::string other = base;
            if (differ < 24) other[differ] = static_cast<char>(other[differ] ^ 0x20);
            const auto* p = reinterpret_cast<const unsigned char*>(base.data());
            const auto* q = reinterpret_cast<const unsigned char*>(other.data());
            EXPECT_EQ(commonPrefix(p, q, n), std::min(n, differ)) << "n " << n << " differ at " << differ;
        }
}

std::string crLfByBytes(const std::string& in) {
    std::string out;
    for (char c : in) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

TEST(CopyStoringCrLf, EveryLfBecomesCrLfAndNothingElseChanges) {
    std::vector<std::string> inputs{
        "", "\n", "\n\n\n", std::string(40, '\n'), "\r\n", std::string("\0\n\x80", 3)};
    for (std::size_t length = 1; length <= 70; ++length)
        for (std::size_t at = 0; at < length; at += 3) {
            std::string text(length, 'x');
            for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + i % 26);
            text[at] = '\n';
            if (at + 16 < length) text[at + 16] = '\n';  // one block further
            if (at + 1 < length) text[length - 1] = '\n';
            inputs.push_back(text);
        }
    for (const text_scan::Level level : levels())
        for (const std::string& in : inputs) {
            std::vector<char> out(2 * in.size() + 1, '#');
            char* end = text_scan::functions(level).copy(out.data(), in.data(), in.data() + in.size());
            EXPECT_EQ(std::string(out.data(), end), crLfByBytes(in)) << text_scan::levelName(level);
            const char* const outEnd = out.data() + out.size();
            EXPECT_EQ(std::string(static_cast<const char*>(end), outEnd),
                      std::string(static_cast<std::size_t>(outEnd - end), '#'))
                << text_scan::levelName(level) << ": wrote past its own end";
        }
}

TEST(CopyShort, CopiesExactlyTheBytesAskedFor) {
    const std::string source = "0123456789abcdefXYZ";
    for (std::size_t n = 0; n <= 16; ++n) {
        std::string out(24, '#');
        copyShort(out.data() + 4, source.data() + 1, n);
        EXPECT_EQ(out, std::string(4, '#') + source.substr(1, n) + std::string(20 - n, '#')) << n;
    }
}

}  // namespace
}  // namespace strandel
