# SPDX-License-Identifier: MIT
# Cross-compiles for 32-bit Windows on x86 with Debian's MinGW-w64 (g++-mingw-w64-i686).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(STRANDEL_MINGW i686-w64-mingw32)
# The POSIX thread model, whose standard library is complete (std::mutex and the rest).
set(CMAKE_C_COMPILER ${STRANDEL_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${STRANDEL_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${STRANDEL_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${STRANDEL_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The compiler's own run-time support (libgcc, libstdc++ and the winpthread library under it)
# goes into each binary, so that they need nothing but Windows' own DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Programs built here run on this machine under Wine, in the project's own prefix.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run)
