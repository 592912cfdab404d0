/* SPDX-License-Identifier: MIT */
/* consumer.c - a program built against the installed library, as any other program would be:
 * only the public header and the library. */
#include <stdio.h>
#include <string.h>

#include <strandel.h>

int main(void) {
    MYTPLOPTS opts;
    /* Bytes after each NUL carry no meaning; fill them with a byte the skeleton never holds, so
     * that a library reading past a field's end would show it in the files. */
    memset(&opts, 0xAB, sizeof opts);
    strcpy(opts.NAME_LONG, "Ledger Report");
    strcpy(opts.NAME_SHORT, "ledgr");
    strcpy(opts.LANGUAGE, "Fortran");
    strcpy(opts.SOURCE_EXT, "f90");
    strcpy(opts.EXTERN_EXT, "inc");
    strcpy(opts.DOC_EXT, "md");
    return (int)vdgentemplate(opts);
}
