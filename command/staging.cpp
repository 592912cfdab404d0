// SPDX-License-Identifier: MIT
// staging.cpp - temporary files beside their targets, renamed over them at the end of the run.
//
// All files take their names at the end rather than each as it is done: a run that fails half way
// (a full disk, a name that cannot be created) then leaves every file of the folder as it was,
// and a template is never left with some files new and others old because of a failure. Only a
// run killed during the renames themselves can leave such a mix, and even then each file is
// whole, old or new. A symbolic link in the way is replaced by the file, never written through:
// writing through it would change a file outside the output folder.
#include "staging.hpp"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <utility>

#include <fcntl.h>

#include "io/file_names.hpp"

#if defined(_WIN32)
#  include <io.h>
#  include <process.h>
#  include <windows.h>
#else
#  include <unistd.h>
#endif

namespace command {

namespace {

class NoInput final : public strandel::ByteSource {
public:
    Result read(char*, std::size_t) override { return {0, false}; }
    Result readLine(char*, std::size_t) override { return {0, false}; }
    bool interactive() const override { return false; }
};

std::string joined(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    const char last = folder.back();
    return last == '/' || last == '\\' ? folder + name : folder + "/" + name;
}

std::string lastError() {
    return std::strerror(errno);
}

#if defined(_WIN32)

std::wstring wide(const std::string& utf8) {
    return strandel::widenUtf8(utf8);
}

// Windows names a file in at most 255 UTF-16 units.
bool nameFits(const std::string&, const std::string& name) {
    return wide(name).size() <= 255;
}

bool isFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

unsigned modeOf(const std::string&, unsigned fallback) {
    return fallback;
}

unsigned newFileMode() {
    return 0;
}

// Named as mkstemp names them on POSIX systems.
int createTemporary(const std::string& folder, std::string& path, unsigned) {
    static std::uint32_t state = (GetTickCount() ^ (GetCurrentProcessId() << 16U)) | 1U;
    constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int tries = 0; tries < 100; ++tries) {
        std::string name = ".strandel-";
        for (int i = 0; i < 6; ++i) {
            state ^= state << 13U;
            state ^= state >> 17U;
            state ^= state << 5U;
            name.push_back(kLetters[state % (sizeof kLetters - 1)]);
        }
        path = joined(folder, name);
        const int fd =
            _wopen(wide(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

int truncateTemporary(const std::string& path) {
    return _wopen(wide(path).c_str(), _O_WRONLY | _O_TRUNC | _O_BINARY);
}

bool removeFile(const std::string& path) {
    return _wunlink(wide(path).c_str()) == 0;
}

bool replaceWith(const std::string& temporary, const std::string& path) {
    if (MoveFileExW(wide(temporary).c_str(), wide(path).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
    return false;
}

std::uint64_t sizeOf(const std::string& path) {
    struct _stat64 st {};
    return _wstat64(wide(path).c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

void settleOnDisk(const std::string&) {}
void settleFolder(const std::string&) {}

class SignalGuard {
public:
    SignalGuard() {}  // nothing to hold back: Windows ends a process without asking it
};
void watchSignals(const std::vector<std::string>*) {}

#else

bool nameFits(const std::string& folder, const std::string& name) {
    const long most = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return name.size() <= static_cast<std::size_t>(most > 0 ? most : 255);
}

bool isFolder(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A file replaced keeps its permissions; anything else in the way (a link) does not lend them.
unsigned modeOf(const std::string& path, unsigned fallback) {
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777U;
    return fallback;
}

// What open(..., 0666) would give a new file.
unsigned newFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666U & ~static_cast<unsigned>(mask);
}

int createTemporary(const std::string& folder, std::string& path, unsigned mode) {
    std::string pattern = joined(folder, ".strandel-XXXXXX");
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return -1;
    path = pattern;
    fchmod(fd, static_cast<mode_t>(mode));
    return fd;
}

int truncateTemporary(const std::string& path) {
    return open(path.c_str(), O_WRONLY | O_TRUNC);
}

bool removeFile(const std::string& path) {
    return unlink(path.c_str()) == 0;
}

bool replaceWith(const std::string& temporary, const std::string& path) {
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

std::uint64_t sizeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

// The data reaches the disk before the name does, so that a crash of the system cannot leave an
// empty file in place of the old one.
void settleOnDisk(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

void settleFolder(const std::string& folder) {
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// Interrupted (Ctrl-C, a terminal closed, a kill that can be caught), the run removes its
// temporary files before it ends. The list changes only while these signals are held back, so
// the handler always finds it whole.
constexpr int kCaught[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
std::atomic<const std::vector<std::string>*> gTemporaries{nullptr};

extern "C" void removeTemporariesAndEnd(int signal) {
    if (const std::vector<std::string>* list = gTemporaries.load())
        for (const std::string& path : *list) unlink(path.c_str());
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

class SignalGuard {
public:
    SignalGuard() {
        sigset_t set;
        sigemptyset(&set);
        for (const int s : kCaught) sigaddset(&set, s);
        sigprocmask(SIG_BLOCK, &set, &old_);
    }
    ~SignalGuard() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
    SignalGuard(const SignalGuard&) = delete;
    SignalGuard& operator=(const SignalGuard&) = delete;

private:
    sigset_t old_;
};

void watchSignals(const std::vector<std::string>* temporaries) {
    const SignalGuard held;
    gTemporaries.store(temporaries);
    for (const int s : kCaught) {
        struct sigaction action {};
        action.sa_handler = temporaries ? removeTemporariesAndEnd : SIG_DFL;
        sigemptyset(&action.sa_mask);
        sigaction(s, &action, nullptr);
    }
}

#endif

// The temporary files' paths, as the signal handler reads them.
std::vector<std::string>& temporaryPaths() {
    static std::vector<std::string> paths;
    return paths;
}

}  // namespace

StagedEnvironment::StagedEnvironment(strandel::ProcessEnvironment& process, std::string folder)
    : process_(process), folder_(std::move(folder)), mode_(newFileMode()) {
    temporaryPaths().clear();
    watchSignals(&temporaryPaths());
}

StagedEnvironment::~StagedEnvironment() {
    discard();
    watchSignals(nullptr);
}

std::unique_ptr<strandel::ByteSink> StagedEnvironment::createFile(const std::string& codePageName) {
    auto [at, added] = index_.try_emplace(codePageName, staged_.size());
    if (!added) {
        // Opened again: the file starts afresh, as the library's would.
        const int fd = truncateTemporary(staged_[at->second].temporary);
        return fd < 0 ? nullptr : process_.fileSink(fd);
    }
    Staged file;
    file.name = strandel::diskName(codePageName);
    file.path = joined(folder_, file.name);
    // What would keep the file from taking its name at the end is found now, where the library
    // would have found it: a name too long for the folder, or a folder in the file's place.
    if (!nameFits(folder_, file.name) || isFolder(file.path)) {
        index_.erase(at);
        return nullptr;
    }
    int fd = -1;
    {
        const SignalGuard held;
        fd = createTemporary(folder_, file.temporary, modeOf(file.path, mode_));
        if (fd >= 0) temporaryPaths().push_back(file.temporary);
    }
    if (fd < 0) {
        index_.erase(at);
        return nullptr;
    }
    staged_.push_back(std::move(file));
    return process_.fileSink(fd);
}

strandel::ByteSink& StagedEnvironment::standardOutput() {
    return process_.standardOutput();
}

std::unique_ptr<strandel::ByteSource> StagedEnvironment::standardInput() {
    return std::make_unique<NoInput>();
}

void StagedEnvironment::message(std::string_view line) {
    failed_ = true;
    process_.message(line);
}

void StagedEnvironment::fatal(std::string_view message) {
    discard();
    strandel::ProcessEnvironment::exitWith(message);
}

std::vector<StagedEnvironment::Written> StagedEnvironment::commit() {
    std::vector<Written> written;
    if (failed_) return written;
    for (const Staged& file : staged_) settleOnDisk(file.temporary);
    std::vector<Staged> left;  // the temporaries of renames that failed
    for (Staged& file : staged_) {
        const std::uint64_t size = sizeOf(file.temporary);
        if (replaceWith(file.temporary, file.path)) {
            written.push_back({file.name, size});
            continue;
        }
        message("could not write " + file.name + ": " + lastError() + "\n");
        left.push_back(std::move(file));
    }
    settleFolder(folder_);
    {
        const SignalGuard held;
        staged_ = std::move(left);
        temporaryPaths().clear();
        for (const Staged& file : staged_) temporaryPaths().push_back(file.temporary);
    }
    discard();
    return written;
}

void StagedEnvironment::discard() {
    const SignalGuard held;
    for (const Staged& file : staged_) removeFile(file.temporary);
    staged_.clear();
    index_.clear();
    temporaryPaths().clear();
}

}  // namespace command
