// SPDX-License-Identifier: MIT
// codepage_iconv_test.cpp - the Windows-1252 table against the C library's own: a swapped pair of
// characters would still round-trip, and still look right on screen, but store the wrong bytes.
#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>

#include "codepage.hpp"

namespace {

// What iconv makes of one character: none when the other encoding has no such character.
template <class From, class To>
std::optional<To> convert(iconv_t converter, From from) {
    To to{};
    char* in = reinterpret_cast<char*>(&from);
    char* out = reinterpret_cast<char*>(&to);
    std::size_t inLeft = sizeof from, outLeft = sizeof to;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0 ||
        outLeft != 0)
        return std::nullopt;
    return to;
}

class CodePageAgainstIconv : public testing::Test {
protected:
    void SetUp() override {
        toUnicode_ = iconv_open("UTF-32LE", "CP1252");
        fromUnicode_ = iconv_open("CP1252", "UTF-32LE");
        if (toUnicode_ == reinterpret_cast<iconv_t>(-1) || fromUnicode_ == reinterpret_cast<iconv_t>(-1))
            GTEST_FAIL() << "the C library has no CP1252 converter";
    }
    void TearDown() override {
        if (toUnicode_ != reinterpret_cast<iconv_t>(-1)) iconv_close(toUnicode_);
        if (fromUnicode_ != reinterpret_cast<iconv_t>(-1)) iconv_close(fromUnicode_);
    }
    iconv_t toUnicode_ = reinterpret_cast<iconv_t>(-1);
    iconv_t fromUnicode_ = reinterpret_cast<iconv_t>(-1);
};

TEST_F(CodePageAgainstIconv, EveryByteMeansWhatTheCLibrarySays) {
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        const std::optional<char32_t> theirs = convert<unsigned char, char32_t>(toUnicode_, byte);
        const char32_t ours = ui::codepage::toUnicode(byte);
        if (theirs) {
            EXPECT_EQ(ours, *theirs) << "byte " << b;
            EXPECT_EQ(ui::codepage::fromUnicode(ours), byte) << "byte " << b;
        } else {
            EXPECT_EQ(ui::codepage::fromUnicode(ours), std::nullopt) << "unassigned byte " << b;
        }
    }
}

TEST_F(CodePageAgainstIconv, EveryCharacterHasTheByteTheCLibraryGivesIt) {
    for (char32_t c = 0; c < 0x3000; ++c) {
        const std::optional<unsigned char> theirs = convert<char32_t, unsigned char>(fromUnicode_, c);
        EXPECT_EQ(ui::codepage::fromUnicode(c), theirs) << "U+" << std::hex << static_cast<unsigned>(c);
    }
}

}  // namespace
