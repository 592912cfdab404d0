// SPDX-License-Identifier: MIT
// folder_files.cpp - looks in the current folder for the files a run would replace; the names are
// the generator's own on-disk spelling of the record's code page.
#include "folder_files.hpp"

#if defined(_WIN32)
#  include <windows.h>
#endif

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <type_traits>

#include "io/file_names.hpp"
#include "plan/front_end.hpp"
#include "unicode.hpp"

namespace plinthor {

namespace {

namespace fs = std::filesystem;

fs::path pathOf(std::string_view codePageName) {
#if defined(_WIN32)
    return fs::path(strandel::wideName(codePageName));
#else
    return fs::path(strandel::diskName(codePageName));
#endif
}

std::string utf8Of(const fs::path& name) {
#if defined(_WIN32)
    const std::wstring wide = name.wstring();
    std::string utf8;
    for (const char32_t c : ui::unicode::fromUtf16(std::u16string(wide.begin(), wide.end())))
        ui::unicode::appendUtf8(utf8, c);
    return utf8;
#else
    return name.string();
#endif
}

bool isFolder(const fs::file_status& status) {
    return status.type() == fs::file_type::directory;
}

// Whether two on-disk names are one: on Windows whatever their case, as its file systems take them.
#if defined(_WIN32)
bool samePrefix(std::wstring_view a, std::wstring_view b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()),
                                TRUE) == CSTR_EQUAL;
}
#else
bool samePrefix(std::string_view a, std::string_view b) {
    return a == b;
}
#endif

// Whether a file directive could give the on-disk name `name`: the short name, then one or more of
// the characters a directive takes.
template <typename Char>
bool namedFrom(std::basic_string_view<Char> name, std::basic_string_view<Char> shortName) {
    if (name.size() <= shortName.size() || !samePrefix(name.substr(0, shortName.size()), shortName))
        return false;
    const auto suffix = name.substr(shortName.size());
    return std::all_of(suffix.begin(), suffix.end(), [](Char c) {
        const auto unit = static_cast<std::make_unsigned_t<Char>>(c);
        return unit < 0x80 && strandel::isSuffixByte(static_cast<unsigned char>(unit));
    });
}

}  // namespace

bool isInTheWay(std::string_view codePageName) {
    std::error_code error;
    // Not followed: a link that leads nowhere is still a name the generator would write through.
    const fs::file_status status = fs::symlink_status(pathOf(codePageName), error);
    return fs::exists(status) && !isFolder(status);
}

std::vector<std::string> inTheWay(const std::vector<std::string>& codePageNames) {
    std::vector<std::string> found;
    for (const std::string& name : codePageNames) {
        std::string disk = strandel::diskName(name);
        if (isInTheWay(name) && std::find(found.begin(), found.end(), disk) == found.end())
            found.push_back(std::move(disk));
    }
    return found;
}

std::vector<std::string> couldBeWritten(std::string_view shortName) {
#if defined(_WIN32)
    const std::wstring prefix = strandel::wideName(shortName);
#else
    const std::string prefix = strandel::diskName(shortName);
#endif
    std::vector<std::string> found;
    std::error_code error;
    for (fs::directory_iterator it(".", error), end; !error && it != end; it.increment(error)) {
        std::error_code statusError;
        if (isFolder(it->symlink_status(statusError))) continue;
        const fs::path name = it->path().filename();
#if defined(_WIN32)
        const bool named = namedFrom<wchar_t>(name.wstring(), prefix);
#else
        const bool named = namedFrom<char>(name.string(), prefix);
#endif
        if (named) found.push_back(utf8Of(name));
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace plinthor
