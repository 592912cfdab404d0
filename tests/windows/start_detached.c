/* SPDX-License-Identifier: MIT */
/* start_detached.c - starts a program as Explorer starts one that is double-clicked: no console,
 * no standard handles at all. Waits for it and ends with its exit status.
 *   start_detached.exe "PROGRAM.exe" */
#include <windows.h>

int main(int argc, char** argv) {
    STARTUPINFOA startup;
    PROCESS_INFORMATION process;
    DWORD status = 0;
    if (argc != 2) return 125;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES; /* and every one of them NULL */
    if (!CreateProcessA(NULL, argv[1], NULL, NULL, FALSE, DETACHED_PROCESS, NULL, NULL, &startup, &process))
        return 126;
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return (int)status;
}
