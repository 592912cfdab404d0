// SPDX-License-Identifier: MIT
// main_win32.cpp - plinthor.exe: runs the wizard on native Win32 controls and ends.
#include <windows.h>

#include "runtime/win32/win32_runtime.hpp"
#include "standard_streams.hpp"
#include "wizard_procedure.hpp"

// The program reads no command line.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    // The streams as the program was started with them, before anything opens a file.
    plinthor::classifyStandardStreams();
    ui::win32::Win32Runtime runtime(instance);
    return plinthor::runWizard(runtime);
}
