// SPDX-License-Identifier: MIT
// stdio_environment.cpp - byte sources and sinks over FILE streams, opened in binary mode: the
// text-mode translation is ours, so that every platform writes the same bytes.
#include "stdio_environment.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>

#if defined(_WIN32)
#  include <io.h>
#  define STRANDEL_ISATTY _isatty
#  define STRANDEL_FILENO _fileno
#  define STRANDEL_READ ::_read
#  define STRANDEL_WRITE ::_write
#  define STRANDEL_CLOSE ::_close
#else
#  include <unistd.h>
#  define STRANDEL_ISATTY isatty
#  define STRANDEL_FILENO fileno
#  define STRANDEL_READ ::read
#  define STRANDEL_WRITE ::write
#  define STRANDEL_CLOSE ::close
#endif

namespace strandel {

namespace {

class FileSource final : public ByteSource {
public:
    FileSource(std::FILE* f, bool owned)
        : f_(f), owned_(owned), interactive_(STRANDEL_ISATTY(STRANDEL_FILENO(f)) != 0) {}
    ~FileSource() override {
        if (owned_) std::fclose(f_);
    }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    Result read(char* into, std::size_t max) override {
        // A skeleton file is ours alone: read it straight into the scanner's buffer rather than
        // through the stream's, in blocks as large as the scanner asks for. Standard input may
        // hold bytes the calling program left in its stream, so it is read through the stream.
        if (owned_ && !interactive_) {
            const auto n = static_cast<unsigned>(max < INT_MAX ? max : INT_MAX);
            for (;;) {
                const auto got = STRANDEL_READ(STRANDEL_FILENO(f_), into, n);
                if (got >= 0) return {static_cast<std::size_t>(got), false};
                if (errno != EINTR) return {0, true};
            }
        }
        const std::size_t n = std::fread(into, 1, max, f_);
        return {n, n == 0 && std::ferror(f_) != 0};
    }

    Result readLine(char* into, std::size_t max) override {
        std::size_t n = 0;
        int c = 0;
        while (n < max && (c = std::getc(f_)) != EOF) {
            into[n++] = static_cast<char>(c);
            if (c == '\n') break;
        }
        return {n, n == 0 && std::ferror(f_) != 0};
    }

    bool interactive() const override { return interactive_; }

private:
    std::FILE* f_;
    bool owned_;
    bool interactive_;
};

class FileSink final : public ByteSink {
public:
    FileSink(std::FILE* f, bool owned) : f_(f), owned_(owned) {}
    ~FileSink() override {
        if (owned_ && f_) std::fclose(f_);
    }
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    bool write(const char* data, std::size_t n) override { return std::fwrite(data, 1, n, f_) == n; }
    bool flush() override { return std::fflush(f_) == 0; }
    bool close() override {
        if (!owned_) return flush();
        const bool ok = std::fclose(f_) == 0;
        f_ = nullptr;
        return ok;
    }

private:
    std::FILE* f_;
    bool owned_;
};

// An output file, written straight through its descriptor: the text-mode output buffers already,
// and a skeleton may open a hundred thousand files, each of which would otherwise cost a stream
// object, its bookkeeping and a call to turn its buffer off.
class DescriptorSink final : public ByteSink {
public:
    explicit DescriptorSink(int fd) : fd_(fd) {}
    ~DescriptorSink() override {
        if (fd_ >= 0) STRANDEL_CLOSE(fd_);
    }
    DescriptorSink(const DescriptorSink&) = delete;
    DescriptorSink& operator=(const DescriptorSink&) = delete;

    bool write(const char* data, std::size_t n) override {
        while (n > 0) {
            const auto piece = static_cast<unsigned>(n < INT_MAX ? n : INT_MAX);
            const auto put = STRANDEL_WRITE(fd_, data, piece);
            if (put < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            if (put == 0) return false;
            data += put;
            n -= static_cast<std::size_t>(put);
        }
        return true;
    }
    bool flush() override { return true; }
    bool close() override {
        const bool ok = STRANDEL_CLOSE(fd_) == 0;
        fd_ = -1;
        return ok;
    }

private:
    int fd_;
};

}  // namespace

StdioEnvironment::StdioEnvironment() : stdout_(std::make_unique<FileSink>(stdout, false)) {}

StdioEnvironment::~StdioEnvironment() = default;

std::unique_ptr<ByteSource> StdioEnvironment::openForReading(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return nullptr;
    // Some systems open a directory for reading and only fail at the first read; take it as a
    // skeleton that cannot be opened, as everywhere else.
    struct stat st {};
    if (fstat(STRANDEL_FILENO(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(f);
        return nullptr;
    }
    return std::make_unique<FileSource>(f, true);
}

std::unique_ptr<ByteSink> StdioEnvironment::createFile(const std::string& name) {
#if defined(_WIN32)
    const int fd = ::_open(name.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
#endif
    if (fd < 0) return nullptr;
    return std::make_unique<DescriptorSink>(fd);
}

ByteSink& StdioEnvironment::standardOutput() {
    return *stdout_;
}

std::unique_ptr<ByteSource> StdioEnvironment::standardInput() {
#if defined(_WIN32)
    // Standard input is translated like any other input, by us.
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    return std::make_unique<FileSource>(stdin, false);
}

void StdioEnvironment::message(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void StdioEnvironment::fatal(std::string_view message) {
    exitWith(message);
}

void StdioEnvironment::exitWith(std::string_view message) {
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fputc('\n', stderr);
    std::exit(2);
}

}  // namespace strandel
