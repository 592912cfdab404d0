#!/bin/sh
# SPDX-License-Identifier: MIT
# The guard that keeps strandel.h's version macros equal to the project's version: the shipped
# header passes with the project's version, and headers that disagree or lack a macro stop it.
#   header_version.sh SOURCE_DIR PROJECT_VERSION
set -eu
source=$(cd "$1" && pwd)
version=$2
check=$source/cmake/HeaderVersion.cmake
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

cmake -DHEADER="$source/generator/include/strandel.h" -DVERSION="$version" -P "$check" ||
    { echo "FAIL: the shipped strandel.h does not say $version"; failed=1; }

# name | the header's three macros | the version asked for | the macro the message must name
while IFS='|' read -r name macros asked blamed; do
    printf '%s\n' $macros | sed 's/^\([A-Z]*\)=\(.*\)/#define STRANDEL_VERSION_\1 \2/' >"$work/h"
    if cmake -DHEADER="$work/h" -DVERSION="$asked" -P "$check" >"$work/out" 2>&1; then
        echo "FAIL ($name): accepted"
        failed=1
    elif ! grep -q "STRANDEL_VERSION_$blamed" "$work/out"; then
        echo "FAIL ($name): the message does not name STRANDEL_VERSION_$blamed: $(cat "$work/out")"
        failed=1
    fi
done <<'EOF_CASES'
minor behind|MAJOR=1 MINOR=0 PATCH=0|1.1.0|MINOR
major ahead|MAJOR=2 MINOR=1 PATCH=0|1.1.0|MAJOR
patch differs|MAJOR=1 MINOR=1 PATCH=3|1.1.0|PATCH
patch missing|MAJOR=1 MINOR=1|1.1.0|PATCH
EOF_CASES
[ "$failed" -eq 0 ] || exit 1
echo "strandel.h says $version; headers that disagree are refused"
