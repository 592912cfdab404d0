// SPDX-License-Identifier: MIT
// courier.hpp - a thread that carries bytes between the files and the scanner: it writes the
// output buffers handed over to it and, whenever it has nothing to write, reads the skeleton
// ahead of the scanner. The kernel's copies then run on another processor, beside the scanning,
// and whichever of the two sides has less to do takes more of them: a skeleton of few
// placeholders is mostly writing, a dense one mostly scanning. POSIX systems only.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>

#include "io/environment.hpp"

namespace strandel {

class Courier {
public:
    static constexpr std::size_t kReadBlock = 128 * 1024;
    static constexpr std::size_t kBlocks = 4;  // read ahead at most

    // Starts the thread; throws std::system_error when there is none to be had.
    Courier();
    // Waits for the writes handed over, then ends the thread.
    ~Courier();
    Courier(const Courier&) = delete;
    Courier& operator=(const Courier&) = delete;

    // Writing. Hands data[0, n) over to be written to fd, after what was handed over before,
    // once fewer than ByteSink::kPiecesBehind pieces are left to write. A failure sets *failed,
    // which is only read and set with the courier's lock held; once set, the pieces of that flag
    // are dropped and write returns false.
    bool write(int fd, const char* data, std::size_t n, bool* failed);
    // Waits until every piece handed over is written; false when *failed is set.
    bool drain(const bool* failed);

    // Reading. From now on fd, a file at the position to read next, is read through read(): from
    // the blocks read ahead, or straight into the caller's buffer when none is ready.
    void readAhead(int fd);
    // As ByteSource::read. The end and a failure are sticky.
    ByteSource::Result read(char* into, std::size_t max);
    // Stops reading ahead; waits for a read in progress.
    void stopReading();
    // Blocks read ahead and not yet taken, for a test to wait on what the thread does.
    std::size_t blocksReady();

private:
    static constexpr std::size_t kQueue = ByteSink::kPiecesBehind;

    struct Piece {
        int fd;
        const char* data;
        std::size_t size;
        bool* failed;
    };

    void serve();
    bool wantsToRead() const;
    bool nextBlockSettled() const;
    void freeFirstBlock();
    char* blockData(std::size_t block) { return blocks_.get() + block * kReadBlock; }
    template <class Ready>
    void await(std::unique_lock<std::mutex>& lock, Ready ready);
    void announce();
    void mention();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::atomic<unsigned> changes_{0};  // counts the changes below, for a side watching them
    bool ending_ = false;

    std::array<Piece, kQueue> queue_{};
    std::size_t first_ = 0;
    std::size_t waiting_ = 0;  // pieces handed over and not yet written

    int readFd_ = -1;
    std::unique_ptr<char[]> blocks_;
    std::array<std::size_t, kBlocks> sizes_{};
    std::size_t firstBlock_ = 0;
    std::size_t filled_ = 0;      // blocks read ahead and not yet taken
    std::size_t taken_ = 0;       // bytes of the first of them already taken
    bool threadReading_ = false;  // the thread is reading into the block after the filled ones
    bool callerReading_ = false;  // the caller is reading straight into its buffer
    bool ended_ = false;          // the file has no more to read
    bool failed_ = false;         // and that is because a read failed

    std::thread thread_;  // last: it starts serving as soon as it is made
};

}  // namespace strandel
