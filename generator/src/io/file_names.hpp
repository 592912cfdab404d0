// SPDX-License-Identifier: MIT
// file_names.hpp - the name an output file has on disk. The scanner builds names from the record,
// in its single-byte code page (Windows-1252); the file is created under the Unicode name of those
// characters, so that every system shows the same name: UTF-8 bytes on Linux, UTF-16 on Windows
// whatever the system's own code page. Messages and reports name files in UTF-8 on both.
#pragma once

#include <string>
#include <string_view>

namespace strandel {

std::string diskName(std::string_view codePageName);

#if defined(_WIN32)
std::wstring wideName(std::string_view codePageName);
// A UTF-8 path, as a user gives it, for the wide-character calls.
std::wstring widenUtf8(std::string_view utf8);
#endif

}  // namespace strandel
