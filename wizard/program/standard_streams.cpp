// SPDX-License-Identifier: MIT
// standard_streams.cpp - which streams serve a person, the same on every platform.
#include "standard_streams.hpp"

#include <unistd.h>

#include <cstdio>
#include <optional>

namespace plinthor {

namespace {

std::optional<StreamKinds> started;  // the streams as the program found them

const StreamKinds& kinds() {
    if (!started) started = takeStandardStreams();
    return *started;
}

}  // namespace

void classifyStandardStreams() {
    started = takeStandardStreams();
}

StreamKind standardInputKind() {
    return kinds().input;
}

StreamKind standardErrorKind() {
    return kinds().error;
}

// A terminal can be typed into, and a file or a pipe was given on purpose; a device that reads as
// empty, or no file at all, gives nothing to read.
bool canSupplySkeleton(StreamKind input) {
    return input == StreamKind::Terminal || input == StreamKind::FileOrPipe;
}

bool isSeen(StreamKind error) {
    return error == StreamKind::Terminal;
}

ErrorCapture::ErrorCapture() : file_(openTemporaryFile()) {
    if (file_ < 0) return;
    std::fflush(stderr);
    target_ = standardErrorFile();
    if (target_ < 0) {
        close(file_);
        file_ = -1;
        return;
    }
    saved_ = dup(target_);  // -1 where the stream's file is closed
    dup2(file_, target_);
}

ErrorCapture::~ErrorCapture() {
    end();
}

std::string ErrorCapture::end() {
    if (file_ < 0) return {};
    std::fflush(stderr);
    if (saved_ >= 0) {
        dup2(saved_, target_);
        close(saved_);
        saved_ = -1;
    } else {
        close(target_);
    }
    std::string text;
    char block[4096];
    lseek(file_, 0, SEEK_SET);
    for (auto n = read(file_, block, sizeof block); n > 0; n = read(file_, block, sizeof block))
        text.append(block, static_cast<std::size_t>(n));
    close(file_);
    file_ = -1;
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
    return text;
}

}  // namespace plinthor
