/* SPDX-License-Identifier: MIT */
/* shell_verb.c - runs a folder's shell command as Explorer does when a user picks it from the
 * folder's menu, or tells what a shortcut starts, as the Start menu would run it.
 *   shell_verb.exe VERB CLASS FOLDER   ShellExecuteExW with VERB on FOLDER. CLASS names the class
 *                                      whose shell\VERB\command is run: a key under HKCU\ handed
 *                                      over as a key ("HKCU\Software\Classes\Directory\Background"
 *                                      for the menu of a folder's empty space), another name as a
 *                                      class name, "-" for the folder's own. Waits for the
 *                                      program and ends with its exit status.
 *   shell_verb.exe --open FILE         ShellExecuteExW with the default verb, as a click on FILE in
 *                                      the Start menu; waits for the program when the shell hands
 *                                      its process back (Wine's does not for a shortcut's target).
 *   shell_verb.exe --shortcut FILE.lnk prints the shortcut's target, arguments, working folder and
 *                                      icon, one a line, in UTF-8.
 * Arguments are read as UTF-16, so that a folder's name keeps every letter. */
/* windows.h first: the shell headers need its types. */
#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>
#include <stdio.h>

static void print_utf8(const wchar_t* label, const wchar_t* text) {
    char buffer[4 * MAX_PATH];
    if (!WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, sizeof buffer, NULL, NULL)) buffer[0] = '\0';
    printf("%ls=%s\n", label, buffer);
}

static int show_shortcut(const wchar_t* file) {
    IShellLinkW* link = NULL;
    IPersistFile* persist = NULL;
    wchar_t text[MAX_PATH];
    int icon = 0;
    int status = 1;
    if (FAILED(CoInitialize(NULL))) return 125;
    if (SUCCEEDED(CoCreateInstance(&CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER, &IID_IShellLinkW,
                                   (void**)&link)) &&
        SUCCEEDED(link->lpVtbl->QueryInterface(link, &IID_IPersistFile, (void**)&persist)) &&
        SUCCEEDED(persist->lpVtbl->Load(persist, file, STGM_READ))) {
        if (SUCCEEDED(link->lpVtbl->GetPath(link, text, MAX_PATH, NULL, SLGP_RAWPATH)))
            print_utf8(L"target", text);
        if (SUCCEEDED(link->lpVtbl->GetArguments(link, text, MAX_PATH))) print_utf8(L"arguments", text);
        if (SUCCEEDED(link->lpVtbl->GetWorkingDirectory(link, text, MAX_PATH)))
            print_utf8(L"directory", text);
        if (SUCCEEDED(link->lpVtbl->GetIconLocation(link, text, MAX_PATH, &icon))) print_utf8(L"icon", text);
        status = 0;
    } else {
        fprintf(stderr, "shell_verb: cannot read the shortcut %ls\n", file);
    }
    if (persist) persist->lpVtbl->Release(persist);
    if (link) link->lpVtbl->Release(link);
    CoUninitialize();
    return status;
}

static int run_verb(const wchar_t* verb, const wchar_t* class_name, const wchar_t* folder,
                    BOOL need_process) {
    SHELLEXECUTEINFOW execute;
    DWORD status = 0;
    ZeroMemory(&execute, sizeof execute);
    execute.cbSize = sizeof execute;
    /* The program's process to wait for; no error box of the shell's own, an error code instead. */
    execute.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    /* With no class, the file's own. */
    if (class_name && wcsncmp(class_name, L"HKCU\\", 5) == 0) {
        if (RegOpenKeyExW(HKEY_CURRENT_USER, class_name + 5, 0, KEY_READ, &execute.hkeyClass) !=
            ERROR_SUCCESS) {
            fprintf(stderr, "shell_verb: no key %ls\n", class_name);
            return 125;
        }
        execute.fMask |= SEE_MASK_CLASSKEY;
    } else if (class_name) {
        execute.fMask |= SEE_MASK_CLASSNAME;
        execute.lpClass = class_name;
    }
    execute.lpVerb = verb;
    execute.lpFile = folder;
    execute.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&execute)) {
        fprintf(stderr, "shell_verb: ShellExecuteExW failed with error %lu\n", GetLastError());
        return 126;
    }
    if (!execute.hProcess) {
        if (!need_process) return 0;
        fprintf(stderr, "shell_verb: the shell started no process\n");
        return 127;
    }
    WaitForSingleObject(execute.hProcess, INFINITE);
    GetExitCodeProcess(execute.hProcess, &status);
    CloseHandle(execute.hProcess);
    return (int)status;
}

int main(void) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv) return 125;
    if (argc == 3 && wcscmp(argv[1], L"--shortcut") == 0) return show_shortcut(argv[2]);
    if (argc == 3 && wcscmp(argv[1], L"--open") == 0) return run_verb(NULL, NULL, argv[2], FALSE);
    if (argc == 4) return run_verb(argv[1], wcscmp(argv[2], L"-") == 0 ? NULL : argv[2], argv[3], TRUE);
    fprintf(
        stderr,
        "usage: shell_verb VERB CLASS|- FOLDER, shell_verb --open FILE, shell_verb --shortcut FILE.lnk\n");
    return 125;
}
