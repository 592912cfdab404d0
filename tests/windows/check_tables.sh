#!/bin/sh
# SPDX-License-Identifier: MIT
# The Windows binaries' tables, as the loader reads them: strandel.dll exports _vdgentemplate@96
# and nothing else; plinthor.exe is a GUI program that imports exactly that name, by name, from
# strandel.dll; and neither needs a DLL but Windows' own, the compiler's run-time support being
# linked in.
#   check_tables.sh OBJDUMP strandel.dll plinthor.exe
set -eu
objdump=$1
dll=$2
exe=$3
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

# "DLL<TAB>member" for every import of a binary; a member imported by ordinal shows as <none>.
imports() {
    "$objdump" -p "$1" | awk -F '\t' '
        /^\tDLL Name: / { sub(/^\tDLL Name: /, ""); dll = $0; next }
        /^$/ { dll = "" }
        dll != "" && NF >= 3 && $2 ~ /^[0-9a-f]+$/ { n = split($3, f, " "); print dll "\t" f[n] }'
}

exports=$("$objdump" -p "$dll" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' | awk '/^\t\[/ { print $NF }')
[ "$exports" = "_vdgentemplate@96" ] || fail "strandel.dll exports: $(echo "$exports" | tr '\n' ' ')"
"$objdump" -p "$dll" | grep -q '^Name .*strandel\.dll$' || fail "the DLL does not call itself strandel.dll"

from_dll=$(imports "$exe" | awk -F '\t' 'tolower($1) == "strandel.dll" { print $2 }')
[ "$from_dll" = "_vdgentemplate@96" ] || fail "plinthor.exe imports from strandel.dll: $(echo "$from_dll" | tr '\n' ' ')"

"$objdump" -p "$exe" | grep -q '^Subsystem.*(Windows GUI)' || fail "plinthor.exe is not a GUI program"

# Windows' own DLLs; libgcc, libstdc++ or winpthread among the imports would need shipping.
system_dlls="kernel32.dll msvcrt.dll user32.dll gdi32.dll comctl32.dll ole32.dll oleaut32.dll shell32.dll"
for binary in "$dll" "$exe"; do
    for needed in $(imports "$binary" | cut -f 1 | sort -u | tr 'A-Z' 'a-z'); do
        case " $system_dlls " in
            *" $needed "*) ;;
            *) [ "$binary" = "$exe" ] && [ "$needed" = strandel.dll ] ||
                   fail "$(basename "$binary") needs $needed" ;;
        esac
    done
done

[ "$failed" -eq 0 ] || exit 1
echo "strandel.dll exports only _vdgentemplate@96; plinthor.exe imports it by name; Windows DLLs only"
