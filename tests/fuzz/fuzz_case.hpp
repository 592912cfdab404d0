// SPDX-License-Identifier: MIT
// fuzz_case.hpp - how the fuzz target reads one input: the record, the skeleton cut into one or two
// streams, the sizes of the reads and the failures to provoke. Both sides of the comparison run
// the same Case.
//
// Input layout (missing bytes read as 0):
//   0       flags: 1 interactive source, 2 the last read fails instead of ending,
//           4 some output files cannot be opened, 8 some cannot be written,
//           16 two runs, the skeleton split in two streams at `split`,
//           32 a long run of `fill` bytes goes into the skeleton,
//           64 and 128 (bits 6-7) pick the scanner's level among those this processor runs
//   1       salt that picks which file names fail to open or to be written
//   2-3     split (big-endian, modulo the skeleton's length + 1)
//   4-5     where a run of `fill` bytes goes in the skeleton (modulo length + 1)
//   6       its length in units of 128 bytes, so that inputs reach past the read
//           block (8192) and the input buffer (16384) and make it grow
//   7       fill byte
//   8-15    read sizes, taken in turn: 0 as many as asked, 1-191 that many bytes,
//           192-255 (code - 191) * 128 bytes
//   16-109  the MYTPLOPTS record, byte for byte (fields without a NUL, bytes after the NUL)
//   110-    the skeleton
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "naive_model.hpp"
#include "strandel.h"

namespace strandel::fuzz {

inline constexpr std::size_t kHeader = 16;

struct Case {
    bool interactive = false;
    bool lastReadFails = false;
    bool someUnopenable = false;
    bool someUnwritable = false;
    std::uint8_t salt = 0;
    std::uint8_t levelPick = 0;  // 0 the best level, then the next lower ones in turn
    std::vector<std::size_t> blocks;
    MYTPLOPTS record{};
    std::vector<std::string> streams;  // one per run
};

inline std::size_t blockSize(std::uint8_t code) {
    if (code < 192) return code;
    return std::size_t(code - 191) * 128;
}

inline Case decode(const std::uint8_t* data, std::size_t size) {
    std::uint8_t h[kHeader] = {};
    std::memcpy(h, data, std::min(size, kHeader));
    Case c;
    c.interactive = h[0] & 1;
    c.lastReadFails = h[0] & 2;
    c.someUnopenable = h[0] & 4;
    c.someUnwritable = h[0] & 8;
    c.salt = h[1];
    c.levelPick = h[0] >> 6;
    for (std::size_t i = 8; i < 16; ++i) c.blocks.push_back(blockSize(h[i]));
    const std::size_t recordEnd = kHeader + sizeof(MYTPLOPTS);
    if (size > kHeader) std::memcpy(&c.record, data + kHeader, std::min(size, recordEnd) - kHeader);
    std::string skeleton;
    if (size > recordEnd) skeleton.assign(reinterpret_cast<const char*>(data) + recordEnd, size - recordEnd);
    if (h[0] & 32) {
        const std::size_t at = std::size_t(h[4] << 8 | h[5]) % (skeleton.size() + 1);
        skeleton.insert(at, std::size_t(h[6]) * 128, static_cast<char>(h[7]));
    }
    if (h[0] & 16) {
        const std::size_t split = std::size_t(h[2] << 8 | h[3]) % (skeleton.size() + 1);
        c.streams = {skeleton.substr(0, split), skeleton.substr(split)};
    } else {
        c.streams = {std::move(skeleton)};
    }
    return c;
}

// About one name in three fails, which names depending on the salt.
inline bool picked(const std::string& name, std::uint8_t salt, std::uint32_t which) {
    std::uint32_t h = 2166136261U ^ salt ^ (which << 8);
    for (char ch : name) h = (h ^ static_cast<unsigned char>(ch)) * 16777619U;
    return h % 3 == 0;
}

inline bool refusesOpen(const Case& c, const std::string& name) {
    return c.someUnopenable && picked(name, c.salt, 1);
}
inline bool refusesWrite(const Case& c, const std::string& name) {
    return c.someUnwritable && picked(name, c.salt, 2);
}

// The naive model's side of the comparison (model_run.cpp).
testing::Observed runModel(const Case& c);

}  // namespace strandel::fuzz
