#!/bin/sh
# SPDX-License-Identifier: MIT
# strandel.exe under Wine against the Linux strandel, for the same arguments in folders that hold
# the same skeleton: the same files byte for byte, the same exit status, and the same standard
# output and standard error, each with its platform's line ending (LF, CR LF).
#   windows_same.sh LINUX_STRANDEL WINDOWS_STRANDEL.exe WINE_RUN SKELETON
set -eu
linux=$1
windows=$2
wine_run=$3
skeleton=$4
# Wine turns the command line's bytes into the wide one a Windows program reads through the
# locale's character set: the arguments here are UTF-8 (in a machine's bare C locale, Wine would
# take each byte above ASCII for a character of its own).
export LC_ALL=C.UTF-8

[ -x "$linux" ] || {
    echo "no Linux strandel at $linux: build the default preset first"
    exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
cases=0

# compare NAME [ARGUMENTS...]: both programs start in $start of a fresh folder whose run/ holds the
# skeleton (none when $work/no-skeleton exists), the files of $work/extra copied in first.
start=run
compare() {
    name=$1
    shift
    cases=$((cases + 1))
    for side in linux windows; do
        rm -rf "${work:?}/$side"
        mkdir -p "$work/$side/run"
        [ -e "$work/no-skeleton" ] || { mkdir "$work/$side/run/skels" && cp "$skeleton" "$work/$side/run/skels/template.skl"; }
        [ ! -d "$work/extra" ] || cp -R "$work/extra/." "$work/$side/"
    done
    set +e
    (cd "$work/linux/$start" && "$linux" "$@" </dev/null >"$work/linux/out" 2>"$work/linux/err")
    echo $? >"$work/linux/status"
    (cd "$work/windows/$start" && env ${windows_locale:+LOCPATH=$work/locale LC_ALL=$windows_locale} \
        "$wine_run" "$windows" "$@" </dev/null >"$work/windows/out" 2>"$work/windows/err")
    echo $? >"$work/windows/status"
    set -e
    problem=""
    diff -r "$work/linux/run" "$work/windows/run" >"$work/diff" 2>&1 || problem="$problem files"
    cmp -s "$work/linux/status" "$work/windows/status" || problem="$problem exit-status"
    for stream in out err; do
        perl -pe 's/\n/\r\n/g' "$work/linux/$stream" >"$work/linux/$stream.crlf"
        cmp -s "$work/linux/$stream.crlf" "$work/windows/$stream" || problem="$problem $stream"
    done
    if [ -z "$problem" ]; then
        echo "same:      $name (status $(cat "$work/linux/status"), $(find "$work/linux/run" -type f ! -path '*/skels/*' | wc -l) files)"
    else
        failures=$((failures + 1))
        echo "DIFFERENT: $name:$problem"
        cat "$work/diff"
        for stream in status out err; do
            echo "  linux $stream:   $(od -c "$work/linux/$stream" | head -5)"
            echo "  windows $stream: $(od -c "$work/windows/$stream" | head -5)"
        done
    fi
    rm -rf "$work/extra" "$work/no-skeleton"
}

compare "the ledger values" --name "Ledger Report" --short ledgr --language Fortran --source-ext f90 \
    --extern-ext inc --doc-ext md
compare "the dry run" --name "Ledger Report" --short ledgr --dry-run
compare "Windows-1252 letters above ASCII in the values" --name "Café crème € ÿ" --short ab --language "Über"
# Names in Unicode: the wide calls on Windows give the names the Linux command gives in UTF-8,
# whatever the system's code page. Under a Russian locale (made for this test alone, in UTF-8 so
# that Wine can name Unix files) Wine's ANSI code page is 1251: a name that went through it shows.
mkdir -p "$work/locale"
localedef -i ru_RU -f UTF-8 "$work/locale/ru_RU.UTF-8" >/dev/null 2>&1 || true
[ -d "$work/locale/ru_RU.UTF-8" ] || { echo "localedef could not make ru_RU.UTF-8"; exit 1; }
windows_locale=ru_RU.UTF-8
for short in "lédg€" "Ÿœž" "ÀÿØ" "ab‚ƒ„"; do
    compare "the short name $short" --name "Ledger Report" --short "$short"
done
windows_locale=""
compare "--skeleton and -o, a folder made" --short ledgr --skeleton skels/template.skl -o out/new
compare "a short name that climbs out" --short ../x
compare "every field empty"
compare "a value too long" --short labels
compare "a character outside Windows-1252" --name "Ω"
mkdir -p "$work/extra/run"
echo "kept" >"$work/extra/run/ledgr.ext"
compare "refused over an existing file" --short ledgr
mkdir -p "$work/extra/run"
echo "kept" >"$work/extra/run/ledgr.ext"
compare "--force over an existing file" --short ledgr --force
mkdir -p "$work/extra"
printf 'name=Ledger Report\r\nshort=ledgr\r\nlanguage=Fortran\r\n' >"$work/extra/ledger.values"
start=.
compare "-C and a values file, one value overridden" -C run --values ledger.values --language Cobol
start=run
touch "$work/no-skeleton"
compare "no skeleton" --short ledgr

echo "$((cases - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
