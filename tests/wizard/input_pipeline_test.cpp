// SPDX-License-Identifier: MIT
// input_pipeline_test.cpp - the shared runtime as every backend uses it, without a toolkit: what a
// key means, what an entry does with typed, composed and pasted text, where each control goes and
// which font it takes, where a picture comes from, and what a screen reader is told.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "runtime/keys.hpp"
#include "runtime/layout.hpp"
#include "runtime/window_base.hpp"
#include "wizard_procedure.hpp"
#include "wizard_window.hpp"

namespace plinthor {
namespace {

using ui::KeyAction;
using ui::KeyPress;

// A window whose entries are a text, a caret and a selection; it records beeps and the events it
// queued, and lets a test act as a backend forwarding native events.
class PipelineWindow final : public ui::WindowBase {
public:
    // start() runs inside the constructor, so every window a test receives is already running. The
    // variables span must outlive the window; Fixture ensures this by declaring its variables
    // before its window.
    explicit PipelineWindow(std::span<const ui::Variable> variables) : WindowBase(kWizardWindow, variables) {
        start();
    }

    // A fake entry's content. start and end are byte offsets into text, and they are equal when
    // there is only a caret and no selection.
    struct Text {
        std::string text;
        std::size_t start = 0, end = 0;
    };

    // As a backend forwards them.
    KeyAction key(KeyPress k) { return keyPressed(k); }
    // Each forwarder acts on whichever control holds the focus, as a backend would pass on a
    // native event for the focused widget.
    void typed(std::u32string_view text, bool shift = false) { charactersTyped(focus, text, shift); }
    void composed(std::u32string_view text) { textComposed(focus, text); }
    bool controlCharacter(char32_t c) { return editingCharacter(focus, c); }
    bool pasted(std::u32string_view text) { return textPasted(focus, text); }
    void focusOn(int feq) { moveFocus(feq); }
    // Sets the focused entry's selection directly, bypassing the runtime, as a mouse drag would.
    // operator[] creates an empty entry if the focused control has none.
    void select(std::size_t start, std::size_t end) {
        entries[focus].start = start, entries[focus].end = end;
    }
    // Only the sheet's tab changes here. The Next/Finish swap for page 4 is done by hand, so a
    // test standing on the last page sees Finish rather than Next.
    void goToPage(int page) {
        WindowBase::select(Sheet, page);
        if (page == 4) {
            hide(Next);
            unhide(Finish);
        }
    }

    void message(std::string_view) override {}
    // Every question is answered No.
    bool ask(std::string_view) override { return false; }
    void beep() override { ++beeps; }
    void close() override {}

    // Keyed by field equate. Only controls of kind Entry are added by showText, while select() and
    // replaceSelection() add whatever control they are given.
    std::map<int, Text> entries;
    std::set<char32_t> missingGlyphs;  // characters the entries' font lacks
    std::u32string clipboard;
    std::vector<ui::Edit> edits;  // what the entries were asked to do
    int focus = 0;
    int beeps = 0;

private:
    // The window never blocks or draws. Tests read the results from entries, edits and beeps.
    void waitForEvents() override {}
    void showVisible(int, bool) override {}
    void showEnabled(int, bool) override {}
    void showDefault(int, bool) override {}
    void showPicture(int, const ui::PictureSource&) override {}
    // A shown text replaces the entry's content and puts the caret after its last byte, with
    // nothing selected.
    void showText(int feq, std::string_view text) override {
        if (definition().control(feq).kind == ui::Kind::Entry)
            entries[feq] = {std::string(text), text.size(), text.size()};
    }
    // A control with no recorded text reports a default EntryState.
    EntryState entryState(int feq) const override {
        const auto it = entries.find(feq);
        if (it == entries.end()) return {};
        return {it->second.text, it->second.start, it->second.end};
    }
    // Replaces the bytes from start to end and leaves the caret after the inserted bytes. For
    // example, "abcd" with 1..3 selected and "x" inserted gives "axd" with the caret at 2.
    void replaceSelection(int feq, std::string_view bytes) override {
        Text& t = entries[feq];
        t.text.replace(t.start, t.end - t.start, bytes);
        t.start = t.end = t.start + bytes.size();
    }
    // Edits are recorded, not carried out, so the text never changes through this path.
    void edit(int, ui::Edit what) override { edits.push_back(what); }
    // Every character is drawable unless a test lists it in missingGlyphs.
    bool drawsCharacter(int, char32_t c) const override { return !missingGlyphs.contains(c); }
    std::u32string clipboardText() const override { return clipboard; }
    int focusedControl() const override { return focus; }
    // A focus of 0 means nothing was focused, so no entry is told it lost the focus. Re-focusing
    // the same control skips entryFocusLost but still calls entryFocusGained for an entry.
    // Fixture::stored relies on entryFocusLost to write the entry into the record.
    void moveFocus(int feq) override {
        if (focus != 0 && focus != feq && definition().control(focus).kind == ui::Kind::Entry)
            entryFocusLost(focus);
        focus = feq;
        if (definition().control(feq).kind == ui::Kind::Entry) entryFocusGained(feq);
    }
};

// A window over a fresh record.
struct Fixture {
    // Members initialise in declaration order: title and record come first, then variables bound
    // to them, then the window over those variables.
    Title title{};
    MYTPLOPTS record{};
    std::array<ui::Variable, 7> variables = bindVariables(title, record);
    PipelineWindow window{variables};

    // Focus on an entry of page 2 or 3.
    PipelineWindow& at(int entry) {
        // Both name entries are on page 2 and every other entry is on page 3, so the entry is
        // visible before it takes the focus.
        window.goToPage(entry == MytploptsNameLong || entry == MytploptsNameShort ? 2 : 3);
        window.focusOn(entry);
        return window;
    }
    // What the entry stores once it loses the focus.
    std::string stored(int entry) {
        // Moving the focus to Close makes the entry lose the focus, which stores it. The record's
        // field is then read as a C string.
        window.focusOn(Close);
        for (const auto& [feq, field] :
             std::initializer_list<std::pair<int, const char*>>{{MytploptsNameLong, record.NAME_LONG},
                                                                {MytploptsNameShort, record.NAME_SHORT},
                                                                {MytploptsLanguage, record.LANGUAGE},
                                                                {MytploptsSourceExt, record.SOURCE_EXT},
                                                                {MytploptsExternExt, record.EXTERN_EXT},
                                                                {MytploptsDocExt, record.DOC_EXT}})
            if (feq == entry) return field;
        // Any control that is not one of the six entries yields an empty string.
        return {};
    }
};

// KeyPress fields are ordered key, text, Shift, Ctrl, Alt. This press has Alt alone and carries no
// text.
KeyPress alt(char32_t key) {
    return {key, {}, false, false, true};
}

// --- the key map

struct KeyCase {
    const char* name;
    KeyPress key;
    KeyAction action;
};

// Notable rows: Ctrl+Alt with text is AltGr typing, not a mnemonic. Alt+Enter goes to the frame.
// Insert pastes only with Shift. Ctrl+Shift+V is plain editing, not a paste. A key code of 0 is
// always Editing, even when it carries text such as Backspace.
TEST(KeyMap, EveryBackendsKeysMeanTheSame) {
    const std::u32string_view a = U"a", f = U"f", space = U" ", euro = U"\u20ac", bs = U"\b";
    const KeyCase cases[] = {
        {"Enter", {ui::keyCode(ui::Key::Enter)}, KeyAction::Enter},
        {"Shift+Enter", {ui::keyCode(ui::Key::Enter), {}, true}, KeyAction::Enter},
        {"Esc", {ui::keyCode(ui::Key::Escape)}, KeyAction::Close},
        {"Alt+Esc", {ui::keyCode(ui::Key::Escape), {}, false, false, true}, KeyAction::Close},
        {"Tab", {ui::keyCode(ui::Key::Tab)}, KeyAction::Tab},
        {"Shift+Tab", {ui::keyCode(ui::Key::Tab), {}, true}, KeyAction::Backtab},
        {"Alt+F", {U'F', f, false, false, true}, KeyAction::Mnemonic},
        {"Alt+Shift+F", {U'F', U"F", true, false, true}, KeyAction::Mnemonic},
        {"Alt+7", {U'7', U"7", false, false, true}, KeyAction::Mnemonic},
        {"Alt+Space", {U' ', space, false, false, true}, KeyAction::Frame},
        {"Alt+Enter", {ui::keyCode(ui::Key::Enter), {}, false, false, true}, KeyAction::Frame},
        {"AltGr+E (Ctrl+Alt)", {U'E', euro, false, true, true}, KeyAction::Typed},
        {"Ctrl+V", {U'V', U"\x16", false, true}, KeyAction::Paste},
        {"Shift+Insert", {ui::keyCode(ui::Key::Insert), {}, true}, KeyAction::Paste},
        {"Insert", {ui::keyCode(ui::Key::Insert)}, KeyAction::Editing},
        {"Ctrl+C", {U'C', U"\x03", false, true}, KeyAction::Edit},
        {"Ctrl+A", {U'A', U"\x01", false, true}, KeyAction::Edit},
        {"Ctrl+Shift+Z", {U'Z', U"\x1a", true, true}, KeyAction::Editing},
        {"Ctrl+Y", {U'Y', U"\x19", false, true}, KeyAction::Editing},
        {"Ctrl+Shift+V", {U'V', U"\x16", true, true}, KeyAction::Editing},
        {"a", {U'A', a}, KeyAction::Typed},
        {"Shift+a", {U'A', U"A", true}, KeyAction::Typed},
        {"Space", {U' ', space}, KeyAction::Typed},
        {"Backspace", {0, bs}, KeyAction::Editing},
        {"Left", {0}, KeyAction::Editing},
    };
    // The row's name is streamed so that a failure shows which key broke.
    for (const KeyCase& c : cases) EXPECT_EQ(ui::classify(c.key), c.action) << c.name;
}

TEST(KeyMap, MnemonicsAreTheLetterAfterTheAmpersand) {
    // The mnemonic keeps the letter's case as written: "Ne&xt >" gives a lowercase x. A doubled
    // ampersand is a literal "&", so "A && B" has no mnemonic and its accessible name keeps one
    // "&".
    EXPECT_EQ(ui::mnemonicOf("< &Back"), U'B');
    EXPECT_EQ(ui::mnemonicOf("Ne&xt >"), U'x');
    EXPECT_EQ(ui::mnemonicOf("Cancel"), 0u);
    EXPECT_EQ(ui::mnemonicOf("A && B"), 0u);
    EXPECT_EQ(ui::accessibleName("Ne&xt >"), "Next >");
    EXPECT_EQ(ui::accessibleName("A && &B"), "A & B");
}

// The fault seen on Qt: on page 2 with "ab" typed, Alt+F (Finish is hidden) and Alt+Q typed their
// letters, and "Abfq" was stored.
TEST(KeyMap, AnAltLetterThatPressesNoButtonTypesNothing) {
    // "ab" becomes "Ab" because the long name capitalises its first letter. Alt+F (Finish is
    // hidden on page 2) and Alt+Q (no button has Q) are still classified as mnemonics, yet insert
    // nothing and beep nothing.
    Fixture f;
    PipelineWindow& w = f.at(MytploptsNameLong);
    w.typed(U"ab");
    for (const char32_t letter : {U'F', U'Q'}) EXPECT_EQ(w.key(alt(letter)), KeyAction::Mnemonic);
    EXPECT_EQ(w.entries[MytploptsNameLong].text, "Ab");
    EXPECT_EQ(f.stored(MytploptsNameLong), "Ab");
    EXPECT_EQ(w.beeps, 0);
}

// Alt+X matches "Ne&xt >" on the visible Next button.
TEST(KeyMap, AltWithAVisibleButtonsLetterPressesItAfterTheEntryStored) {
    Fixture f;
    PipelineWindow& w = f.at(MytploptsNameShort);
    w.typed(U"ab");
    w.key(alt(U'X'));
    // nextEvent pops the queued events in order: first the entry's Accepted, then the button. The
    // short name is stored uncapitalised as "ab".
    ui::Event e{};
    ASSERT_TRUE(w.nextEvent(e));
    EXPECT_EQ(e.kind, ui::EventKind::Accepted);
    EXPECT_EQ(e.feq, MytploptsNameShort);  // the store comes first
    ASSERT_TRUE(w.nextEvent(e));
    EXPECT_EQ(e.feq, Next);
    EXPECT_STREQ(f.record.NAME_SHORT, "ab");
}

// A key press is classified first; Typed text then reaches the focused entry, which capitalises
// the "m". Ctrl+V inserts the clipboard's " first" as a paste, with no capitalisation.
TEST(KeyMap, TypedKeysGoThroughTheFocusedEntrysRules) {
    Fixture f;
    PipelineWindow& w = f.at(MytploptsNameLong);
    const std::u32string_view m = U"m", y = U"y";
    EXPECT_EQ(w.key({U'M', m}), KeyAction::Typed);
    EXPECT_EQ(w.key({U'Y', y}), KeyAction::Typed);
    EXPECT_EQ(w.entries[MytploptsNameLong].text, "My");
    w.clipboard = U" first";
    EXPECT_EQ(w.key({U'V', U"\x16", false, true}), KeyAction::Paste);
    EXPECT_EQ(w.entries[MytploptsNameLong].text, "My first");
}

// Every entry has the same editing keys whatever its toolkit has: as keys, and as the control
// characters a toolkit may send instead (Win32's WM_CHAR).
TEST(KeyMap, AnEntrysEditingKeysComeFromOneList) {
    // Each letter is tried twice, once as Ctrl+letter and once as its control character. So edits
    // must hold the same Edit twice and the text must stay unchanged.
    const std::pair<char32_t, ui::Edit> keys[] = {
        {U'A', ui::Edit::SelectAll}, {U'C', ui::Edit::Copy}, {U'X', ui::Edit::Cut}, {U'Z', ui::Edit::Undo}};
    for (const auto& [letter, edit] : keys) {
        Fixture f;
        PipelineWindow& w = f.at(MytploptsNameLong);
        // letter - '@' maps A to 0x01, C to 0x03, X to 0x18 and Z to 0x1A.
        const char32_t control[] = {letter - U'@'};
        EXPECT_EQ(w.key({letter, std::u32string_view(control, 1), false, true}), KeyAction::Edit);
        EXPECT_TRUE(w.controlCharacter(control[0]));
        EXPECT_EQ(w.edits, (std::vector<ui::Edit>{edit, edit})) << static_cast<char>(letter);
    }
    Fixture f;
    PipelineWindow& w = f.at(MytploptsNameLong);
    w.clipboard = U"ab";
    // Ctrl+Y (0x19), DEL, Backspace and a printable letter are refused as control characters, and
    // none of them asks the entry for an edit.
    EXPECT_TRUE(w.controlCharacter(0x16));  // Ctrl+V: a paste under the rules, not capitalised
    EXPECT_EQ(w.entries[MytploptsNameLong].text, "ab");
    for (const char32_t other : {U'\b', U'\x19', U'\x7f', U'a'}) EXPECT_FALSE(w.controlCharacter(other));
    EXPECT_TRUE(w.edits.empty());
}

// --- typing, composing, pasting

// An input method's text is capitalised as keys typed without Shift are, whatever Shift is doing.
TEST(EntryPipeline, ComposedTextIsCapitalisedAsUnshiftedKeys) {
    // Composed text "my " is capitalised like unshifted typing. Text typed with Shift, "first ",
    // is kept as given even at the start of a word. The unshifted "big " is capitalised again.
    Fixture f;
    PipelineWindow& w = f.at(MytploptsNameLong);
    w.composed(U"my ");
    w.typed(U"first ", true);
    w.typed(U"big ");
    EXPECT_EQ(f.stored(MytploptsNameLong), "My first Big ");
}

struct TypingCase {
    const char* name;
    int entry;
    // The whole string goes in as one input, so a case that refuses several characters still
    // expects a single beep.
    std::u32string typed;  // one input: a key's text, or a composed string
    const char* stored;
    int beeps;
};

TEST(EntryPipeline, TypedTextGoesThroughTheRules) {
    const TypingCase cases[] = {
        {"capitalised", MytploptsNameLong, U"my first template", "My First Template", 0},
        {"apostrophe", MytploptsNameLong, U"o'brien", "O'brien", 0},
        {"Cyrillic refused", MytploptsNameLong, U"\u0416", "", 1},
        {"Chinese refused", MytploptsLanguage, U"\u4e2d", "", 1},
        {"beyond the basic plane", MytploptsLanguage, U"\U0001F600", "", 1},
        {"code-page letters, not capitalised", MytploptsLanguage, U"\u00e9t\u00e9", "\xe9t\xe9", 0},
        {"a dead key's \u00ea", MytploptsNameShort, U"\u00ea", "\xea", 0},
        {"composed, two refused: one beep", MytploptsNameLong, U"a\u0416b\u4e2d", "Ab", 1},
        {"sixth character", MytploptsNameShort, U"abcdef", "abcde", 1},
        {"fifth character", MytploptsDocExt, U"txtxx", "txtx", 1},
        {"control characters ignored", MytploptsSourceExt, U"a\tb\r\n\x1b\x7f", "ab", 0},
    };
    // A fresh fixture per case keeps beeps and the record at zero.
    for (const TypingCase& c : cases) {
        Fixture f;
        PipelineWindow& w = f.at(c.entry);
        w.typed(c.typed);
        EXPECT_EQ(f.stored(c.entry), c.stored) << c.name;
        EXPECT_EQ(w.beeps, c.beeps) << c.name;
    }
}

// The character is allowed by the rules but not drawable in the entry's font, so it is refused
// with one beep while the "a" before it is kept.
TEST(EntryPipeline, ACharacterTheFontLacksIsRefused) {
    Fixture f;
    PipelineWindow& w = f.at(MytploptsLanguage);
    w.missingGlyphs = {U'\u0192'};  // in the code page, not in the font
    w.typed(U"a\u0192");
    EXPECT_EQ(f.stored(MytploptsLanguage), "A");
    EXPECT_EQ(w.beeps, 1);
}

// Trace: "ab cd" is stored as "Ab Cd". At offset 3 the preceding character is a space, so "x"
// becomes "X", giving "Ab XCd". At offset 2 the preceding character is "b", so "y" stays
// lowercase, giving "Aby XCd".
TEST(EntryPipeline, CapitalisationLooksAtTheCharacterBeforeTheCaret) {
    Fixture f;
    PipelineWindow& w = f.at(MytploptsNameLong);
    w.typed(U"ab cd");
    w.select(3, 3);  // before "cd"
    w.typed(U"x");
    w.select(2, 2);  // after "Ab"
    w.typed(U"y");
    EXPECT_EQ(f.stored(MytploptsNameLong), "Aby XCd");
    EXPECT_EQ(w.beeps, 0);
}

// Trace with a limit of 4: "abcd" is full. Selecting "bc" frees 2, and "x" replaces them to give
// "axd". "y" makes "axyd", and "z" would make five, so it is refused with one beep.
TEST(EntryPipeline, TypingOverASelectionCountsTheRoomItFrees) {
    Fixture f;
    PipelineWindow& w = f.at(MytploptsSourceExt);
    w.typed(U"abcd");
    w.select(1, 3);
    w.typed(U"xyz");  // "x" replaces "bc", "y" makes four again, "z" would make five
    EXPECT_EQ(f.stored(MytploptsSourceExt), "axyd");
    EXPECT_EQ(w.beeps, 1);
}

struct PasteCase {
    const char* name;
    int entry;
    std::u32string typed;
    std::u32string pasted;
    const char* stored;
    int beeps;
};

// Pasted text is never capitalised. Only the first line is taken, whether it ends in LF, CR LF or
// a lone CR, and the rest is dropped without a beep even when it could not be stored. If any
// character of that line or its length is refused, nothing goes in and there is one beep. An empty
// paste changes nothing and is silent.
TEST(EntryPipeline, PastedTextGoesInWholeOrNotAtAll) {
    const PasteCase cases[] = {
        {"not capitalised", MytploptsNameLong, U"", U"my first template", "my first template", 0},
        {"fits", MytploptsNameShort, U"ab", U"cde", "abcde", 0},
        {"longer than the room", MytploptsNameShort, U"ab", U"cdef", "ab", 1},
        {"first line only", MytploptsSourceExt, U"", U"cbl\nrest", "cbl", 0},
        {"first line of CR LF text", MytploptsSourceExt, U"", U"cbl\r\nrest", "cbl", 0},
        {"first line of old Mac text, the rest unstorable", MytploptsSourceExt, U"", U"cbl\r\u4e2d", "cbl",
         0},
        {"outside the code page", MytploptsLanguage, U"c", U"\u0416", "C", 1},
        {"partly outside the code page", MytploptsLanguage, U"", U"ab\u4e2d", "", 1},
        {"empty", MytploptsLanguage, U"c", U"", "C", 0},
    };
    for (const PasteCase& c : cases) {
        Fixture f;
        PipelineWindow& w = f.at(c.entry);
        w.typed(c.typed);
        w.clipboard = c.pasted;
        w.pasted(c.pasted);
        EXPECT_EQ(f.stored(c.entry), c.stored) << c.name;
        EXPECT_EQ(w.beeps, c.beeps) << c.name;
    }
}

// With all five characters selected, the paste only needs the 5 places the selection frees, not 5
// beyond the current 5.
TEST(EntryPipeline, APasteReplacingASelectionNeedsOnlyTheRoomLeft) {
    Fixture f;
    PipelineWindow& w = f.at(MytploptsNameShort);
    w.typed(U"abcde");
    w.select(0, 5);
    EXPECT_TRUE(w.pasted(U"vwxyz"));
    EXPECT_EQ(f.stored(MytploptsNameShort), "vwxyz");
    EXPECT_EQ(w.beeps, 0);
}

// The limit is taken when the focus comes: a field longer than its picture (the title's 63
// characters in a 64 picture are not; a refreshed text longer than the picture is) keeps its room.
TEST(EntryPipeline, TheLimitIsSetWhenTheFocusComes) {
    Fixture f;
    // The record is given 7 characters, which is more than the picture's 5, before the entry ever
    // has the focus.
    std::strcpy(f.record.NAME_SHORT, "abcdefg");  // longer than its picture of 5, as a program could set it
    f.window.refreshAll();
    PipelineWindow& w = f.at(MytploptsNameShort);
    w.entries[MytploptsNameShort] = {"abcdefg", 7, 7};
    // The focus leaves and returns, so the limit is taken again with the 7-character text in
    // place. Typing at the end then beeps, because the room is 7. Replacing "g" with "h" fits,
    // which a limit of 5 would have refused.
    f.window.focusOn(Close);
    w.focusOn(MytploptsNameShort);
    w.select(7, 7);
    w.typed(U"h");
    EXPECT_EQ(w.beeps, 1);
    w.select(6, 7);
    w.typed(U"h");
    EXPECT_EQ(w.entries[MytploptsNameShort].text, "abcdefh");
}

// --- layout, fonts, pictures, names

TEST(Layout, FontsComeThroughTheParents) {
    // Fonts are inherited through parent controls: the title and every entry are bold, while
    // prompts, strings, the tab, the image and buttons are regular.
    const std::pair<int, ui::Font> cases[] = {
        {TitleString, ui::Font::Bold},     {MytploptsNameLong, ui::Font::Bold},
        {MytploptsDocExt, ui::Font::Bold}, {MytploptsNameLongPrompt, ui::Font::Regular},
        {String6_2, ui::Font::Regular},    {Tab4, ui::Font::Regular},
        {WizardImage, ui::Font::Regular},  {Back, ui::Font::Regular},
    };
    for (const auto& [feq, font] : cases)
        EXPECT_EQ(ui::resolvedFont(kWizardWindow, kWizardWindow.control(feq)), font) << feq;
}

// With a base height of 16, the prompt's 9 vertical units give 18 pixels, an eighth of the base
// height per unit. Prompts without a given height take the text extent's 100 by 13. Entries keep
// their own width and height. The title's text indent is 8 pixels and the entries' is 2.
TEST(Layout, FitSizesComeFromTheTextAndIndentsFromTheBaseUnits) {
    const ui::BaseUnits base{8, 16};
    const ui::TextExtent text{100, 13};
    const auto at = [&](int feq) { return ui::placement(kWizardWindow.control(feq), base, text); };
    EXPECT_EQ(at(MytploptsNameLongPrompt).box, (ui::PixelRect{136, 30, 100, 18}));  // 9 units high
    EXPECT_EQ(at(MytploptsNameShortPrompt).box, (ui::PixelRect{136, 68, 100, 13}));
    EXPECT_EQ(at(String6_2).box, (ui::PixelRect{136, 200, 100, 13}));
    EXPECT_EQ(at(MytploptsNameLong).box, (ui::PixelRect{136, 48, 252, 16}));
    EXPECT_EQ(at(MytploptsNameLong).textIndent, 2);
    EXPECT_EQ(at(TitleString).box, (ui::PixelRect{128, 12, 296, 24}));
    EXPECT_EQ(at(TitleString).textIndent, 8);
    EXPECT_EQ(at(String1_6).textIndent, 0);
}

// Scaling multiplies the picture's pixels: 120 by 260 becomes 180 by 390 at 1.5 and 240 by 520 at
// 2.0. An empty picture stays 0 by 0.
TEST(Layout, AnImageTakesItsPicturesSizeScaledToTheScreen) {
    const ui::BaseUnits base{8, 16};
    const ui::Control& image = kWizardWindow.control(WizardImage);
    EXPECT_EQ(ui::pictureSize(image, base, {120, 260}), (ui::PixelSize{120, 260}));
    EXPECT_EQ(ui::pictureSize(image, base, {120, 260}, 1.5), (ui::PixelSize{180, 390}));
    EXPECT_EQ(ui::pictureSize(image, base, {120, 260}, 2.0), (ui::PixelSize{240, 520}));
    EXPECT_EQ(ui::pictureSize(image, base, {0, 0}), (ui::PixelSize{0, 0}));
    ui::Control widthGiven = image;
    // With base 8, 30 width units give 60 pixels, and the height keeps the ratio: 260 × 60 / 120 =
    // 130.
    widthGiven.width = 30;  // 60 pixels: the height follows the aspect ratio
    EXPECT_EQ(ui::pictureSize(widthGiven, base, {120, 260}), (ui::PixelSize{60, 130}));
    // At twice the scale, the image still ends left of the sheet.
    const ui::BaseUnits doubled{16, 32};
    // At base 16 and scale 2.0, the image's x of 2 units plus its 240-pixel width must still end
    // before x = 64 units.
    EXPECT_LT(ui::toPixelsX(2, doubled) + ui::pictureSize(image, doubled, {120, 260}, 2.0).width,
              ui::toPixelsX(64, doubled));
}

TEST(Pictures, NamesStandForLinkedArtAndAFile) {
    // A leading "~" marks linked art. The resource name is the file name upper-cased with the dot
    // as an underscore, plus "_2X" for double size. The file name drops the "~".
    const ui::PictureSource linked = ui::pictureSource("~template.gif");
    EXPECT_EQ(linked.resource, "TEMPLATE_GIF");
    EXPECT_EQ(linked.resource2x, "TEMPLATE_GIF_2X");
    EXPECT_EQ(linked.file, "template.gif");
    const ui::PictureSource plain = ui::pictureSource("finish.gif");
    EXPECT_EQ(plain.resource, "FINISH_GIF");
    EXPECT_EQ(plain.file, "finish.gif");
}

// The callback is given each name in turn with isFile set only for the file name, and the search
// stops at the first name it returns. "_2X" is tried only when double size is wanted, so in the
// fifth case the available double art is never tried and nothing is found.
TEST(Pictures, LookedUpInOrderDoubleSizeLinkedThenLinkedThenFile) {
    const ui::PictureSource s = ui::pictureSource("~template.gif");
    using Names = std::vector<std::string>;
    struct Case {
        std::set<std::string> available;
        bool wantDouble;
        std::optional<std::string> found;
        Names tried;
    };
    const Case cases[] = {
        {{"TEMPLATE_GIF_2X", "TEMPLATE_GIF", "template.gif"}, true, "TEMPLATE_GIF_2X", {"TEMPLATE_GIF_2X"}},
        {{"TEMPLATE_GIF_2X", "TEMPLATE_GIF", "template.gif"}, false, "TEMPLATE_GIF", {"TEMPLATE_GIF"}},
        {{"TEMPLATE_GIF", "template.gif"}, true, "TEMPLATE_GIF", {"TEMPLATE_GIF_2X", "TEMPLATE_GIF"}},
        {{"template.gif"}, true, "template.gif", {"TEMPLATE_GIF_2X", "TEMPLATE_GIF", "template.gif"}},
        {{"TEMPLATE_GIF_2X"}, false, std::nullopt, {"TEMPLATE_GIF", "template.gif"}},
        {{}, true, std::nullopt, {"TEMPLATE_GIF_2X", "TEMPLATE_GIF", "template.gif"}},
    };
    for (const Case& c : cases) {
        Names tried;
        const auto found = ui::lookUpPicture(s, c.wantDouble, [&](const std::string& name, bool isFile) {
            tried.push_back(name);
            EXPECT_EQ(isFile, name == s.file) << name;
            return c.available.contains(name) ? std::optional<std::string>(name) : std::nullopt;
        });
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(tried, c.tried);
    }
}

// The double-size art stands for art of half its size, drawn at half the screen's scale.
TEST(Pictures, DoubleSizeArtIsDrawnAtHalfTheScale) {
    // Double art of 240 by 640 stands for 120 by 320. At scale 2.0 it is drawn at 240 by 640, and
    // at 1.5 at 180 by 480. Plain art of 121 by 321 at 1.5 gives 181.5 by 481.5, drawn as 182 by
    // 482.
    EXPECT_EQ(ui::drawnArt({240, 640}, true, 2.0).art, (ui::PixelSize{120, 320}));
    EXPECT_EQ(ui::drawnArt({240, 640}, true, 2.0).drawn, (ui::PixelSize{240, 640}));
    EXPECT_EQ(ui::drawnArt({240, 640}, true, 1.5).drawn, (ui::PixelSize{180, 480}));
    EXPECT_EQ(ui::drawnArt({121, 321}, false, 1.5).drawn, (ui::PixelSize{182, 482}));
    EXPECT_EQ(ui::drawnArt({121, 321}, false, 1.5).art, (ui::PixelSize{121, 321}));
}

// promptOf finds each entry's prompt, whose text is the name a screen reader is given for that
// entry.
TEST(ScreenReaders, EachEntryIsNamedByItsPrompt) {
    const std::pair<int, const char*> cases[] = {
        {MytploptsNameLong, "Template Name:"},
        {MytploptsNameShort, "Template Label (Short Name):"},
        {MytploptsLanguage, "Language Name:"},
        {MytploptsSourceExt, "Source Extension:"},
        {MytploptsExternExt, "External File Extension:"},
        {MytploptsDocExt, "Documentation Extension:"},
    };
    for (const auto& [feq, prompt] : cases) {
        const ui::Control* p = ui::promptOf(kWizardWindow, kWizardWindow.control(feq));
        ASSERT_NE(p, nullptr) << feq;
        EXPECT_EQ(p->text, prompt);
        EXPECT_EQ(p->feq, feq - 1) << "the prompt comes right before its entry";
    }
}

}  // namespace
}  // namespace plinthor
