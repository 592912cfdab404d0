/* SPDX-License-Identifier: MIT */
/* strandel_caller.c - calls the real library the way a program does, for the process-level tests.
 *
 *   strandel_caller [--results FILE] NAME_LONG NAME_SHORT LANGUAGE SOURCE_EXT EXTERN_EXT DOC_EXT
 *                   [NEXT_SKELETON ...]
 *   strandel_caller [--results FILE] --record RECORD_FILE [NEXT_SKELETON ...]
 *
 * Calls vdgentemplate once with the six values, or with the 94 bytes of RECORD_FILE taken as they
 * are; then, for each NEXT_SKELETON, puts that file in place of skels/template.skl ("-" removes
 * it) and calls again. A value as long as its field is passed without a NUL, and the bytes after
 * a NUL are 0xAB, so reading past a field would show. Each call's result is written to FILE, one
 * line per call.
 *
 * Built with STRANDEL_CALLER_LEVELS, as the level caller that has the library's code built in, it
 * takes a first option --level NAME that sets the scanner's processor level before the first call
 * (exit status 66 when this processor cannot run it). */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "strandel.h"

#ifdef STRANDEL_CALLER_LEVELS
int strandel_caller_set_level(const char* name); /* level_caller.cpp: 0 when it cannot be set */
#endif

static void put(char* field, size_t capacity, const char* value) {
    size_t n = strlen(value);
    if (n > capacity) n = capacity;
    memcpy(field, value, n);
    if (n < capacity) field[n] = '\0';
}

static int replace_skeleton(const char* from) {
    static const char* const target = "skels/template.skl";
    FILE* in;
    FILE* out;
    char block[4096];
    size_t n;
    remove(target);
    if (strcmp(from, "-") == 0) return 0;
    in = fopen(from, "rb");
    out = fopen(target, "wb");
    if (!in || !out) {
        fprintf(stderr, "strandel_caller: cannot copy %s\n", from);
        return -1;
    }
    while ((n = fread(block, 1, sizeof block, in)) > 0) fwrite(block, 1, n, out);
    fclose(in);
    return fclose(out) == 0 ? 0 : -1;
}

static int read_record(const char* path, MYTPLOPTS* opts) {
    FILE* in = fopen(path, "rb");
    size_t n = in ? fread(opts, 1, sizeof *opts, in) : 0;
    if (in) fclose(in);
    if (n != sizeof *opts) {
        fprintf(stderr, "strandel_caller: %s does not hold a %u-byte record\n", path, (unsigned)sizeof *opts);
        return -1;
    }
    return 0;
}

int main(int argc, char** argv) {
    MYTPLOPTS opts;
    FILE* results = NULL;
    int first = 1;
    int i;
#ifdef STRANDEL_CALLER_LEVELS
    if (argc > first + 1 && strcmp(argv[first], "--level") == 0) {
        if (!strandel_caller_set_level(argv[first + 1])) {
            fprintf(stderr, "strandel_caller: level %s cannot run here\n", argv[first + 1]);
            return 66;
        }
        first += 2;
    }
#endif
    if (argc > first + 1 && strcmp(argv[first], "--results") == 0) {
        results = fopen(argv[first + 1], "w");
        first += 2;
    }
    memset(&opts, 0xAB, sizeof opts);
    if (argc > first + 1 && strcmp(argv[first], "--record") == 0) {
        if (read_record(argv[first + 1], &opts) != 0) return 64;
        first += 2;
    } else if (argc - first >= 6) {
        put(opts.NAME_LONG, sizeof opts.NAME_LONG, argv[first]);
        put(opts.NAME_SHORT, sizeof opts.NAME_SHORT, argv[first + 1]);
        put(opts.LANGUAGE, sizeof opts.LANGUAGE, argv[first + 2]);
        put(opts.SOURCE_EXT, sizeof opts.SOURCE_EXT, argv[first + 3]);
        put(opts.EXTERN_EXT, sizeof opts.EXTERN_EXT, argv[first + 4]);
        put(opts.DOC_EXT, sizeof opts.DOC_EXT, argv[first + 5]);
        first += 6;
    } else {
        fprintf(stderr,
                "usage: strandel_caller [--results FILE] (NAME_LONG NAME_SHORT LANGUAGE SOURCE_EXT "
                "EXTERN_EXT DOC_EXT | --record FILE) [NEXT_SKELETON ...]\n");
        return 64;
    }
    for (i = first - 1; i < argc; ++i) {
        int32_t result;
        if (i >= first && replace_skeleton(argv[i]) != 0) return 65;
        result = vdgentemplate(opts);
        if (results) {
            fprintf(results, "%d\n", (int)result);
            fflush(results);
        }
    }
    return 0;
}
