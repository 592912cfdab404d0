// SPDX-License-Identifier: MIT
// level_caller.cpp - the level caller's one addition to strandel_caller.c: setting the level of
// the process's scanner, by name, before the first call.
#include <string_view>

#include "library/process_scanner.hpp"
#include "scan/text_scan.hpp"

extern "C" int strandel_caller_set_level(const char* name) {
    for (const strandel::text_scan::Level level : strandel::text_scan::kLevels)
        if (strandel::text_scan::levelName(level) == std::string_view(name))
            return strandel::processScanner().setLevel(level) ? 1 : 0;
    return 0;
}
