// SPDX-License-Identifier: MIT
// standard_streams_win32.cpp - the streams on Windows. A program started from Explorer has no
// standard handles at all; a console is what GetConsoleMode accepts; the NUL device is the one
// character device the file system calls a null device. Under Wine a Unix terminal is a character
// device of another kind, and counts as a terminal.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

#include "standard_streams.hpp"
#include "unicode.hpp"

namespace plinthor {

namespace {

// ntdll's volume query: the one documented way to tell the NUL device from other character devices.
struct DeviceInformation {
    ULONG deviceType;
    ULONG characteristics;
};
struct IoStatus {
    union {
        LONG status;
        void* pointer;
    };
    ULONG_PTR information;
};
using QueryVolume = LONG(WINAPI*)(HANDLE, IoStatus*, void*, ULONG, int);
constexpr int kFileFsDeviceInformation = 4;
constexpr ULONG kFileDeviceNull = 0x15;

bool isNullDevice(HANDLE handle) {
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    const FARPROC found = ntdll ? GetProcAddress(ntdll, "NtQueryVolumeInformationFile") : nullptr;
    if (!found) return false;
    const auto query = reinterpret_cast<QueryVolume>(reinterpret_cast<void (*)()>(found));
    IoStatus status{};
    DeviceInformation info{};
    return query(handle, &status, &info, sizeof info, kFileFsDeviceInformation) >= 0 &&
           info.deviceType == kFileDeviceNull;
}

StreamKind kindOf(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return StreamKind::Missing;
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode)) return StreamKind::Terminal;
    const DWORD type = GetFileType(handle);
    if (type == FILE_TYPE_UNKNOWN) return StreamKind::Missing;  // a handle that leads nowhere
    if (type == FILE_TYPE_CHAR) return isNullDevice(handle) ? StreamKind::NullDevice : StreamKind::Terminal;
    return StreamKind::FileOrPipe;
}

}  // namespace

// A handle that is missing stays missing: the C runtime gives its stream no file number, and
// nothing the program opens later takes its place.
StreamKinds takeStandardStreams() {
    return {kindOf(STD_INPUT_HANDLE), kindOf(STD_ERROR_HANDLE)};
}

// The wide call: the ANSI one spells letters outside the system's code page as question marks.
std::string currentFolder() {
    const DWORD size = GetCurrentDirectoryW(0, nullptr);
    std::wstring path(size, L'\0');
    const DWORD n = size > 0 ? GetCurrentDirectoryW(size, path.data()) : 0;
    if (n == 0 || n >= size) return ".";
    path.resize(n);
    std::string utf8;
    for (const char32_t c : ui::unicode::fromUtf16(std::u16string(path.begin(), path.end())))
        ui::unicode::appendUtf8(utf8, c);
    return utf8;
}

// The wide call, so that a folder named in any script is found whatever the system's code page.
bool enterFolder(const std::string& folder, std::string& why) {
    std::u16string wide;
    for (const char32_t c : ui::unicode::fromUtf8Lossy(folder)) ui::unicode::appendUtf16(wide, c);
    if (SetCurrentDirectoryW(reinterpret_cast<const wchar_t*>(wide.c_str()))) return true;
    const DWORD error = GetLastError();
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    why.clear();
    if (n > 0) {
        for (const char32_t c : ui::unicode::fromUtf16(std::u16string(text, text + n)))
            ui::unicode::appendUtf8(why, c);
        LocalFree(text);
    }
    while (!why.empty() &&
           (why.back() == '\n' || why.back() == '\r' || why.back() == '.' || why.back() == ' '))
        why.pop_back();
    if (why.empty()) why = "error " + std::to_string(error);
    return false;
}

// A program started with no standard handles (from Explorer) gets a standard error stream without
// a file number, and the C runtime lets nothing, freopen included, give it one. The stream is the
// one the generator library writes to as well (both use msvcrt.dll), so it is given the number 2,
// on the null device, by hand.
int standardErrorFile() {
    if (_fileno(stderr) >= 0) return _fileno(stderr);
    const int null = _open("NUL", _O_WRONLY);
    if (null < 0) return -1;
    _dup2(null, 2);
    _close(null);
    stderr->_file = 2;
    return 2;
}

// The C runtime's own tmpfile() makes its files in the root of the drive, which ordinary users may
// not write to; the user's temporary folder takes them.
int openTemporaryFile() {
    char folder[MAX_PATH + 1];
    char name[MAX_PATH + 1];
    const DWORD n = GetTempPathA(sizeof folder, folder);
    if (n == 0 || n >= sizeof folder || GetTempFileNameA(folder, "plt", 0, name) == 0) return -1;
    const int fd = _open(name, _O_RDWR | _O_BINARY | _O_TEMPORARY);
    if (fd < 0) DeleteFileA(name);
    return fd;
}

}  // namespace plinthor
