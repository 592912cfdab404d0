// SPDX-License-Identifier: MIT
// process.hpp - runs a program in a directory of its own with chosen standard input, and gives
// back its exit status and what it wrote, for tests at the level of a whole process. On POSIX
// systems and on Windows.
#pragma once

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <fcntl.h>
#  include <sys/prctl.h>
#  include <sys/wait.h>
#  include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace strandel::testing {

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const fs::path& path, const std::string& data) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << data;
}

// Text as the platform's text-mode streams write it: standard output, standard error and files
// opened with "w" end their lines with CR LF on Windows.
inline std::string textMode(std::string text) {
#if defined(_WIN32)
    for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2)
        text.insert(at, 1, '\r');
#endif
    return text;
}

// A directory of a name no one else has.
inline fs::path makeUniqueDirectory() {
#if defined(_WIN32)
    static unsigned made = 0;
    const std::string stem = "strandel-test-" + std::to_string(GetCurrentProcessId()) + "-";
    fs::path path;
    do path = fs::temp_directory_path() / (stem + std::to_string(++made));
    while (!fs::create_directory(path));
    return path;
#else
    std::string pattern = (fs::temp_directory_path() / "strandel-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
#endif
}

// A fresh directory, removed with everything in it at the end of its scope.
class TempDir {
public:
    TempDir() : path_(makeUniqueDirectory()) {}
    ~TempDir() {
        std::error_code ec;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }

    // The regular files in the directory (not below it), by name.
    std::map<std::string, std::string> files() const {
        std::map<std::string, std::string> found;
        for (const auto& e : fs::directory_iterator(path_))
            if (e.is_regular_file()) found[e.path().filename().string()] = readFile(e.path());
        return found;
    }

private:
    fs::path path_;
};

struct ProcessResult {
    int status = -1;  // exit status, or -1 when the process did not exit normally
    std::string out;
    std::string err;
};

// Who the program runs as. Root reads and writes files whatever their permissions say, so a test
// of a file the program must not be able to read runs it without the capabilities that let root
// pass over them: still the owner of the test's files, and as bound by their permissions as any
// other user. (Switching to another user would need the build tree to be open to that user.)
enum class RunAs { Caller, Unprivileged };

#if defined(_WIN32)

// One argument as the C run-time's command-line parser reads it back.
inline std::string quoteArgument(const std::string& arg) {
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are literal unless a quote follows them.
        quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    quoted.append(2 * backslashes, '\\');
    return quoted + "\"";
}

// Runs argv in cwd; argv[0] is looked for beside the running program first. Standard input is
// stdinData, or no handle at all when there is none, as in a windowed program.
// The tests run no program as another user on Windows.
inline ProcessResult runProcess(const std::vector<std::string>& argv, const fs::path& cwd,
                                const std::optional<std::string>& stdinData, RunAs = RunAs::Caller) {
    TempDir io;
    const fs::path in = io.path() / "in", out = io.path() / "out", err = io.path() / "err";
    if (stdinData) writeFile(in, *stdinData);
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const auto open = [&](const fs::path& path, DWORD access, DWORD disposition) {
        return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    const HANDLE input = stdinData ? open(in, GENERIC_READ, OPEN_EXISTING) : nullptr;
    const HANDLE output = open(out, GENERIC_WRITE, CREATE_ALWAYS);
    const HANDLE error = open(err, GENERIC_WRITE, CREATE_ALWAYS);
    std::string command;
    for (const std::string& a : argv) command += (command.empty() ? "" : " ") + quoteArgument(a);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = error;
    PROCESS_INFORMATION process{};
    const std::string dir = cwd.string();
    const BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        dir.c_str(), &startup, &process);
    for (const HANDLE h : {input, output, error})
        if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
    if (!started) throw std::runtime_error("cannot start " + argv.at(0));
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return {static_cast<int>(status), readFile(out), readFile(err)};
}

#else

// In the child, before it runs the program: takes every capability out of the bounding set, the
// most that a program run from here may ever have, even as root. False when that fails.
inline bool dropPrivileges() {
    if (geteuid() != 0) return true;
    for (int capability = 0; prctl(PR_CAPBSET_READ, capability, 0, 0, 0) >= 0; ++capability)
        if (prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0) return false;
    return true;
}

// Runs argv in cwd. Standard input is stdinData, or closed when there is none.
inline ProcessResult runProcess(const std::vector<std::string>& argv, const fs::path& cwd,
                                const std::optional<std::string>& stdinData, RunAs as = RunAs::Caller) {
    TempDir io;
    const fs::path in = io.path() / "in", out = io.path() / "out", err = io.path() / "err";
    if (stdinData) writeFile(in, *stdinData);
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        if (chdir(cwd.c_str()) != 0) _exit(127);
        close(0);
        if (stdinData && open(in.c_str(), O_RDONLY) != 0) _exit(127);
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(127);
        if (as == RunAs::Unprivileged && !dropPrivileges()) _exit(126);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    return {WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1, readFile(out), readFile(err)};
}

#endif

}  // namespace strandel::testing
