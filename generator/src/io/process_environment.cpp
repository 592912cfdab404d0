// SPDX-License-Identifier: MIT
// process_environment.cpp - byte sources and sinks over the process's files, all in binary: the
// text-mode translation is ours, so that every platform writes the same bytes. Standard input and
// output go through their C streams, which the calling program may share; the skeleton is read
// and the output files are written through their descriptors.
#include "io/process_environment.hpp"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include <fcntl.h>

#if defined(_WIN32)
#  include <io.h>
#  define STRANDEL_ISATTY _isatty
#  define STRANDEL_FILENO _fileno
#else
#  include <unistd.h>
#  define STRANDEL_ISATTY isatty
#  define STRANDEL_FILENO fileno
#endif

// Large files are read and written on the courier's thread on POSIX systems; a build may leave
// it out (the benchmarks do, to weigh what it brings).
#if !defined(STRANDEL_COURIER)
#  if defined(_WIN32)
#    define STRANDEL_COURIER 0
#  else
#    define STRANDEL_COURIER 1
#  endif
#endif
#include "io/descriptors.hpp"
#include "io/file_names.hpp"
#if STRANDEL_COURIER
#  include "io/courier.hpp"
#endif

namespace strandel {

namespace {

#if STRANDEL_COURIER
// How much of a file must be left to read, or written already, for the rest to be worth the
// courier's thread: a skeleton of one megabyte took 2.9 ms with no thread and 5.4 ms with one
// from its second block on.
constexpr std::size_t kWorthAThread = 1024 * 1024;
#endif

// The skeleton, read through its descriptor, or standard input, through its C stream.
class FileSource final : public ByteSource {
public:
    FileSource(std::FILE* f, bool owned, ProcessEnvironment* env = nullptr, std::size_t size = 0)
        : f_(f),
          owned_(owned),
          interactive_(STRANDEL_ISATTY(STRANDEL_FILENO(f)) != 0),
          env_(env),
          size_(size) {}
    ~FileSource() override {
        stopReadingAhead();
        if (owned_) std::fclose(f_);
    }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    Result read(char* into, std::size_t max) override {
        // A skeleton file is ours alone: read it straight into the scanner's buffer rather than
        // through the stream's, in blocks as large as the scanner asks for. Standard input may
        // hold bytes the calling program left in its stream, so it is read through the stream.
        if (owned_ && !interactive_) {
#if STRANDEL_COURIER
            // With a megabyte or more left after its first block, a skeleton is read ahead by the
            // courier; for less, starting a thread costs more than it saves.
            if (!courier_ && env_ && read_ > 0 && size_ >= read_ + kWorthAThread) {
                courier_ = env_->courier();
                if (courier_) courier_->readAhead(STRANDEL_FILENO(f_));
                env_ = nullptr;  // asked once
            }
            if (courier_) {
                const Result r = courier_->read(into, max);
                if (r.count == 0) stopReadingAhead();
                return r;
            }
#endif
            const Result r = readSome(STRANDEL_FILENO(f_), into, max);
            read_ += r.count;
            return r;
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

    bool interactive() const override {
        return interactive_;
    }

private:
    // At the end of the file, or when the scanner is done with it: the file's position is left
    // at the end of what was read, and the courier may end its thread.
    void stopReadingAhead() {
#if STRANDEL_COURIER
        if (!courier_) return;
        courier_->stopReading();
        courier_.reset();
#endif
    }

    std::FILE* f_;
    bool owned_;
    bool interactive_;
    ProcessEnvironment* env_;  // for the courier, until asked; none for standard input
    std::size_t size_;         // the file's size when it was opened, if known
    std::size_t read_ = 0;     // bytes read here
#if STRANDEL_COURIER
    std::shared_ptr<Courier> courier_;  // while it reads the file ahead
#endif
};

// Standard output, through its C stream: the calling program may have written to it, and may go
// on after the call, so the bytes keep the stream's order, and the stream stays open.
class StandardOutputSink final : public ByteSink {
public:
    bool write(const char* data, std::size_t n) override { return std::fwrite(data, 1, n, stdout) == n; }
    bool flush() override { return std::fflush(stdout) == 0; }
    bool close() override { return flush(); }
};

// An output file, written straight through its descriptor: the text-mode output buffers already,
// and a skeleton may open a hundred thousand files, each of which would otherwise cost a stream
// object, its bookkeeping and a call to turn its buffer off. Full buffers of a large file are
// written by the courier, beside the scanning.
class DescriptorSink final : public ByteSink {
public:
    DescriptorSink(int fd, ProcessEnvironment& env) : fd_(fd), env_(env) {}
    ~DescriptorSink() override {
        settle();
        if (fd_ >= 0) closeDescriptor(fd_);
    }
    DescriptorSink(const DescriptorSink&) = delete;
    DescriptorSink& operator=(const DescriptorSink&) = delete;

    bool write(const char* data, std::size_t n) override {
        if (!settle()) return false;
        failed_ = !writeAll(fd_, data, n);
        written_ += n;
        return !failed_;
    }

    bool writeBehind(const char* data, std::size_t n) override {
#if STRANDEL_COURIER
        // Past its first megabyte a file is written by the courier; for a smaller file,
        // starting a thread costs more than it saves.
        if (!courier_ && !failed_ && written_ >= kWorthAThread) courier_ = env_.courier();
        if (courier_) return courier_->write(fd_, data, n, &failed_);
#endif
        return write(data, n);
    }

    bool flush() override {
        return settle();
    }

    bool close() override {
        const bool ok = settle();
        const bool closed = closeDescriptor(fd_);
        fd_ = -1;
        return ok && closed;
    }

private:
    // Waits for what the courier was given and lets it go; false once any write failed.
    bool settle() {
#if STRANDEL_COURIER
        if (courier_) {
            courier_->drain(&failed_);
            courier_.reset();
        }
#endif
        return !failed_;
    }

    int fd_;
    ProcessEnvironment& env_;
    std::size_t written_ = 0;  // bytes written here
    bool failed_ = false;      // a write failed; while the courier holds pieces, set under its lock
#if STRANDEL_COURIER
    std::shared_ptr<Courier> courier_;  // while it has pieces of this file
#endif
};

}  // namespace

std::shared_ptr<Courier> ProcessEnvironment::courier() {
#if !STRANDEL_COURIER
    return nullptr;
#else
    if (std::shared_ptr<Courier> c = courier_.lock()) return c;
    try {
        auto c = std::make_shared<Courier>();
        courier_ = c;
        return c;
    } catch (const std::exception&) {
        // No thread to be had: the files are read and written all the same, only not alongside.
        return nullptr;
    }
#endif
}

ProcessEnvironment::ProcessEnvironment() : stdout_(std::make_unique<StandardOutputSink>()) {}

ProcessEnvironment::~ProcessEnvironment() = default;

std::unique_ptr<ByteSource> ProcessEnvironment::openForReading(const char* path) {
#if defined(_WIN32)
    std::FILE* f = _wfopen(widenUtf8(path).c_str(), L"rb");
#else
    std::FILE* f = std::fopen(path, "rb");
#endif
    if (!f) return nullptr;
    // Some systems open a directory for reading and only fail at the first read; take it as a
    // skeleton that cannot be opened, as everywhere else.
    struct stat st {};
    const bool known = fstat(STRANDEL_FILENO(f), &st) == 0;
    if (known && S_ISDIR(st.st_mode)) {
        std::fclose(f);
        return nullptr;
    }
    const bool regular = known && S_ISREG(st.st_mode) && st.st_size > 0;
    return std::make_unique<FileSource>(f, true, this, regular ? static_cast<std::size_t>(st.st_size) : 0);
}

std::unique_ptr<ByteSink> ProcessEnvironment::createFile(const std::string& name) {
#if defined(_WIN32)
    const int fd =
        ::_wopen(wideName(name).c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
    const int fd = ::open(diskName(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
#endif
    if (fd < 0) return nullptr;
    return fileSink(fd);
}

std::unique_ptr<ByteSink> ProcessEnvironment::fileSink(int fd) {
    return std::make_unique<DescriptorSink>(fd, *this);
}

ByteSink& ProcessEnvironment::standardOutput() {
    return *stdout_;
}

std::unique_ptr<ByteSource> ProcessEnvironment::standardInput() {
#if defined(_WIN32)
    // Standard input is translated like any other input, by us.
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    return std::make_unique<FileSource>(stdin, false);
}

void ProcessEnvironment::message(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void ProcessEnvironment::fatal(std::string_view message) {
    exitWith(message);
}

void ProcessEnvironment::exitWith(std::string_view message) {
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fputc('\n', stderr);
    std::exit(2);
}

}  // namespace strandel
