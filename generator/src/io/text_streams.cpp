// SPDX-License-Identifier: MIT
// text_streams.cpp - text-mode reading and writing.
#include "io/text_streams.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "bytes/byte_blocks.hpp"
#include "io/file_names.hpp"

namespace strandel {

namespace {
constexpr unsigned char kCtrlZ = 0x1A;
constexpr std::size_t kFirstOutputBuffer = 4 * 1024;
constexpr std::size_t kOutputBuffer = 256 * 1024;
constexpr std::size_t kShortWrite = 32;
}  // namespace

TextReader::TextReader(ByteSource& source, Find find)
    : source_(source),
      find_(find),
      interactive_(source.interactive()),
      stops_{'\r', interactive_ ? static_cast<unsigned char>('\r') : kCtrlZ, '\r', '\r'} {}

TextReader::Status TextReader::read(char* into, std::size_t max, std::size_t& got) {
    got = 0;
    if (failed_) return Status::Failed;
    for (;;) {
        std::size_t n = 0;
        if (heldCr_) {
            into[n++] = '\r';
            heldCr_ = false;
        }
        if (!sourceEnded_) {
            const ByteSource::Result r =
                interactive_ ? source_.readLine(into + n, max - n) : source_.read(into + n, max - n);
            if (r.count == 0) {
                if (r.failed) {
                    failed_ = true;
                    return Status::Failed;
                }
                sourceEnded_ = true;
            }
            n += r.count;
        }
        if (n == 0) return Status::End;
        got = translate(into, n);
        if (got > 0) return Status::Data;
        // Only a CR came, and it is held until the next read shows what follows it.
    }
}

// Text mode on data[0, n), in place; returns how many bytes are left.
std::size_t TextReader::translate(char* data, std::size_t n) {
    auto* const p = reinterpret_cast<unsigned char*>(data);
    const unsigned char* stop = find_(p, p + n, stops_);
    auto kept = static_cast<std::size_t>(stop - p);
    std::size_t at = kept;
    while (at < n) {
        if (p[at] == kCtrlZ) {
            // The data of a file ends at its first Ctrl-Z; nothing behind it is ever read.
            sourceEnded_ = true;
            return kept;
        }
        // A CR is half of a line end only if an LF follows it, and that may lie in the next
        // read: when the CR is the last byte read so far, hold it until the next read shows.
        if (at + 1 < n) {
            const bool crlf = p[at + 1] == '\n';
            p[kept++] = crlf ? '\n' : '\r';
            at += crlf ? 2 : 1;
        } else if (sourceEnded_) {
            p[kept++] = '\r';
            ++at;
        } else {
            heldCr_ = true;
            return kept;
        }
        stop = find_(p + at, p + n, stops_);
        const auto plain = static_cast<std::size_t>(stop - (p + at));
        std::memmove(p + kept, p + at, plain);
        kept += plain;
        at += plain;
    }
    return kept;
}

TextFileOutput::TextFileOutput(Environment& env) : env_(env) {}

void TextFileOutput::open(std::string name, std::unique_ptr<ByteSink> sink, Copy copy) {
    name_ = std::move(name);
    sink_ = std::move(sink);
    copy_ = copy;
    failed_ = false;
    used_ = 0;
    if (!buffer_) {
        buffer_ = std::make_unique_for_overwrite<char[]>(kFirstOutputBuffer);
        capacity_ = kFirstOutputBuffer;
    }
}

TextFileOutput::~TextFileOutput() = default;

// Copies into the buffer with each LF going in as CR LF, and drains the buffer whenever it cannot
// take the next piece.
void TextFileOutput::write(const char* data, std::size_t n) {
    // Short pieces (field values, the text between two placeholders) are the most frequent and
    // seldom hold an LF: copy them as they are, then look at what was copied, which lies inside
    // the buffer whole.
    if (n < 16 && capacity_ - used_ >= kShortWrite) {
        if (failed_) return;
        char* out = buffer_.get() + used_;
        copyShort(out, data, n);
        if (std::memchr(out, '\n', n) == nullptr) {
            used_ += n;
            return;
        }
    }
    while (n > 0 && !failed_) {
        if (capacity_ - used_ < kShortWrite) makeRoom();
        // Take no more than the room holds if every byte taken were an LF.
        const std::size_t take = std::min(n, (capacity_ - used_) / 2);
        char* out = buffer_.get() + used_;
        used_ += static_cast<std::size_t>(copy_(out, data, data + take) - out);
        data += take;
        n -= take;
    }
}

void TextFileOutput::drain() {
    if (used_ > 0 && !failed_ && !sink_->write(buffer_.get(), used_)) fail();
    used_ = 0;
}

// The buffer starts small, so that a skeleton of a few small files costs little, and gets larger
// each time it fills, so that a large file is written in large pieces; later files keep it. At
// its full size it is handed to the sink whole, to be written while the next one fills.
void TextFileOutput::makeRoom() {
    if (capacity_ < kOutputBuffer) {
        drain();
        capacity_ = std::min(capacity_ * 4, kOutputBuffer);
        buffer_ = std::make_unique_for_overwrite<char[]>(capacity_);
        return;
    }
    // The buffer taken next is the one handed over kPiecesBehind times ago, written by now.
    std::unique_ptr<char[]>& next = behind_[nextBehind_];
    if (!next) next = std::make_unique_for_overwrite<char[]>(kOutputBuffer);
    if (used_ > 0 && !failed_ && !sink_->writeBehind(buffer_.get(), used_)) fail();
    used_ = 0;
    std::swap(buffer_, next);
    nextBehind_ = (nextBehind_ + 1) % behind_.size();
}

void TextFileOutput::flush() {
    drain();
    if (!failed_ && !sink_->flush()) fail();
}

void TextFileOutput::close() {
    flush();
    if (!sink_->close()) fail();
    sink_.reset();
}

void TextFileOutput::fail() {
    if (!failed_) env_.message("could not write " + diskName(name_) + "\n");
    failed_ = true;
}

}  // namespace strandel
