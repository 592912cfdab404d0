#!/bin/sh
# SPDX-License-Identifier: MIT
# The generator's folders are layers, and an include may only reach down: bytes/ at the bottom,
# then language/ and io/ side by side, then scan/, then library/ and plan/ on top. Names every
# include that runs up or sideways.
#   layers.sh GENERATOR_SRC
set -eu
cd "$1"
rank() {
    case "$1" in
        bytes) echo 0 ;;
        language | io) echo 1 ;;
        scan) echo 2 ;;
        library | plan) echo 3 ;;
        *) echo "" ;;
    esac
}
found=0
for file in $(find . -type f \( -name '*.hpp' -o -name '*.cpp' \) | sort); do
    from=$(echo "$file" | cut -d/ -f2)
    from_rank=$(rank "$from")
    [ -n "$from_rank" ] || { echo "$file: in no layer"; found=1; continue; }
    for to in $(sed -n 's|^#[[:space:]]*include[[:space:]]*"\([a-z0-9_]*\)/.*|\1|p' "$file"); do
        [ "$to" != "$from" ] || continue
        to_rank=$(rank "$to")
        if [ -z "$to_rank" ] || [ "$to_rank" -ge "$from_rank" ]; then
            echo "$file includes $to/, which is not below $from/"
            found=1
        fi
    done
done
exit $found
