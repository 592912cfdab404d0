// SPDX-License-Identifier: MIT
// stdio_environment.cpp - byte sources and sinks over FILE streams, opened in binary mode: the
// text-mode translation is ours, so that every platform writes the same bytes.
#include "stdio_environment.hpp"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <exception>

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

#  include <atomic>
#  include <chrono>
#  include <condition_variable>
#  include <mutex>
#  include <thread>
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

// Writes all of data[0, n) to a descriptor, as far as it can.
bool writeAll(int fd, const char* data, std::size_t n) {
    while (n > 0) {
        const auto piece = static_cast<unsigned>(n < INT_MAX ? n : INT_MAX);
        const auto put = STRANDEL_WRITE(fd, data, piece);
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

#if !defined(_WIN32)
// Writes pieces to a descriptor on a thread of its own: the kernel's copying of a large file's
// data then runs beside the scanning of what follows, on another processor, rather than after it.
// A few pieces may wait, so that the scanner seldom waits for the thread. It lives from a file's
// first full buffer to the next flush, so that no thread outlasts a call of the library.
class BackgroundWriter {
public:
    explicit BackgroundWriter(int fd) : fd_(fd), thread_([this] { serve(); }) {}
    ~BackgroundWriter() {
        {
            const std::lock_guard lock(mutex_);
            ending_ = true;
            announce();
        }
        thread_.join();
    }
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    // Queues a piece, once there is room for it, unless a piece has failed.
    bool start(const char* data, std::size_t n) {
        std::unique_lock lock(mutex_);
        await(lock, [this] { return waiting_ < kQueue; });
        if (!ok_) return false;
        queue_[(first_ + waiting_) % kQueue] = {data, n};
        ++waiting_;
        announce();
        return true;
    }

    // Waits until every piece is written; false when any failed.
    bool wait() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return waiting_ == 0; });
        return ok_;
    }

private:
    static constexpr std::size_t kQueue = ByteSink::kPiecesBehind;
    // How long a side that finds the queue full or empty watches it before it sleeps. Each side
    // mostly waits for a piece that the other is about to finish, sooner than a thread that
    // went to sleep is running again on some systems (a virtual machine's idle processor is
    // slow to wake): with sleeping alone, the output of a large plain skeleton was written at
    // 0.65 of the speed of cat, and at 0.85 when each side watches for up to a millisecond.
    static constexpr auto kWatch = std::chrono::milliseconds(1);

    struct Piece {
        const char* data;
        std::size_t size;
    };

    static void relax() {
#  if defined(__x86_64__) || defined(__i386__)
        for (int k = 0; k < 8; ++k) __builtin_ia32_pause();
#  else
        std::this_thread::yield();
#  endif
    }

    // Waits under lock until ready(), watching for a change for a while before it sleeps.
    template <class Ready>
    void await(std::unique_lock<std::mutex>& lock, Ready ready) {
        if (ready()) return;
        const unsigned seen = changes_.load(std::memory_order_relaxed);
        lock.unlock();
        // Watched without the lock, which the other side needs to make the change.
        const auto until = std::chrono::steady_clock::now() + kWatch;
        while (changes_.load(std::memory_order_relaxed) == seen && std::chrono::steady_clock::now() < until)
            relax();
        lock.lock();
        changed_.wait(lock, ready);
    }

    // Under the lock, after any change another side may wait for.
    void announce() {
        changes_.fetch_add(1, std::memory_order_relaxed);
        changed_.notify_all();
    }

    void serve() {
        std::unique_lock lock(mutex_);
        for (;;) {
            await(lock, [this] { return waiting_ > 0 || ending_; });
            if (waiting_ == 0) return;
            const Piece piece = queue_[first_];
            const bool drop = !ok_;  // after a failure the rest is dropped, as the sink promises
            lock.unlock();
            const bool ok = drop || writeAll(fd_, piece.data, piece.size);
            lock.lock();
            ok_ = ok_ && ok;
            // A piece leaves the queue only when written: its buffer is not free before.
            first_ = (first_ + 1) % kQueue;
            --waiting_;
            announce();
        }
    }

    const int fd_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::array<Piece, kQueue> queue_{};
    std::size_t first_ = 0;
    std::size_t waiting_ = 0;  // pieces handed over and not yet written
    bool ok_ = true;
    bool ending_ = false;
    std::atomic<unsigned> changes_{0};  // counts the changes above
    std::thread thread_;                // last: it starts serving as soon as it is made
};
#endif

// An output file, written straight through its descriptor: the text-mode output buffers already,
// and a skeleton may open a hundred thousand files, each of which would otherwise cost a stream
// object, its bookkeeping and a call to turn its buffer off.
class DescriptorSink final : public ByteSink {
public:
    explicit DescriptorSink(int fd) : fd_(fd) {}
    ~DescriptorSink() override {
        settle();
        if (fd_ >= 0) STRANDEL_CLOSE(fd_);
    }
    DescriptorSink(const DescriptorSink&) = delete;
    DescriptorSink& operator=(const DescriptorSink&) = delete;

    bool write(const char* data, std::size_t n) override {
        if (!settle()) return false;
        ok_ = writeAll(fd_, data, n);
        return ok_;
    }

    bool writeBehind(const char* data, std::size_t n) override {
#if !defined(_WIN32)
        if (!behind_) {
            if (!ok_) return false;
            try {
                behind_ = std::make_unique<BackgroundWriter>(fd_);
            } catch (const std::exception&) {
                // No thread to be had: the bytes are written all the same, only not alongside.
                return write(data, n);
            }
        }
        return behind_->start(data, n);
#else
        return write(data, n);
#endif
    }

    bool flush() override {
        return settle();
    }

    bool close() override {
        const bool ok = settle();
        const bool closed = STRANDEL_CLOSE(fd_) == 0;
        fd_ = -1;
        return ok && closed;
    }

private:
    // Waits for what the background writer was given and ends it; false once any write failed.
    bool settle() {
#if !defined(_WIN32)
        if (behind_) {
            ok_ = behind_->wait() && ok_;
            behind_.reset();
        }
#endif
        return ok_;
    }

    int fd_;
    bool ok_ = true;  // no write has failed
#if !defined(_WIN32)
    std::unique_ptr<BackgroundWriter> behind_;
#endif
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
