#!/bin/sh
# SPDX-License-Identifier: MIT
# An outside project that pulls the library in with add_subdirectory: it configures with Qt and
# GoogleTest out of reach (finding either is an error), gets neither plinthor nor a test of ours,
# and its program links, runs and writes the template's files.
#   subproject.sh SOURCE_DIR
set -eu
source=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

cmake -S "$source/tests/packaging/subproject" -B "$work/build" -G Ninja -DSTRANDEL_SOURCE_DIR="$source" \
    -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    -DCMAKE_REQUIRE_FIND_PACKAGE_Qt6=ON -DCMAKE_REQUIRE_FIND_PACKAGE_GTest=ON >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log"; fail "the outside project does not configure without Qt and GoogleTest"; }
# CMAKE_REQUIRE_FIND_PACKAGE_* turns a find_package call into an error, so reaching here means
# none was made; the targets and tests of the build say the same.
# Every target the generated build has, by the comments Ninja's generator writes for each.
targets=$(sed -n 's/^# .* for [A-Z_]* target \([A-Za-z0-9_.-]*\)$/\1/p' "$work/build/build.ninja" | sort -u)
echo "$targets" | grep -qx consumer || fail "no consumer target"
echo "$targets" | grep -qx strandel || fail "no strandel target"
echo "$targets" | grep -Eq '^(plinthor|plinthor_.*|.*_test|gtest.*)$' &&
    fail "the outside project got targets of ours it did not ask for: $(echo "$targets" | grep -E 'plinthor|test' | tr '\n' ' ')"
[ -z "$(cd "$work/build" && ctest -N | sed -n 's/^ *Test *#.*: //p')" ] || fail "the outside project got our tests"

cmake --build "$work/build" >/dev/null
mkdir -p "$work/run/skels"
cp "$source/examples/skels/template.skl" "$work/run/skels/"
(cd "$work/run" && ../build/consumer >stdout) || fail "the consumer did not run"
grep -q "Ledger Report" "$work/run/ledgr.txt" || fail "ledgr.txt lacks the template name"
echo "add_subdirectory: the library alone (targets: $(echo "$targets" | tr '\n' ' ' | sed 's/ $//')); it links and runs"
