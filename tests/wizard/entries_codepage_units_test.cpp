// SPDX-License-Identifier: MIT
// entries_codepage_units_test.cpp - without any window: the entries' rules for a typed character
// and a store, the code page and the conversions of text into and out of it, and the dialog-unit
// arithmetic.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "runtime/dialog_units.hpp"
#include "runtime/entry_rules.hpp"
#include "runtime/text.hpp"
#include "runtime/window_base.hpp"
#include "unicode.hpp"

namespace ui {
namespace {

struct Typing {
    std::string text;
    int beeps = 0;
};

// Types `keys` one by one at the end of the text, as a user would.
Typing typeAll(std::string_view keys, bool capitalise, std::size_t limit = 64, bool shift = false) {
    Typing t;
    for (const char k : keys) {
        const std::optional<unsigned char> before =
            t.text.empty() ? std::nullopt
                           : std::optional<unsigned char>(static_cast<unsigned char>(t.text.back()));
        const entry::Typed r =
            entry::type({static_cast<unsigned char>(k), shift}, before, t.text.size(), limit, capitalise);
        if (r.outcome == entry::Outcome::Insert) t.text += r.byte;
        if (r.outcome == entry::Outcome::Refuse) ++t.beeps;
    }
    return t;
}

struct CapitaliseCase {
    const char* typed;
    const char* capitalised;
};

TEST(EntryTyping, CapitalisesTheFirstLetterOfEachWord) {
    const std::vector<CapitaliseCase> cases = {
        {"my first template", "My First Template"},
        {"o'brien", "O'brien"},
        {"2nd file", "2nd File"},
        {"a-b", "A-B"},
        {"x.y_z(w", "X.Y_Z(W"},
        {"ALREADY up", "ALREADY Up"},
        {"\xe9t\xe9 a", "\xe9t\xe9 A"},  // after a letter of the upper Latin-1 half: no capital
        {"\xbf"
         "a",
         "\xbf"
         "A"},  // after an inverted question mark (below 192): a capital
        {"\xc0"
         "a",
         "\xc0"
         "a"},
    };
    for (const CapitaliseCase& c : cases) {
        EXPECT_EQ(typeAll(c.typed, true).text, c.capitalised) << c.typed;
        EXPECT_EQ(typeAll(c.typed, false).text, c.typed) << "no capitals without the attribute: " << c.typed;
    }
}

TEST(EntryTyping, ALetterTypedWithShiftStaysAsTyped) {
    EXPECT_EQ(typeAll("ab", true, 64, true).text, "ab");
}

TEST(EntryTyping, AtTheLimitACharacterIsRefusedWithABeep) {
    const Typing shortName = typeAll("abcdef", false, 5);
    EXPECT_EQ(shortName.text, "abcde");
    EXPECT_EQ(shortName.beeps, 1);
    const Typing extension = typeAll("exten", false, 4);
    EXPECT_EQ(extension.text, "exte");
    EXPECT_EQ(extension.beeps, 1);
}

// DEL is what Win32 makes of Ctrl+Backspace: it would put a box into the entry.
TEST(EntryTyping, WindowKeysAreNeverInsertedAndUnknownCharactersAreRefused) {
    for (const int key : {0x08, 0x09, 0x0d, 0x0a, 0x1b, 0x7f})
        EXPECT_EQ(entry::type({static_cast<unsigned char>(key), false}, std::nullopt, 0, 64, true).outcome,
                  entry::Outcome::Ignore)
            << int{key};
    EXPECT_EQ(entry::type({std::nullopt, false}, std::nullopt, 0, 64, true).outcome, entry::Outcome::Refuse);
}

TEST(EntryTyping, LimitIsThePictureOrALongerPresentText) {
    EXPECT_EQ(entry::limitOnFocus(5, 3), 5U);
    EXPECT_EQ(entry::limitOnFocus(5, 7), 7U);
}

TEST(EntryStore, KeepsBlanksAndCutsToCapacityLessOne) {
    std::array<char, 64> field{};
    const Variable v{Variable::Type::Terminated, field.data(), field.size()};
    entry::store(std::string(64, 'n'), v);
    EXPECT_EQ(std::string(field.data()), std::string(63, 'n'));
    entry::store("  name  ", v);
    EXPECT_EQ(std::string(field.data()), "  name  ");
    EXPECT_EQ(entry::shown(v, 64), "  name") << "a refresh shows the text without trailing blanks";
    EXPECT_EQ(std::string(field.data()), "  name  ") << "and leaves the field as it is";
}

TEST(EntryStore, PaddedVariablesShowUpToTheirPicture) {
    std::array<char, 10> title{};
    const Variable v{Variable::Type::Padded, title.data(), title.size()};
    entry::store("Finish", v);
    EXPECT_EQ(std::string(title.data(), title.size()), "Finish    ");
    EXPECT_EQ(entry::shown(v, 10), "Finish");
    EXPECT_EQ(entry::shown(v, 3), "Fin");
}

TEST(CodePage, EveryAssignedByteRoundTripsAndOthersHaveNoByte) {
    int unassigned = 0;
    for (int b = 0; b < 256; ++b) {
        const char32_t c = codepage::toUnicode(static_cast<unsigned char>(b));
        const auto back = codepage::fromUnicode(c);
        if (back)
            EXPECT_EQ(*back, b);
        else
            ++unassigned;
    }
    EXPECT_EQ(unassigned, 5);  // 0x81, 0x8D, 0x8F, 0x90, 0x9D
    EXPECT_EQ(codepage::fromUnicode(U'\u20ac'), 0x80);
    EXPECT_EQ(codepage::fromUnicode(U'\u0100'), std::nullopt);
    EXPECT_EQ(codepage::fromUnicode(U'\U0001F600'), std::nullopt);
}

// UTF-16 as a whole text and as it is typed, one unit a message, decodes the same.
TEST(Text, UTF16HalvesMakeOneCharacterAndALoneHalfIsOneOfItsOwn) {
    const std::pair<std::u16string, std::u32string> cases[] = {
        {u"a\U0001F600b", U"a\U0001F600b"},
        {u"\xD83D", U"\xD83D"},  // a first half at the end
        {u"\xD83D"
         u"a",
         U"\xD83D"
         U"a"},  // a first half before a letter
        {u"\xDE00"
         u"a",
         U"\xDE00"
         U"a"},  // a second half alone
        {u"\xD83D\xD83D\xDE00", U"\xD83D\U0001F600"},
    };
    for (const auto& [utf16, characters] : cases) {
        EXPECT_EQ(unicode::fromUtf16(utf16), characters);
        std::u32string typed;
        unicode::Utf16Decoder decoder;
        for (const char16_t unit : utf16) decoder.push(unit, typed);
        decoder.finish(typed);
        EXPECT_EQ(typed, characters);
    }
}

// The command refuses what is not strict UTF-8; a folder's name is shown anyway, a replacement
// character for each byte that starts no valid sequence.
TEST(Text, UTF8StrictRefusesWhatLossyShowsAsReplacements) {
    const struct {
        std::string bytes;
        std::u32string shown;
        bool valid;
    } cases[] = {
        {"a\xE2\x82\xAC\xF0\x9F\x98\x80\xC3\xA9", U"a\u20ac\U0001F600\u00e9", true},
        {"caf\xE9", U"caf\uFFFD", false},                          // Latin-1, not UTF-8
        {"cost \xE2\x82", U"cost \uFFFD\uFFFD", false},            // cut short
        {"\xC0\xAFx", U"\uFFFD\uFFFDx", false},                    // an overlong slash
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD", false},            // a surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD", false},  // past U+10FFFF
        {"\x80!", U"\uFFFD!", false},                              // a stray continuation
    };
    for (const auto& [bytes, shown, valid] : cases) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(unicode::fromUtf8Lossy(bytes), shown);
        EXPECT_EQ(unicode::fromUtf8(bytes).has_value(), valid);
        if (!valid) continue;
        EXPECT_EQ(*unicode::fromUtf8(bytes), shown);
        std::string again;
        for (const char32_t c : shown) unicode::appendUtf8(again, c);
        EXPECT_EQ(again, bytes);
    }
}

TEST(Text, ShownInTheCodePageWithQuestionMarksForWhatItLacks) {
    EXPECT_EQ(text::toCodePage(unicode::fromUtf8Lossy(
                  "/home/h\xC3\xA9l\xC3\xA8ne/\xE2\x82\xAC/\xD0\x96/\xF0\x9F\x98\x80")),
              "/home/h\xe9l\xe8ne/\x80/?/?");
    EXPECT_EQ(text::toUtf16("\x80\x93\x94\xe9"), u"\u20ac\u201c\u201d\u00e9");
}

TEST(DialogUnits, WorkedExample) {
    const BaseUnits base = baseUnits(26 * 16 - 1, 16);  // an alphabet 415 pixels wide: 8 on average
    EXPECT_EQ(base.x, 8);
    EXPECT_EQ(base.y, 16);
    EXPECT_EQ(toPixelsX(214, base), 428);
    EXPECT_EQ(toPixelsY(135, base), 270);
    const PixelRect image = toPixels(2, 2, 0, 0, base);
    EXPECT_EQ(image.x + 120, 124);
    EXPECT_EQ(toPixelsX(64, base), 128);
}

TEST(DialogUnits, RoundToTheNearestPixelAndEdgesMeet) {
    const BaseUnits base{7, 15};
    EXPECT_EQ(toPixelsX(3, base), 5);  // 5.25
    EXPECT_EQ(toPixelsX(2, base), 4);  // 3.5 rounds up
    EXPECT_EQ(toPixelsY(1, base), 2);  // 1.875
    const PixelRect back = toPixels(64, 120, 36, 12, base), next = toPixels(101, 120, 36, 12, base);
    EXPECT_EQ(back.right(), toPixelsX(100, base));
    EXPECT_EQ(next.x - back.right(), toPixelsX(101, base) - toPixelsX(100, base));
}

// Two controls that meet in dialog units meet in pixels, side by side and one above the other,
// with base units whose conversions round (the default font's do not always).
TEST(DialogUnits, ControlsThatMeetInUnitsMeetInPixelsWhereverTheyRound) {
    for (const BaseUnits base : {BaseUnits{7, 15}, BaseUnits{6, 13}, BaseUnits{9, 19}})
        for (int at = 0; at < 24; ++at)
            for (int first = 0; first < 24; ++first) {
                const PixelRect a = toPixels(at, at, first, first, base);
                const PixelRect b = toPixels(at + first, at + first, 5, 3, base);
                ASSERT_EQ(a.right(), b.x) << "base " << base.x << ", at " << at << ", width " << first;
                ASSERT_EQ(a.bottom(), b.y) << "base " << base.y << ", at " << at << ", height " << first;
            }
}

TEST(DialogUnits, CentredButNeverBeyondTheDesktopsTopLeft) {
    EXPECT_EQ(centred({0, 0, 1024, 768}, 440, 300), (Point{292, 234}));
    EXPECT_EQ(centred({100, 50, 1024, 768}, 440, 300), (Point{392, 284}));
    EXPECT_EQ(centred({0, 0, 400, 200}, 440, 300), (Point{0, 0}));
}

}  // namespace
}  // namespace ui
