// SPDX-License-Identifier: MIT
// scanner.hpp - the skeleton scanner: copies the skeleton to the current output, replacing
// placeholders by record fields and switching output files at file directives.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "io/environment.hpp"
#include "io/text_streams.hpp"
#include "language/rules.hpp"
#include "scan/text_scan.hpp"
#include "strandel.h"

namespace strandel {

// The fatal errors, each ending the process with status 2.
enum class Fatal : std::uint8_t {
    InputFailed,
    BufferOverflow,
    OutOfMemory,
    EndOfBufferMissed,
    NoActionFound,
};

std::string_view fatalMessage(Fatal f);

class Scanner {
public:
    // Room for two reads, so that a read seldom has to wait for the buffer to be emptied.
    static constexpr std::size_t kInitialBuffer = 2 * TextReader::kBlock;
    // Copied text and values gather here and go to the output in pieces of about this size.
    static constexpr std::size_t kStage = 64 * 1024;
    static constexpr std::size_t kFileNameBuffer = 260;  // the longest name is one less

    explicit Scanner(Environment& env);
    ~Scanner();
    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;

    void setRecord(const MYTPLOPTS& record);
    // The stream the next run reads; none makes the first run fall back to standard input.
    void setInput(std::unique_ptr<ByteSource> input);
    bool beforeFirstRun() const { return firstRun_; }

    // The instruction set the text state's fast path and text mode use: the fastest this
    // processor has unless set here, before the input and the output files it is to apply to.
    // Returns false, and changes nothing, for a level this processor cannot run.
    bool setLevel(text_scan::Level level);
    text_scan::Level level() const { return level_->level; }

    // Scans the input to its end and returns 0. State and current output carry over to the next
    // run; the current output is flushed, not closed, on the way out.
    std::int32_t run();

private:
    void setUp();
    void makeReader();
    void scanFast();
    void passSingles();
    void scanToken();
    bool refill();
    void grow();
    void act(const Rule& rule, std::size_t from, std::size_t n);
    void echo(std::size_t from, std::size_t n);
    void stage(const char* data, std::size_t n);
    void flushStage();
    void openNextOutput(std::string_view suffix);
    [[noreturn]] void die(Fatal f);

    Environment& env_;
    StartState state_ = StartState::Text;
    std::unique_ptr<ByteSource> input_;
    std::optional<TextReader> reader_;
    PassThroughOutput standardOutput_;
    NoOutput noOutput_;
    TextFileOutput file_;  // open when the latest directive opened a file
    Output* current_;
    MYTPLOPTS record_{};
    std::array<std::string_view, 6> fields_{};                  // the record's texts, indexed by Field
    std::array<text_scan::Value, text_scan::kSlots> values_{};  // the same, per fast-path slot
    const text_scan::Functions* level_;
    bool firstRun_ = true;

    // Input: data_[pos_, len_) is not yet scanned. The buffer grows only for a token that does
    // not fit.
    char* data_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t pos_ = 0;
    std::size_t len_ = 0;

    // Output not yet written: stage_[0, staged_). Everything reaches the current output through it,
    // in order, except long text, which is written from the input buffer after what is staged.
    std::unique_ptr<char[]> stage_;
    std::size_t staged_ = 0;
};

}  // namespace strandel
