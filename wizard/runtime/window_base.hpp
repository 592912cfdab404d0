// SPDX-License-Identifier: MIT
// window_base.hpp - what every backend's window shares: the controls' states, the default button,
// the selected page, focus order, the event queue, and the rules that tie them together. A backend
// reports user actions to it and shows the state changes it asks for. Every input rule lives here:
// what a key means, what an entry does with typed or pasted text, when it stores.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "keys.hpp"
#include "layout.hpp"
#include "window.hpp"

namespace ui {

class WindowBase : public Window {
public:
    WindowBase(const WindowDefinition& definition, std::span<const Variable> variables);

    bool nextEvent(Event& event) override;
    void refreshAll() override;
    void select(int feq, int page) override;
    void hide(int feq) override;
    void unhide(int feq) override;
    void enable(int feq) override;
    void disable(int feq) override;
    void setProperty(int feq, Property property, std::string_view value) override;
    void post(EventKind kind) override;

    // The state as the program has set it.
    bool isVisible(int feq) const;  // shown: not hidden, and its page (if any) selected
    bool isEnabled(int feq) const;
    int defaultButton() const { return defaultButton_; }  // 0: none
    int selectedPage(int sheet) const;
    const std::string& picture(int feq) const { return state(feq).picture; }
    const WindowDefinition& definition() const { return definition_; }

protected:
    // The backend has built its controls: show the initial state.
    void start();

    // Native events, forwarded by the backend. keyPressed acts on the window's keys, and types or
    // pastes into the focused entry; what it returns tells the backend what is left to it: Editing
    // and, for a control other than an entry, Typed go to the native control; Frame to the frame.
    KeyAction keyPressed(const KeyPress& key);
    void entryFocusGained(int feq);
    // Characters that reach an entry by any way of typing: keys, dead keys, an input method. Each
    // goes through the entry's rules; one beep, however many were refused.
    void charactersTyped(int feq, std::u32string_view characters, bool shift);
    // An input method's text: no Shift of a key belongs to it, so it is capitalised as text typed
    // without Shift is.
    void textComposed(int feq, std::u32string_view characters) { charactersTyped(feq, characters, false); }
    // An editing key that the toolkit sends as a control character (Ctrl+A as 0x01). Returns
    // whether it was one.
    bool editingCharacter(int feq, char32_t c);
    // Text that reaches an entry whole: the clipboard by key or menu, the primary selection, a drop.
    // It goes in whole or not at all (with a beep). Returns whether it went in.
    bool textPasted(int feq, std::u32string_view text);

    // User actions, as the backend sees them.
    void buttonPressed(int feq);  // by mouse or mnemonic
    void enterPressed();
    void mnemonicPressed(char letter);
    void closeRequested();  // Esc or the frame's close button
    void entryEdited(int feq);
    void entryFocusLost(int feq);
    void tabPressed(bool backwards);
    const Variable* variableOf(int feq) const;

    // Backends show what the state asks for.
    virtual void waitForEvents() = 0;
    virtual void showVisible(int feq, bool visible) = 0;
    virtual void showEnabled(int feq, bool enabled) = 0;
    virtual void showDefault(int feq, bool isDefault) = 0;
    virtual void showPicture(int feq, const PictureSource& source) = 0;
    virtual void showText(int feq, std::string_view text) = 0;  // code-page bytes
    // An entry's text in code-page bytes, with its selection [start, end); without a selection both
    // are the caret.
    struct EntryState {
        std::string text;
        std::size_t start = 0;
        std::size_t end = 0;
    };
    virtual EntryState entryState(int feq) const = 0;
    virtual void replaceSelection(int feq, std::string_view bytes) = 0;
    virtual void edit(int feq, Edit what) = 0;                   // any but Paste, which comes as textPasted
    virtual bool drawsCharacter(int feq, char32_t c) const = 0;  // the entry's font has it
    virtual std::u32string clipboardText() const = 0;
    virtual int focusedControl() const = 0;  // 0: none of ours
    virtual void moveFocus(int feq) = 0;

private:
    struct State {
        bool hidden = false;
        bool disabled = false;
        bool edited = false;    // an entry changed since it last stored or was refreshed
        int page = 0;           // sheets: the selected page
        std::size_t limit = 0;  // entries: characters accepted, set when the focus comes
        std::string picture;    // images: the picture name
    };

    State& state(int feq) { return states_[static_cast<std::size_t>(feq - 1)]; }
    const State& state(int feq) const { return states_[static_cast<std::size_t>(feq - 1)]; }
    int pageNumber(int pageFeq) const;
    bool focusable(int feq) const;
    void storeFocusedEntry();
    void press(int feq);
    void showAll();
    void focusFirstOnPage(int sheet);
    void moveFocusFrom(int from, bool backwards);

    const WindowDefinition& definition_;
    std::vector<Variable> variables_;
    std::vector<State> states_;
    int defaultButton_ = 0;
    std::deque<Event> queue_;
    bool ended_ = false;

    std::optional<std::string> codePageBytes(int feq, std::u32string_view text) const;
    void editEntry(int feq, Edit edit);
};

}  // namespace ui
