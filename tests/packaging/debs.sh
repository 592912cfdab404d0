#!/bin/sh
# SPDX-License-Identifier: MIT
# The Debian packages as a user meets them, on this machine: lintian finds no error in them;
# apt-get installs them; the installed plinthor, started under Xvfb in a folder with a skeleton
# and driven by keys, writes the template's files on Finish, and so it does when its desktop entry
# is launched on a folder (desktop.sh); a C program builds against the
# installed library through pkg-config and through find_package, and runs; the installed strandel
# command writes the same files as those builds, and has its manual page and bash completion; Vim,
# GtkSourceView 5 and KSyntaxHighlighting know a skeleton from the files it installs for them;
# removing the packages
# leaves none of their files or folders behind. Needs root (apt-get, dpkg).
#   debs.sh DIST_DIR SOURCE_DIR
set -eu
dist=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
packages="libstrandel1 libstrandel-dev plinthor strandel"
. "$source/tests/e2e/xvfb.sh"

work=$(mktemp -d)
trap 'stop_xvfb $?; rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

debs=""
for p in $packages; do
    deb=$(ls "$dist/${p}_"*.deb 2>/dev/null || true)
    [ "$(echo "$deb" | wc -w)" = 1 ] || fail "not one $p package in $dist: $deb"
    debs="$debs $deb"
done
version=$(dpkg-deb -f "$(echo $debs | cut -d' ' -f1)" Version)
upstream=${version%-*}

echo "== lintian"
# shellcheck disable=SC2086
lintian --fail-on error $debs || fail "lintian reports errors"

# A leftover of an earlier, interrupted run would hide what this one installs.
for p in $packages; do
    if dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null | grep -q .; then
        DEBIAN_FRONTEND=noninteractive apt-get purge -y -q "$p" >/dev/null
    fi
done

# Every path the packages hold, and which of those (folders, mostly) the system had before.
for deb in $debs; do
    dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|; s|/$||' | grep -v '^/\?$'
done | sort -u >"$work/paths"
while read -r path; do
    if [ -e "$path" ] || [ -L "$path" ]; then echo "$path"; fi
done <"$work/paths" >"$work/before"

echo "== apt-get install"
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $debs >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "apt-get install failed"; }
for p in $packages; do
    [ "$(dpkg-query -W -f='${Version}' "$p")" = "$version" ] || fail "$p $version is not installed"
done
# dpkg knows every file it unpacked.
for p in $packages; do dpkg -L "$p"; done | grep -v '^/\.$' | sort -u >"$work/listed"
comm -23 "$work/paths" "$work/listed" | grep . && fail "files of the packages that dpkg does not list"
dpkg-query -W -f='${Depends}\n' libstrandel-dev | grep -qF "libstrandel1 (= $version)" ||
    fail "libstrandel-dev does not depend on libstrandel1 (= $version)"
dpkg-query -W -f='${Depends}\n' plinthor | grep -qF "libstrandel1 (= $version)" ||
    fail "plinthor does not depend on libstrandel1 (= $version)"
# The command has the scanner built in: it needs the library neither in the package nor loaded.
! dpkg-query -W -f='${Depends}\n' strandel | grep -qF "libstrandel1" ||
    fail "strandel depends on libstrandel1, which it does not load"
! ldd /usr/bin/strandel | grep -q 'libstrandel' || fail "strandel loads libstrandel"
ldd /usr/bin/plinthor | grep -Eq 'libstrandel\.so\.1 => (/usr)?/lib/' || fail "plinthor does not load the installed library"

echo "== the installed library: pkg-config and find_package"
[ "$(pkg-config --variable=prefix strandel)" = /usr ] ||
    fail "pkg-config prefix: $(pkg-config --variable=prefix strandel)"
[ "$(pkg-config --modversion strandel)" = "$upstream" ] || fail "pkg-config version: $(pkg-config --modversion strandel)"
# shellcheck disable=SC2046
cc -o "$work/pc-consumer" "$source/tests/consumer/consumer.c" $(pkg-config --cflags --libs strandel)
cmake -S "$source/tests/consumer" -B "$work/cmake-build" >/dev/null
cmake --build "$work/cmake-build" >/dev/null
cat >"$work/version.c" <<'EOC'
#include <stdio.h>
#include <strandel.h>
int main(void) {
    printf("%d.%d.%d\n", STRANDEL_VERSION_MAJOR, STRANDEL_VERSION_MINOR, STRANDEL_VERSION_PATCH);
    return 0;
}
EOC
cc -o "$work/version" "$work/version.c"
[ "$("$work/version")" = "$upstream" ] || fail "strandel.h says version $("$work/version")"
for run in pc cmake; do
    mkdir -p "$work/$run/skels"
    cp "$source/examples/skels/template.skl" "$work/$run/skels/"
done
(cd "$work/pc" && ../pc-consumer >stdout) || fail "the pkg-config build failed to run"
(cd "$work/cmake" && ../cmake-build/consumer >stdout) || fail "the find_package build failed to run"
diff -r "$work/pc" "$work/cmake" || fail "the two builds wrote different files"
grep -q "Language:    Fortran" "$work/pc/ledgr.tpl" || fail "ledgr.tpl lacks the language"
echo "both builds ran and wrote $(cd "$work/pc" && ls ledgr.* | tr '\n' ' ')"

echo "== the installed strandel command"
[ "$(strandel --version)" = "strandel $upstream" ] || fail "strandel --version says $(strandel --version)"
mkdir -p "$work/command/skels"
cp "$source/examples/skels/template.skl" "$work/command/skels/"
(cd "$work" && strandel -C command --name "Ledger Report" --short ledgr --language Fortran --source-ext f90 \
    --extern-ext inc --doc-ext md >command.out 2>command.err) || fail "strandel failed: $(cat "$work/command.err")"
diff -r -x skels -x stdout "$work/pc" "$work/command" || fail "strandel wrote other files than the C program"
cmp -s "$work/pc/stdout" "$work/command.out" || fail "strandel's standard output is not the skeleton's text"
[ -s /usr/share/man/man1/strandel.1.gz ] || fail "no manual page for strandel"
bash -c '. /usr/share/bash-completion/completions/strandel; COMP_WORDS=(strandel --dry); COMP_CWORD=1; _strandel
         [ "${COMPREPLY[*]}" = --dry-run ]' || fail "the bash completion does not complete --dry"
echo "strandel wrote $(cd "$work/command" && ls ledgr.* | tr '\n' ' ')"

echo "== the editors' highlighting of skeletons, where each editor looks"
for file in vim/vimfiles/syntax/strandel.vim vim/vimfiles/ftdetect/strandel.vim \
    gtksourceview-5/language-specs/strandel.lang gtksourceview-4/language-specs/strandel.lang \
    org.kde.syntax-highlighting/syntax/strandel.xml mime/packages/strandel.xml \
    strandel/editors/vscode/package.json strandel/editors/vscode/syntaxes/strandel.tmLanguage.json; do
    dpkg -S "/usr/share/$file" 2>/dev/null | grep -q '^strandel:' || fail "the strandel package holds no /usr/share/$file"
done
printf 'Hello @TEMPLATE_NAME@\n+File: .txt\n' >"$work/sample.skl"
# Debian's Vim, with its own runtime path and nothing of ours named.
vim -Nu NONE -i NONE -n -es -c 'filetype on' -c 'syntax on' -c "edit $work/sample.skl" \
    -c "call writefile([&filetype, synIDattr(synID(1, 7, 1), 'name'), synIDattr(synID(2, 1, 1), 'name')], '$work/vim.out')" \
    -c 'qall!' </dev/null || fail "vim failed on a skeleton"
[ "$(tr '\n' ' ' <"$work/vim.out")" = "strandel strandelPlaceholder strandelDirective " ] ||
    fail "Vim shows the installed skeleton as: $(tr '\n' ' ' <"$work/vim.out")"
# The shared MIME database, brought up to date by its trigger, knows *.skl.
grep -q '^[0-9]*:text/x-strandel-skeleton:\*\.skl$' /usr/share/mime/globs2 ||
    fail "the MIME database has no text/x-strandel-skeleton for *.skl"
QT_QPA_PLATFORM=offscreen kate-syntax-highlighter "$work/sample.skl" 2>/dev/null | grep -q 'Definition (strandel skeleton)' ||
    fail "kate-syntax-highlighter does not know a .skl file"
/usr/bin/python3 -c '
import gi, sys
gi.require_version("GtkSource", "5")
from gi.repository import GtkSource
GtkSource.init()
language = GtkSource.LanguageManager.get_default().guess_language(sys.argv[1], None)
sys.exit(0 if language and language.get_id() == "strandel" else 1)' "$work/sample.skl" ||
    fail "GtkSourceView 5 does not know a .skl file"
echo "Vim, GtkSourceView 5 and kate-syntax-highlighter know the installed skeleton language"

echo "== the installed plinthor under Xvfb"
start_xvfb
mkdir -p "$work/wizard/skels"
cp "$source/examples/skels/template.skl" "$work/wizard/skels/"
(cd "$work/wizard" && exec plinthor >"$work/wizard.out" 2>"$work/wizard.err") &
pid=$!
wid=$(wait_window "Veridane - Template Generation Wizard")
[ -n "$wid" ] || fail "the installed plinthor showed no window"
xdotool windowfocus --sync "$wid"
sleep 0.3
finish_with_ledger_values "$wid"
wait_exit "$pid" 20
[ "$exit_status" = 0 ] || fail "plinthor ended with $exit_status: $(cat "$work/wizard.err")"
for f in ledgr.tpl ledgr.ext ledgr.txt; do
    [ -s "$work/wizard/$f" ] || fail "the installed plinthor wrote no $f"
done
grep -q "Ledger Report" "$work/wizard/ledgr.txt" || fail "ledgr.txt lacks the template name"
grep -q "Language:    Fortran" "$work/wizard/ledgr.tpl" || fail "ledgr.tpl lacks the language"
stop_xvfb
echo "plinthor wrote $(cd "$work/wizard" && ls ledgr.* | tr '\n' ' ')"

# The desktop entry, its actions and metadata, and the wizard started as a desktop starts it.
"$source/tests/packaging/desktop.sh" "$source" || fail "the installed desktop entry"

echo "== apt-get purge"
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive apt-get purge -y -q $packages >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "apt-get purge failed"; }
while read -r path; do
    if [ -e "$path" ] || [ -L "$path" ]; then echo "$path"; fi
done <"$work/paths" >"$work/after"
diff "$work/before" "$work/after" >"$work/left" || {
    cat "$work/left"
    fail "removing the packages left the paths above (> ) behind"
}
ldconfig -p | grep -q libstrandel && fail "the loader's cache still names libstrandel"
echo "removed: none of the packages' $(wc -l <"$work/paths") paths is left behind"
echo "the Debian packages $version: passed"
