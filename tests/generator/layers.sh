#!/bin/sh
# SPDX-License-Identifier: MIT
# The generator's folders are layers, and an include may only reach down: bytes/ at the bottom,
# then language/ and io/ side by side, then scan/, then library/ and plan/ on top. Names every
# include that runs up or sideways.
#
# Given front ends' folders as well (the command, the wizard), it holds them to the generator's
# one interface: of the generator's folders they include io/ and plan/front_end.hpp only, never
# the language's own rooms (language/, scan/, bytes/) nor the rest of plan/ or library/, and
# plan/front_end.hpp itself includes nothing from those rooms, so that nothing reaches a front end
# through it.
#   layers.sh GENERATOR_SRC [FRONT_END_DIR...]
set -eu
start=$(pwd)
src=$(cd "$1" && pwd)
shift
rank() {
    case "$1" in
        bytes) echo 0 ;;
        language | io) echo 1 ;;
        scan) echo 2 ;;
        library | plan) echo 3 ;;
        *) echo "" ;;
    esac
}
# The generator's folders that an include names: "room/file".
includes() {
    sed -n 's|^#[[:space:]]*include[[:space:]]*"\([a-z0-9_]*/[^"]*\)".*|\1|p' "$1"
}
found=0
cd "$src"
for file in $(find . -type f \( -name '*.hpp' -o -name '*.cpp' \) | sort); do
    from=$(echo "$file" | cut -d/ -f2)
    from_rank=$(rank "$from")
    [ -n "$from_rank" ] || { echo "$file: in no layer"; found=1; continue; }
    for to in $(includes "$file" | cut -d/ -f1); do
        [ "$to" != "$from" ] || continue
        to_rank=$(rank "$to")
        if [ -z "$to_rank" ] || [ "$to_rank" -ge "$from_rank" ]; then
            echo "$file includes $to/, which is not below $from/"
            found=1
        fi
    done
done

interface=plan/front_end.hpp
for to in $(includes "$interface"); do
    case $to in
        io/*) ;;
        *) echo "$interface includes $to: a front end would get it through the interface"; found=1 ;;
    esac
done
for dir in "$@"; do
    dir=$(cd "$start" && cd "$dir" && pwd)
    for file in $(find "$dir" -type f \( -name '*.hpp' -o -name '*.cpp' -o -name '*.h' \) | sort); do
        for to in $(includes "$file"); do
            room=${to%%/*}
            # The front end's own folders (runtime/, program/) share no name with the generator's.
            [ -n "$(rank "$room")" ] || continue
            case $to in
                io/* | "$interface") ;;
                *) echo "$file includes $to: a front end reaches the skeleton language through $interface only"; found=1 ;;
            esac
        done
    done
done
exit $found
