// SPDX-License-Identifier: MIT
// courier_test.cpp - the thread that writes output files and reads the skeleton ahead, on real
// descriptors: bytes come out in order and whole, however the reads are cut, and a failed write
// is never taken for a good one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "first_difference.hpp"
#include "io/courier.hpp"
#include "process.hpp"

namespace strandel::testing {
namespace {

std::string numbered(std::size_t size) {
    std::string text;
    for (std::size_t line = 0; text.size() < size; ++line) text += "line " + std::to_string(line) + "\n";
    return text;
}

// Reads that ask for blocks of every size, smaller and larger than the courier's, some with
// pauses that let it fill its ring, some as fast as they can, so that both the blocks it read
// ahead and the reads made straight into the caller's buffer, meeting its own, take part.
TEST(Courier, ReadsAFileAheadInOrderHoweverItIsAskedFor) {
    TempDir dir;
    const std::string text = numbered(8'000'000);
    writeFile(dir.path() / "in", text);
    for (const std::size_t ask : {std::size_t{1000}, Courier::kReadBlock, 3 * Courier::kReadBlock + 7})
        for (const bool pauses : {true, false}) {
            const int fd = ::open((dir.path() / "in").c_str(), O_RDONLY);
            ASSERT_GE(fd, 0);
            std::string got;
            {
                Courier courier;
                courier.readAhead(fd);
                std::vector<char> buffer(ask);
                for (int call = 0;; ++call) {
                    if (pauses && call % 7 == 0) usleep(200);
                    const ByteSource::Result r = courier.read(buffer.data(), ask);
                    ASSERT_FALSE(r.failed);
                    if (r.count == 0) break;
                    got.append(buffer.data(), r.count);
                }
                // The end is sticky.
                EXPECT_EQ(courier.read(buffer.data(), ask).count, 0U);
                courier.stopReading();
            }
            ::close(fd);
            EXPECT_EQ(firstDifference(got, text), "") << "reads of " << ask << (pauses ? " with pauses" : "");
        }
}

// The thread works on its own time: a test waits for what it must have done, and only a hang
// makes the wait run out.
void waitUntilRingIsFull(Courier& courier) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (courier.blocksReady() < Courier::kBlocks) {
        ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "the thread never read the ring full";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The caller does not wake the thread for each block it takes: the thread must find the free
// blocks by itself and read on. What it read ahead is what the file held then, so bytes changed
// in the file afterwards tell the blocks read ahead from reads made only when asked.
TEST(Courier, ReadsAheadAgainAfterBlocksAreTakenWithoutWakingIt) {
    TempDir dir;
    const std::size_t ring = Courier::kBlocks * Courier::kReadBlock;
    writeFile(dir.path() / "in", std::string(2 * ring, 'a'));
    const int fd = ::open((dir.path() / "in").c_str(), O_RDONLY);
    const int changer = ::open((dir.path() / "in").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_GE(changer, 0);
    std::string got;
    {
        Courier courier;
        courier.readAhead(fd);
        std::vector<char> buffer(Courier::kReadBlock);
        waitUntilRingIsFull(courier);
        while (got.size() < ring) {
            const ByteSource::Result r = courier.read(buffer.data(), buffer.size());
            ASSERT_GT(r.count, 0U);
            got.append(buffer.data(), r.count);
        }
        waitUntilRingIsFull(courier);  // again, with nobody having woken the thread
        const std::string later(ring, 'b');
        ASSERT_EQ(::pwrite(changer, later.data(), later.size(), static_cast<off_t>(ring)),
                  static_cast<ssize_t>(ring));
        for (;;) {
            const ByteSource::Result r = courier.read(buffer.data(), buffer.size());
            ASSERT_FALSE(r.failed);
            if (r.count == 0) break;
            got.append(buffer.data(), r.count);
        }
        courier.stopReading();
    }
    ::close(changer);
    ::close(fd);
    EXPECT_EQ(firstDifference(got, std::string(2 * ring, 'a')), "");
}

TEST(Courier, WritesPiecesInOrder) {
    TempDir dir;
    const int fd = ::open((dir.path() / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::string text = numbered(5'000'000);
    bool failed = false;
    {
        Courier courier;
        for (std::size_t at = 0; at < text.size(); at += 100'000)
            ASSERT_TRUE(courier.write(fd, text.data() + at, std::min<std::size_t>(100'000, text.size() - at),
                                      &failed));
        EXPECT_TRUE(courier.drain(&failed));
    }
    ::close(fd);
    EXPECT_FALSE(failed);
    EXPECT_EQ(firstDifference(readFile(dir.path() / "out"), text), "");
}

// A pipe that nobody reads refuses what does not fit at once; emptied, it would take the next
// piece. The failure must stay: the pieces after it are dropped, not written with a hole before
// them, and the next call and the drain both say so.
TEST(Courier, AWriteThatFailedIsNotForgottenWhenTheNextWouldSucceed) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
    const std::string big(1024 * 1024, 'b');
    bool failed = false;
    {
        Courier courier;
        ASSERT_TRUE(courier.write(ends[1], big.data(), big.size(), &failed));
        EXPECT_FALSE(courier.drain(&failed));
        // Empty the pipe: now a small piece would fit.
        std::vector<char> sink(big.size());
        ASSERT_EQ(::fcntl(ends[0], F_SETFL, O_NONBLOCK), 0);
        while (::read(ends[0], sink.data(), sink.size()) > 0) {
        }
        EXPECT_FALSE(courier.write(ends[1], "small", 5, &failed));
        EXPECT_FALSE(courier.drain(&failed));
    }
    EXPECT_TRUE(failed);
    char byte = 0;
    EXPECT_LE(::read(ends[0], &byte, 1), 0) << "nothing was written after the failure";
    ::close(ends[0]);
    ::close(ends[1]);
}

}  // namespace
}  // namespace strandel::testing
