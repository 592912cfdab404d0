#!/bin/sh
# SPDX-License-Identifier: MIT
# The Windows zip as a user meets it: its files, CR LF in its text, stripped binaries that carry
# the release's version resource, an import library and a .def that both link; then, unpacked into
# an empty folder that holds only a skeleton, strandel.exe run in a copy of it under Wine with a
# values file writes and reports the template's files; plinthor.exe started there, driven by keys
# to Finish, and the template's files found in that folder.
#   zip.sh dist/plinthor-VERSION-win32.zip SOURCE_DIR
set -eu
zip=$(realpath "$1")
source=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$source/scripts/wine-run
mingw=i686-w64-mingw32
version=$(basename "$zip" | sed -n 's/^plinthor-\(.*\)-win32\.zip$/\1/p')
[ -n "$version" ] || { echo "FAIL: not a plinthor-VERSION-win32.zip: $zip"; exit 1; }

work=$(mktemp -d)
app=""
session=false
cleanup() {
    [ -z "$app" ] || kill "$app" 2>/dev/null || true
    ! $session || "$wine_run" --session-end
    rm -rf "$work"
}
trap cleanup EXIT
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

# --- the files, unpacked into a folder that holds only the skeleton
run=$work/run
mkdir -p "$run/skels"
cp "$source/examples/skels/template.skl" "$run/skels/"
(cd "$run" && cmake -E tar xf "$zip")
expected="LICENSE.txt README.txt editors libstrandel.dll.a plinthor.exe skels strandel.def strandel.dll strandel.exe strandel.h"
found=$(cd "$run" && ls | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
[ "$found" = "$expected" ] || fail "the zip holds: $found"

editors="editors/gtksourceview/strandel.lang editors/kate/strandel.xml editors/vim/ftdetect/strandel.vim
editors/vim/syntax/strandel.vim editors/vscode/package.json editors/vscode/syntaxes/strandel.tmLanguage.json"
found=$(cd "$run" && find editors -type f | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
[ "$found" = "$(echo $editors)" ] || fail "the zip's editors folder holds: $found"
grep -q '@TEMPLATE_NAME@' "$run/editors/vim/syntax/strandel.vim" || fail "the Vim syntax file names no placeholder"

cr=$(printf '\r')
for text in LICENSE.txt README.txt strandel.def strandel.h $editors; do
    lines=$(wc -l <"$run/$text")
    crlf=$(grep -c "$cr\$" "$run/$text" || true)
    [ "$lines" -gt 0 ] && [ "$crlf" = "$lines" ] || fail "$text: $crlf of $lines lines end in CR LF"
done
grep -q "^#define STRANDEL_VERSION_MINOR $(echo "$version" | cut -d. -f2)" "$run/strandel.h" ||
    fail "strandel.h does not carry version $version"
grep -q "^Version $version\." "$run/README.txt" || fail "README.txt does not name version $version"

# --- the binaries: stripped, with the version resource Explorer shows
for binary in plinthor.exe strandel.exe strandel.dll; do
    info=$(python3 "$here/pe_info.py" "$run/$binary")
    value() { echo "$info" | sed -n "s/^$1=//p"; }
    [ "$(value symbols)" = 0 ] || fail "$binary keeps $(value symbols) symbols"
    ! "$mingw-objdump" -h "$run/$binary" | grep -q ' \.debug' || fail "$binary keeps debugging sections"
    case $binary in
        plinthor.exe) description="plinthor template wizard" type=app ;;
        strandel.exe) description="strandel template generator command" type=app ;;
        strandel.dll) description="strandel template generator library" type=dll ;;
    esac
    for check in "fixed_file_version=$version.0" "fixed_product_version=$version.0" "file_type=$type" \
        "string.ProductName=strandel template generator" "string.FileDescription=$description" \
        "string.FileVersion=$version" "string.ProductVersion=$version" "string.OriginalFilename=$binary" \
        "string.LegalCopyright=Copyright (c) 2026 The strandel and plinthor authors"; do
        echo "$info" | grep -qxF "$check" || fail "$binary: no $check in its version resource"
    done
    echo "$binary: stripped; $(value string.FileDescription) $(value string.FileVersion)"
done
"$source/tests/windows/check_tables.sh" "$mingw-objdump" "$run/strandel.dll" "$run/plinthor.exe" || failed=1

# --- a C program links against the DLL through the shipped import library, and through one made
# from strandel.def, as another toolchain would; either way it imports _vdgentemplate@96 by name.
"$mingw-dlltool" -d "$run/strandel.def" -l "$work/from-def.a"
for lib in "$run/libstrandel.dll.a" "$work/from-def.a"; do
    "$mingw-gcc" -std=c11 -I"$run" -o "$work/consumer.exe" "$source/tests/consumer/consumer.c" "$lib"
    "$mingw-objdump" -p "$work/consumer.exe" | grep -q '_vdgentemplate@96' ||
        fail "a program linked with $(basename "$lib") does not import _vdgentemplate@96"
done

# --- strandel.exe in a copy of that folder: the ledger values from a values file, the files the
# library writes for them; then plinthor.exe in the folder itself
"$wine_run" --session-start
session=true
command=$work/command
mkdir -p "$command/skels"
cp "$run/strandel.exe" "$run/strandel.dll" "$command/"
cp "$source/examples/skels/template.skl" "$command/skels/"
printf 'name=Ledger Report\r\nshort=ledgr\r\nlanguage=Fortran\r\nsource-ext=f90\r\nextern-ext=inc\r\ndoc-ext=md\r\n' \
    >"$work/ledger.values"
if (cd "$command" && "$wine_run" ./strandel.exe --values ../ledger.values >"$work/command.out" 2>"$work/command.err"); then
    for f in ledgr.tpl ledgr.ext ledgr.txt; do
        [ -s "$command/$f" ] || fail "strandel.exe wrote no $f"
        grep -q "^wrote $f (" "$work/command.err" || fail "strandel.exe did not report $f"
    done
    grep -q "Language:    Fortran" "$command/ledgr.tpl" || fail "strandel.exe's ledgr.tpl lacks the language"
else
    fail "strandel.exe failed: $(cat "$work/command.err")"
fi

# --- plinthor.exe started in that folder, driven to Finish
prefix=${STRANDEL_WINEPREFIX:-$source/build/wineprefix}
read -r DISPLAY _ <"$prefix.session"
export DISPLAY

. "$source/tests/windows/wine_waits.sh"

(cd "$run" && exec "$wine_run" ./plinthor.exe >"$work/out" 2>"$work/err") &
app=$!
wait_window
type_ledger_values_and_finish
for _ in $(seq 120); do running || break; sleep 1; done
running && { echo "FAIL: plinthor.exe did not end after Finish"; exit 1; }
set +e
wait "$app"
status=$?
set -e
app=""
[ "$status" -eq 0 ] || fail "plinthor.exe ended with status $status: $(cat "$work/err")"
for f in ledgr.tpl ledgr.ext ledgr.txt; do
    [ -s "$run/$f" ] || fail "no $f in the folder plinthor.exe was started in"
done
grep -q "Ledger Report" "$run/ledgr.txt" || fail "ledgr.txt lacks the template name"
grep -q "Language:    Fortran" "$run/ledgr.tpl" || fail "ledgr.tpl lacks the language"

[ "$failed" -eq 0 ] || exit 1
echo "the zip: files, CR LF, stripped binaries with version $version, both import libraries link;"
echo "strandel.exe wrote $(cd "$command" && ls ledgr.* | tr '\n' ' ')"
echo "plinthor.exe started beside the skeleton wrote $(cd "$run" && ls ledgr.* | tr '\n' ' ')"
