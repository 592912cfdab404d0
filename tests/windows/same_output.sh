#!/bin/sh
# SPDX-License-Identifier: MIT
# The same skeletons and records through the Linux library and through strandel.dll under Wine:
# the output files must be byte-identical, and standard output, standard error, the calls' results
# and the exit status the same, each stream with its platform's line ending (LF, CR LF).
#   same_output.sh LINUX_CALLER WINDOWS_CALLER.exe WINE_RUN
set -eu
linux_caller=$1
windows_caller=$2
wine_run=$3
here=$(cd "$(dirname "$0")" && pwd)
example=$here/../../examples/skels/template.skl

[ -x "$linux_caller" ] || {
    echo "no Linux caller at $linux_caller: build the default preset first"
    exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One field of a record: the value (printf escapes allowed), a NUL if there is room, then 0xAB
# bytes up to the field's capacity, so that reading past a field would show.
field() {
    { printf "$1"; printf '\000'; while :; do printf '\253\253\253\253\253\253\253\253'; done; } 2>/dev/null |
        head -c "$2"
}
record() {
    field "$1" 64
    field "$2" 6
    field "$3" 9
    field "$4" 5
    field "$5" 5
    field "$6" 5
}

failures=0
cases=0

# compare NAME [LATER_SKELETON...]: runs both callers in fresh directories holding $work/skeleton
# (if any) as the skeleton and a directory named by $work/blocked (if any), with $work/stdin (if
# any) as standard input and $work/record as the record; the later skeletons (paths relative to
# the run directory, which both platforms read alike) go to further calls.
compare() {
    name=$1
    shift
    cases=$((cases + 1))
    for side in linux windows; do
        rm -rf "${work:?}/$side"
        mkdir -p "$work/$side/run/skels"
        [ ! -e "$work/skeleton" ] || cp "$work/skeleton" "$work/$side/run/skels/template.skl"
        [ ! -e "$work/blocked" ] || mkdir "$work/$side/run/$(cat "$work/blocked")"
    done
    input=/dev/null
    [ ! -e "$work/stdin" ] || input=$work/stdin
    set +e
    (cd "$work/linux/run" && "$linux_caller" --results ../results --record ../../record "$@" \
        <"$input" >../out 2>../err)
    echo $? >"$work/linux/status"
    (cd "$work/windows/run" && env ${windows_locale:+LOCPATH=$work/locale LC_ALL=$windows_locale} "$wine_run" "$windows_caller" \
        --results ../results --record ../../record "$@" <"$input" >../out 2>../err)
    echo $? >"$work/windows/status"
    set -e

    problem=""
    diff -r "$work/linux/run" "$work/windows/run" >"$work/diff" 2>&1 || problem="$problem files"
    cmp -s "$work/linux/status" "$work/windows/status" || problem="$problem exit-status"
    for stream in out err results; do
        [ -e "$work/linux/$stream" ] || : >"$work/linux/$stream"
        [ -e "$work/windows/$stream" ] || : >"$work/windows/$stream"
        perl -pe 's/\n/\r\n/g' "$work/linux/$stream" >"$work/linux/$stream.crlf"
        cmp -s "$work/linux/$stream.crlf" "$work/windows/$stream" || problem="$problem $stream"
    done
    if [ -z "$problem" ]; then
        echo "same:      $name ($(ls "$work/linux/run" | grep -vc '^skels$') files)"
    else
        failures=$((failures + 1))
        echo "DIFFERENT: $name:$problem"
        cat "$work/diff"
        for stream in status out err results; do
            echo "  linux $stream:   $(od -c "$work/linux/$stream" | head -5)"
            echo "  windows $stream: $(od -c "$work/windows/$stream" | head -5)"
        done
    fi
    rm -f "$work/skeleton" "$work/stdin" "$work/blocked"
}

cp "$example" "$work/skeleton"
record "Ledger Report" ledgr Fortran f90 inc md >"$work/record"
compare "example skeleton"

cp "$example" "$work/skeleton"
record "" "" "" "" "" "" >"$work/record"
compare "example skeleton, every field empty: files named by their suffix alone"

cp "$example" "$work/skeleton"
record "Sixty-four characters of template name, each carried to the file" labels Languages exten xtern docum \
    >"$work/record"
compare "example skeleton, every field full and without its NUL"

record "Caf\351 cr\350me \200 \377" ab "\344\366\374" c d e >"$work/record"
printf 'high bytes in the record: @TEMPLATE_NAME@ @SOURCE_LANGUAGE@\n+File:.txt\n@TEMPLATE_NAME@|@SOURCE_LANGUAGE@\n' \
    >"$work/skeleton"
compare "bytes of 0x80 and above in the fields"

# The short name's letters above ASCII: Linux names the files in UTF-8, the DLL through the wide
# call whatever the system's code page. Under a Russian locale, Wine's ANSI code page is 1251, in
# which these bytes are other letters: a name that went through it would show. The locale is made
# for this test alone (a machine need not have it), in UTF-8 so that Wine can name Unix files.
mkdir -p "$work/locale"
localedef -i ru_RU -f UTF-8 "$work/locale/ru_RU.UTF-8" >/dev/null 2>&1 || true
[ -d "$work/locale/ru_RU.UTF-8" ] || { echo "localedef could not make ru_RU.UTF-8"; exit 1; }
windows_locale=ru_RU.UTF-8
for short in "l\351dg\200" "\237\234\236" "\300\377\330" "ab\202\203\204"; do
    record "Ledger Report" "$short" Fortran f90 inc md >"$work/record"
    printf 'text\n+File:.tpl\n@TEMPLATE_NAME_SHORT@\n+File:.%0120d\nlost\n' 0 | tr 0 y >"$work/skeleton"
    compare "the short name $(printf "$short" | iconv -f WINDOWS-1252 -t UTF-8)"
done
windows_locale=""

record "Alpha Beta" ab Cobol cbl ext txt >"$work/record"
printf 'intro\r\n+File:.crlf\r\none\r\ntwo\rlone CR\r\r\n\r\nlast\r\n' >"$work/skeleton"
compare "CR LF reads as LF, a lone CR stays"

printf 'before\n+File:.z\nkept\032dropped, with @TEMPLATE_NAME@\n+File:.never\n' >"$work/skeleton"
compare "the data ends at the first Ctrl-Z"

printf '+File:.bin\nnul \000 and \351\377 @TEMPLATE_\000NAME@\n+File: \000a\3511b\n@@TEMPLATE_NAME@@\n' >"$work/skeleton"
compare "NUL and high bytes in text and on a directive line"

printf '+File:x%0300d\nlost\n+File:.after\nfound\n' 0 | tr 0 y >"$work/skeleton"
compare "a file name longer than 259 bytes is not opened, its text dropped"

printf '+File:.dir\nlost: a directory stands where the file would go\n+File:.ok\nwritten\n' >"$work/skeleton"
echo ab.dir >"$work/blocked"
compare "a file that cannot be opened"

printf '+File:.in\nread from standard input\r\nwith @SOURCE_LANGUAGE@\n' >"$work/stdin"
compare "no skeleton on the first call: standard input"

printf '+File:.a\nfirst\n+File:' >"$work/skeleton"
printf 'x\nsecond, still in the file named by the first call\n' >"$work/later"
compare "a second call carries on where the first ended" ../../later

# The first skeleton comes from standard input: one read from skels/ would stay open in the
# library, and Windows lets no one delete an open file, so "-" could not take it away there.
printf '+File:.a\nfirst\n' >"$work/stdin"
printf 'after the missing one\n+File:.b\nthird\n' >"$work/later"
compare "a later call without a skeleton returns 1 and changes nothing" - ../../later

printf '@TEMPLATE_NAME_SHORT@@TEMPLATE_NAME_SHORT@ @TEMPLATE_NAM@ @template_name@ +FILE:.x\n+File:a1b\n@SOURCE_EXTENSION@\n+File:@SOURCE_EXTENSION@\nend' >"$work/skeleton"
compare "broken placeholders, digits in a suffix, a placeholder on a directive line"

echo "$((cases - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
