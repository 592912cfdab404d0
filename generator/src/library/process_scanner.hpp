// SPDX-License-Identifier: MIT
// process_scanner.hpp - the one scanner of the process, behind vdgentemplate. Not exported from
// the library; a test program that builds vdgentemplate in uses it to choose the scanner's level.
#pragma once

#include "scan/scanner.hpp"

namespace strandel {

// Created on first use, never destroyed. May throw std::bad_alloc.
Scanner& processScanner();

}  // namespace strandel
