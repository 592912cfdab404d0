/* SPDX-License-Identifier: MIT */
/* copy_limit.c - the user-space copy limit of the benchmark: reads a file and writes the same
 * blocks to standard output with read(2) and write(2), no transformation and no stdio. Unlike cat,
 * which can leave the copy to the kernel (copy_file_range), the bytes pass through this process as
 * they do through any expander, so this is as fast as a program that reads and writes can be.
 *
 *   strandel_copy_limit FILE > COPY
 *
 * The block is 64 KiB; the library reads and writes blocks of about that size as well. */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

enum { kBlock = 64 * 1024 };

static char block[kBlock];

/* All n bytes, however many write(2) calls it takes; 0 on success. */
static int write_all(const char* data, size_t n) {
    while (n > 0) {
        const ssize_t done = write(STDOUT_FILENO, data, n);
        if (done < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        data += done;
        n -= (size_t)done;
    }
    return 0;
}

int main(int argc, char** argv) {
    int in;
    if (argc != 2) {
        fprintf(stderr, "usage: strandel_copy_limit FILE > COPY\n");
        return 64;
    }
    in = open(argv[1], O_RDONLY);
    if (in < 0) {
        perror(argv[1]);
        return 66;
    }
    for (;;) {
        const ssize_t got = read(in, block, sizeof block);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            perror(argv[1]);
            return 74;
        }
        if (write_all(block, (size_t)got) != 0) {
            perror("strandel_copy_limit: write");
            return 74;
        }
    }
    return close(in) == 0 ? 0 : 74;
}
