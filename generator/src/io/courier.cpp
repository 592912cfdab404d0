// SPDX-License-Identifier: MIT
// courier.cpp - the thread that writes output files and reads the skeleton ahead.
#include "io/courier.hpp"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "io/descriptors.hpp"

namespace strandel {

namespace {

// How long a side that finds nothing to do watches for a change before it sleeps. Each side
// mostly waits for something the other is about to finish, sooner than a thread that went to
// sleep is running again on some systems (a virtual machine's idle processor is slow to wake):
// with sleeping alone, a large plain skeleton was written at 0.65 of the speed of cat to a file,
// at 0.85 when each side watched for up to a millisecond.
constexpr auto kWatch = std::chrono::milliseconds(1);

// How long the thread sleeps before it looks again for a block to read ahead, when every block
// is read ahead: at least 100 microseconds, as the four blocks last a dense skeleton's scanning
// about 350; at most 2 milliseconds, for a skeleton whose scanning takes a block every
// millisecond or so (one of many small files). In between, twice as long after a look that found
// nothing and half as long after one that found something.
constexpr auto kLookAgainFirst = std::chrono::microseconds(100);
constexpr auto kLookAgainLast = std::chrono::microseconds(2000);

void relax() {
#if defined(__x86_64__) || defined(__i386__)
    for (int k = 0; k < 8; ++k) __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

}  // namespace

Courier::Courier() : thread_([this] { serve(); }) {}

Courier::~Courier() {
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return waiting_ == 0 && !threadReading_; });
        ending_ = true;
        announce();
    }
    thread_.join();
}

// Under the lock, after any change another side may wait for.
void Courier::announce() {
    changes_.fetch_add(1, std::memory_order_relaxed);
    changed_.notify_all();
}

// Under the lock, after a change that gives the thread more to do, but none it need be woken
// for: a thread still watching sees it, a sleeping one sleeps on. Waking a thread costs the
// caller a system call; woken for every block taken, it cost the scanner's thread up to a tenth
// of a dense skeleton's run on a virtual machine.
void Courier::mention() {
    changes_.fetch_add(1, std::memory_order_relaxed);
}

// Waits under the lock until ready(), watching for a change for a while before it sleeps.
template <class Ready>
void Courier::await(std::unique_lock<std::mutex>& lock, Ready ready) {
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

bool Courier::write(int fd, const char* data, std::size_t n, bool* failed) {
    std::unique_lock lock(mutex_);
    await(lock, [this] { return waiting_ < kQueue; });
    if (*failed) return false;
    queue_[(first_ + waiting_) % kQueue] = {fd, data, n, failed};
    ++waiting_;
    // Writing is the thread's first job, and for a skeleton of few placeholders its longest:
    // a piece waits for no one's look.
    announce();
    return true;
}

bool Courier::drain(const bool* failed) {
    std::unique_lock lock(mutex_);
    await(lock, [this] { return waiting_ == 0; });
    return !*failed;
}

void Courier::readAhead(int fd) {
    const std::lock_guard lock(mutex_);
    if (!blocks_) blocks_ = std::make_unique_for_overwrite<char[]>(kBlocks * kReadBlock);
    readFd_ = fd;
    firstBlock_ = filled_ = taken_ = 0;
    ended_ = failed_ = false;
    announce();
}

std::size_t Courier::blocksReady() {
    const std::lock_guard lock(mutex_);
    return filled_;
}

void Courier::stopReading() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !threadReading_; });
    readFd_ = -1;
    filled_ = 0;
}

bool Courier::wantsToRead() const {
    return readFd_ >= 0 && !ended_ && !callerReading_ && filled_ < kBlocks;
}

ByteSource::Result Courier::read(char* into, std::size_t max) {
    std::unique_lock lock(mutex_);
    await(lock, [this] { return nextBlockSettled(); });
    if (filled_ > 0) {
        // The thread writes only into blocks that are not filled: this one is the caller's.
        const std::size_t block = firstBlock_;
        lock.unlock();
        const std::size_t n = std::min(max, sizes_[block] - taken_);
        std::memcpy(into, blockData(block) + taken_, n);
        taken_ += n;
        if (taken_ == sizes_[block]) {
            lock.lock();
            taken_ = 0;
            freeFirstBlock();
        }
        return {n, false};
    }
    if (ended_) return {0, failed_};
    // Nothing is read ahead, and nothing is being read: read here, straight into the buffer.
    callerReading_ = true;
    const int fd = readFd_;
    lock.unlock();
    const ByteSource::Result r = readSome(fd, into, max);
    lock.lock();
    callerReading_ = false;
    if (r.count == 0) {
        ended_ = true;
        failed_ = r.failed;
    }
    announce();
    return r;
}

// The thread may be reading the very block wanted next: then it is worth waiting for.
bool Courier::nextBlockSettled() const {
    return filled_ > 0 || ended_ || !threadReading_;
}

// Under the lock, once the caller is done with the first block read ahead.
void Courier::freeFirstBlock() {
    firstBlock_ = (firstBlock_ + 1) % kBlocks;
    --filled_;
    // The thread looks for free blocks by itself, in time to fill them before the last one is
    // taken.
    mention();
}

void Courier::serve() {
    std::unique_lock lock(mutex_);
    std::chrono::microseconds lookAgain = kLookAgainFirst;
    for (;;) {
        const auto ready = [this] { return waiting_ > 0 || wantsToRead() || ending_; };
        if (readFd_ >= 0 && filled_ == kBlocks) {
            // With every block read ahead the scanner has plenty to go on, and nothing here is
            // urgent: sleep rather than keep a processor busy watching, and look again now and
            // then rather than have the scanner wake this thread for every block it takes.
            if (!changed_.wait_for(lock, lookAgain, ready)) {
                lookAgain = std::min(lookAgain * 2, kLookAgainLast);
                continue;
            }
            lookAgain = std::max(lookAgain / 2, kLookAgainFirst);
        } else {
            await(lock, ready);
        }
        // Nothing is left to write by then: the destructor waits for that.
        if (ending_) return;
        if (waiting_ > 0) {
            // Writing first: the scanner may be waiting for the buffer.
            const Piece piece = queue_[first_];
            const bool drop = *piece.failed;
            lock.unlock();
            const bool ok = drop || writeAll(piece.fd, piece.data, piece.size);
            lock.lock();
            if (!ok) *piece.failed = true;
            // A piece leaves the queue only when written: its buffer is not free before.
            first_ = (first_ + 1) % kQueue;
            --waiting_;
            announce();
        } else if (wantsToRead()) {
            const std::size_t block = (firstBlock_ + filled_) % kBlocks;
            threadReading_ = true;
            const int fd = readFd_;
            lock.unlock();
            const ByteSource::Result r = readSome(fd, blockData(block), kReadBlock);
            lock.lock();
            threadReading_ = false;
            if (r.count == 0) {
                ended_ = true;
                failed_ = r.failed;
            } else {
                sizes_[block] = r.count;
                ++filled_;
            }
            announce();
        }
    }
}

}  // namespace strandel
