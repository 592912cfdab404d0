// SPDX-License-Identifier: MIT
// text_streams.hpp - text mode of our own, the same on every platform, so that one skeleton gives
// the same files everywhere: reading turns CR LF into LF and stops at Ctrl-Z; output files store
// LF as CR LF.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>

#include "bytes/byte_blocks.hpp"
#include "io/environment.hpp"

namespace strandel {

// Reads a source in text mode, straight into the caller's buffer: the bytes are translated where
// they lie, and only where a CR or a Ctrl-Z is found.
class TextReader {
public:
    static constexpr std::size_t kBlock = 128 * 1024;
    enum class Status { Data, End, Failed };

    using Find = const unsigned char* (*)(const unsigned char*, const unsigned char*, const StopBytes&);

    explicit TextReader(ByteSource& source, Find find = findStop);

    // Fills into[0, got) with at most max >= 2 bytes. Status::End is sticky and reads nothing more.
    Status read(char* into, std::size_t max, std::size_t& got);

private:
    std::size_t translate(char* data, std::size_t n);

    ByteSource& source_;
    const Find find_;
    const bool interactive_;
    const StopBytes stops_;     // CR, and for a file also Ctrl-Z
    bool sourceEnded_ = false;  // no raw byte will follow those read
    bool failed_ = false;
    bool heldCr_ = false;  // the last byte read was a CR, not yet known to be half of a line end
};

// What the scanner writes to: standard output, an output file, or nowhere.
class Output {
public:
    virtual ~Output() = default;
    virtual void write(const char* data, std::size_t n) = 0;
    virtual void flush() = 0;
};

// After an output file failed to open, text has nowhere to go until the next directive.
class NoOutput final : public Output {
public:
    void write(const char*, std::size_t) override {}
    void flush() override {}
};

// Standard output keeps its platform's own line ending: bytes go through unchanged.
class PassThroughOutput final : public Output {
public:
    explicit PassThroughOutput(ByteSink& sink) : sink_(sink) {}
    void write(const char* data, std::size_t n) override { sink_.write(data, n); }
    void flush() override { sink_.flush(); }

private:
    ByteSink& sink_;
};

// An output file: buffered, every LF stored as CR LF. Its first failure to write, flush or close
// is reported once, by name; what follows for that file is dropped. One object serves file after
// file, keeping its buffers, so that a skeleton of many small files does not allocate per file.
class TextFileOutput final : public Output {
public:
    using Copy = char* (*)(char*, const char*, const char*);

    explicit TextFileOutput(Environment& env);
    ~TextFileOutput() override;
    TextFileOutput(const TextFileOutput&) = delete;
    TextFileOutput& operator=(const TextFileOutput&) = delete;

    // Starts the next file; the one before must have been closed.
    void open(std::string name, std::unique_ptr<ByteSink> sink, Copy copy = copyStoringCrLf);
    bool isOpen() const { return sink_ != nullptr; }

    void write(const char* data, std::size_t n) override;
    void flush() override;
    void close();

private:
    void drain();
    void makeRoom();
    void fail();

    std::string name_;
    std::unique_ptr<ByteSink> sink_;
    Environment& env_;
    Copy copy_ = copyStoringCrLf;
    bool failed_ = false;
    std::unique_ptr<char[]> buffer_;
    // Full-size buffers handed to the sink, which may still be writing from them, oldest at
    // nextBehind_.
    std::array<std::unique_ptr<char[]>, ByteSink::kPiecesBehind> behind_;
    std::size_t nextBehind_ = 0;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
};

}  // namespace strandel
