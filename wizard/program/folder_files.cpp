// SPDX-License-Identifier: MIT
// folder_files.cpp - looks in the current folder for the files a run would replace; the names are
// the generator's own on-disk spelling of the record's code page.
#include "folder_files.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "io/file_names.hpp"
#include "language/rules.hpp"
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

bool couldBeNamed(std::string_view diskName, std::string_view diskShortName) {
    if (diskName.size() <= diskShortName.size() || !diskName.starts_with(diskShortName)) return false;
    const std::string_view suffix = diskName.substr(diskShortName.size());
    return std::all_of(suffix.begin(), suffix.end(),
                       [](char c) { return strandel::isNameChar(static_cast<unsigned char>(c)); });
}

std::vector<std::string> couldBeWritten(std::string_view shortName) {
    const std::string prefix = strandel::diskName(shortName);
    std::vector<std::string> found;
    std::error_code error;
    for (fs::directory_iterator it(".", error), end; !error && it != end; it.increment(error)) {
        std::error_code statusError;
        if (isFolder(it->symlink_status(statusError))) continue;
        std::string name = utf8Of(it->path().filename());
        if (couldBeNamed(name, prefix)) found.push_back(std::move(name));
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace plinthor
