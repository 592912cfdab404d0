// SPDX-License-Identifier: MIT
// main_win32.cpp - plinthor.exe: runs the wizard on native Win32 controls in the folder it was
// started for, and ends.
#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "runtime/win32/win32_runtime.hpp"
#include "standard_streams.hpp"
#include "start_folder.hpp"
#include "unicode.hpp"
#include "wizard_procedure.hpp"

namespace {

// The wide command line, so that a folder named in any script arrives whole (Explorer passes the
// folder it was used on), in UTF-8.
std::vector<std::string> commandLineArguments() {
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return arguments;
    for (int i = 1; i < count; ++i) {
        const std::wstring_view argument(wide[i]);
        std::string utf8;
        for (const char32_t c : ui::unicode::fromUtf16(std::u16string(argument.begin(), argument.end())))
            ui::unicode::appendUtf8(utf8, c);
        // A folder given as "C:\" reaches us as C:" (the backslash escapes the closing quote);
        // no Windows name holds a quote, so it was a backslash.
        if (utf8.size() > 1 && utf8.back() == '"') utf8.back() = '\\';
        arguments.push_back(std::move(utf8));
    }
    LocalFree(wide);
    return arguments;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    // The streams as the program was started with them, before anything opens a file.
    plinthor::classifyStandardStreams();
    ui::win32::Win32Runtime runtime(instance);
    if (const auto status = plinthor::enterStartFolder(runtime, commandLineArguments())) return *status;
    return plinthor::runWizard(runtime);
}
