// SPDX-License-Identifier: MIT
// keep_modules.c - linked into the sanitized programs that load the toolkit's plugins. A library
// unloaded before LeakSanitizer's report at exit leaves its leaks without a name, and the
// suppressions, which match by library name, cannot match them: Mesa's EGL, which Qt's Wayland
// platform loads, unloads its driver when it is shut down. Here dlclose leaves every library
// loaded until the process ends, so each leak is reported under the name of its library.
int dlclose(void* handle);

int dlclose(void* handle) {
    (void)handle;
    return 0;
}
