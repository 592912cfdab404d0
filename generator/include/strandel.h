/* SPDX-License-Identifier: MIT */
/* strandel.h - the template generator's only public interface: the options record and
 * vdgentemplate. Plain C so that any caller, C or C++, on Linux or 32-bit Windows, can use it. */
#ifndef STRANDEL_H
#define STRANDEL_H

#include <stddef.h>
#include <stdint.h>

/* The library's version; its major number is the shared library's SONAME series. */
#define STRANDEL_VERSION_MAJOR 1
#define STRANDEL_VERSION_MINOR 1
#define STRANDEL_VERSION_PATCH 0

/* Where vdgentemplate reads the skeleton, relative to the current directory. A caller may look
 * there first, to tell its user before the library falls back to standard input. */
#define STRANDEL_SKELETON_PATH ".//skels//template.skl"

/* STRANDEL_API marks the one exported function; STRANDEL_CALL is its calling convention.
 * On 32-bit Windows the function is stdcall, so its export carries the decorated name
 * _vdgentemplate@96 that callers bind by name. The DLL takes that name from strandel.def alone:
 * a dllexport here would add MinGW's own spelling, vdgentemplate@96, as a second export. */
#if defined(_WIN32)
#  if defined(STRANDEL_BUILDING)
#    define STRANDEL_API
#  else
#    define STRANDEL_API __declspec(dllimport)
#  endif
#  define STRANDEL_CALL __stdcall
#else
#  if defined(STRANDEL_BUILDING)
#    define STRANDEL_API __attribute__((visibility("default")))
#  else
#    define STRANDEL_API
#  endif
#  define STRANDEL_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The six values of a new template. Every field is single-byte text ended by a NUL within its
 * capacity; bytes after the NUL carry no meaning. The layout is fixed to the byte: 94 bytes, no
 * gaps, no header. */
typedef struct MYTPLOPTS {
    char NAME_LONG[64]; /* template name */
    char NAME_SHORT[6]; /* short name; first part of every output file name */
    char LANGUAGE[9];   /* source language name */
    char SOURCE_EXT[5]; /* source file extension */
    char EXTERN_EXT[5]; /* external source file extension */
    char DOC_EXT[5];    /* documentation file extension */
} MYTPLOPTS;

/* Expands the skeleton .//skels//template.skl of the current directory into the files it names,
 * filling placeholders from opts. What a host must know:
 *
 * - Return value: 0 once the skeleton has been read to its end, also when output files could not
 *   be opened or written (each is reported on standard error, "could not open NAME" or "could not
 *   write NAME", and the call goes on); 1 when a later call finds no skeleton.
 * - A fatal error (the skeleton cannot be read, memory runs out) is written to standard error and
 *   ends the host process with exit status 2; the call does not return.
 * - The first call that finds no skeleton reads the skeleton from standard input instead, to its
 *   end; a later one reads nothing and returns 1.
 * - Calls carry state: a second call goes on where the first left off (inside a file directive's
 *   line, say), and writes to the output file the first one last opened, which stays open between
 *   calls (flushed) until a directive opens the next one or the process ends.
 * - Not thread-safe: two calls at the same time, from two threads, are undefined behaviour; they
 *   are not detected or refused. Call from one thread at a time.
 * - On POSIX systems a call whose skeleton has a megabyte or more left after its first read, or
 *   that writes a megabyte or more to one output file, starts a second thread to read and write
 *   beside the scanning; the thread ends before the call returns. On Windows there is none. */
STRANDEL_API int32_t STRANDEL_CALL vdgentemplate(MYTPLOPTS opts);

#ifdef __cplusplus
}
#endif

/* The layout is what crosses between separately built programs; let every compiler that includes
 * this header prove it. */
#if defined(__cplusplus)
#  define STRANDEL_ASSERT_LAYOUT(cond, what) static_assert(cond, what)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#  define STRANDEL_ASSERT_LAYOUT(cond, what) _Static_assert(cond, what)
#else
#  define STRANDEL_JOIN2(a, b) a##b
#  define STRANDEL_JOIN(a, b) STRANDEL_JOIN2(a, b)
#  define STRANDEL_ASSERT_LAYOUT(cond, what) \
    typedef char STRANDEL_JOIN(strandel_layout_check_, __LINE__)[(cond) ? 1 : -1]
#endif

STRANDEL_ASSERT_LAYOUT(sizeof(MYTPLOPTS) == 94, "MYTPLOPTS is 94 bytes");
STRANDEL_ASSERT_LAYOUT(offsetof(MYTPLOPTS, NAME_LONG) == 0, "NAME_LONG at 0");
STRANDEL_ASSERT_LAYOUT(offsetof(MYTPLOPTS, NAME_SHORT) == 64, "NAME_SHORT at 64");
STRANDEL_ASSERT_LAYOUT(offsetof(MYTPLOPTS, LANGUAGE) == 70, "LANGUAGE at 70");
STRANDEL_ASSERT_LAYOUT(offsetof(MYTPLOPTS, SOURCE_EXT) == 79, "SOURCE_EXT at 79");
STRANDEL_ASSERT_LAYOUT(offsetof(MYTPLOPTS, EXTERN_EXT) == 84, "EXTERN_EXT at 84");
STRANDEL_ASSERT_LAYOUT(offsetof(MYTPLOPTS, DOC_EXT) == 89, "DOC_EXT at 89");

#endif /* STRANDEL_H */
