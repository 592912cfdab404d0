#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the release twice (scripts/release: every file it puts in dist/) from the same sources and
# compares the two byte for byte. The second build differs from the first in everything a release
# must not depend on: its folder (another name, another length), umask, time zone, locale, host
# name, and a clock three days on (faketime). On a difference diffoscope says what it is; every
# binary inside the artifacts is also searched for either build's folder and host name.
#   tests/packaging/reproducible.sh [SOURCE_DIR]
# The sources are SOURCE_DIR's HEAD with its changes to tracked files (git stash create), each copy
# committed again with the same date, so that scripts/release finds a clean tree and takes the
# date from its commit. Both builds take about as long as scripts/package and
# scripts/package-windows together, each; the folders stay in $TMPDIR when the test fails.
set -eu
src=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
"$src/scripts/install-deps" reproducible

work=$(mktemp -d "${TMPDIR:-/tmp}/strandel-reproducible.XXXXXX")
snapshot=$(git -C "$src" -c user.name=reproducible -c user.email=reproducible@invalid stash create)
[ -n "$snapshot" ] || snapshot=HEAD
epoch=$(git -C "$src" log -1 --format=%ct HEAD)
echo "reproducible: $(git -C "$src" rev-parse --short HEAD)$([ "$snapshot" = HEAD ] || echo ' with its changes'), in $work"

# A locale other than C whose collation and formats differ (French: "a A b B", day names),
# compiled into the test's own folder rather than the system's.
localedef -i fr_FR -f UTF-8 "$work/locales/fr_FR.UTF-8" 2>/dev/null || true

# copy DIR: the snapshot unpacked into DIR as a fresh commit. tar -m gives each file the time it is
# unpacked, as a checkout does, not the commit's.
copy() {
    mkdir -p "$1"
    git -C "$src" archive "$snapshot" | tar -x -m -C "$1"
    (cd "$1" && git init -q && git add -A &&
        GIT_AUTHOR_DATE="@$epoch +0000" GIT_COMMITTER_DATE="@$epoch +0000" \
        git -c user.name=reproducible -c user.email=reproducible@invalid commit -q -m reproducible)
}

# build DIR HOST [COMMAND...]: scripts/release in DIR (through COMMAND, e.g. faketime), on host
# name HOST where this user may set one: in a UTS namespace of its own, which leaves the machine's
# name alone.
build() {
    dir=$1 host=$2
    shift 2
    if unshare --uts true 2>/dev/null; then
        unshare --uts sh -c 'hostname "$1" && shift && cd "$1" && shift && exec "$@" scripts/release' \
            sh "$host" "$dir" "$@"
    else
        echo "(this user cannot set a host name: both builds run on $(hostname))"
        cd "$dir" && "$@" scripts/release
    fi
}

a=$work/a
b=$work/second-build-elsewhere/src
copy "$a"
copy "$b"
echo "== first build: $a"
(umask 022 && export TZ=UTC LC_ALL=C.UTF-8 LANG=C.UTF-8 && build "$a" first-host.invalid) >"$work/a.log" 2>&1 || {
    cat "$work/a.log"
    echo "reproducible: the first build failed (log: $work/a.log)" >&2
    exit 1
}
echo "== second build: $b, umask 077, another time zone, locale and host, three days on"
(
    umask 077
    export TZ=XST-14 LOCPATH="$work/locales" LANG=fr_FR.UTF-8
    unset LC_ALL
    build "$b" another-host.invalid faketime -f +3d
) >"$work/b.log" 2>&1 || {
    cat "$work/b.log"
    echo "reproducible: the second build failed (log: $work/b.log)" >&2
    exit 1
}

failed=false
fail() {
    echo "FAIL: $*"
    failed=true
}
names() { (cd "$1" && LC_ALL=C ls); }
[ -n "$(names "$a/dist")" ] || fail "the first build put nothing in dist/"
[ "$(names "$a/dist")" = "$(names "$b/dist")" ] || fail "the builds made different files:
$(names "$a/dist" | sed 's/^/  first:  /')
$(names "$b/dist" | sed 's/^/  second: /')"
for f in $(names "$a/dist"); do
    [ -f "$b/dist/$f" ] || continue
    if cmp -s "$a/dist/$f" "$b/dist/$f"; then
        echo "same: $f"
    else
        fail "$f differs; diffoscope:"
        diffoscope --no-progress --text - "$a/dist/$f" "$b/dist/$f" | head -n 400 || true
    fi
done

# Each artifact's contents, unpacked, searched for the places and names of both builds: a path or
# host name that happens to be the same in both would pass the comparison.
for side in a b; do
    dist=$(eval echo "\$$side")/dist
    for f in "$dist"/*; do
        out=$work/contents/$side/$(basename "$f")
        mkdir -p "$out"
        case "$f" in
            *.deb) dpkg-deb -x "$f" "$out" ;;
            *.zip) (cd "$out" && cmake -E tar xf "$f") ;;
            *) cp "$f" "$out/" ;;
        esac
    done
done
for needle in "$a" "$work/second-build-elsewhere" first-host.invalid another-host.invalid; do
    found=$(grep -r -l -a -F -- "$needle" "$work/contents" || true)
    [ -z "$found" ] || fail "'$needle' is in:
$(echo "$found" | sed "s|^$work/contents/|  |")"
done

if $failed; then
    echo "reproducible: the two builds differ (folders and logs left in $work)"
    exit 1
fi
rm -rf "$work"
echo "reproducible: every artifact the same in both builds"
