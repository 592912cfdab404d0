#!/bin/sh
# SPDX-License-Identifier: MIT
# The Windows installer as a user meets it, under Wine in a prefix of its own: installed quietly
# for the user; its files, the Start menu's shortcut (plinthor.exe --choose-folder), the two
# Explorer commands and the entry in Apps in the registry, each command plinthor.exe itself with
# the folder; each command run as Explorer runs it (ShellExecuteExW with the verb on a folder whose
# name has a space and letters above ASCII, through shell_verb.exe), the wizard driven to Finish
# and the template's files found in that folder and nowhere else; its uninstaller, after which the
# user's registry and files are as they were before the install; installed again, a newer build
# over it into another folder, then over itself, leaving one copy and one entry, and that build's
# uninstaller leaving nothing either.
#   installer.sh dist/plinthor-VERSION-win32-setup.exe SOURCE_DIR SHELL_VERB_EXE
set -eu
# xdotool types letters above ASCII only in a UTF-8 locale, which a fresh machine's bare C locale
# is not; the folder typed into the chooser has one.
if [ -z "${LC_ALL:-}${LC_CTYPE:-}${LANG:-}" ]; then
    LANG=C.UTF-8
    export LANG
fi
setup=$(realpath "$1")
source=$(cd "$2" && pwd)
shell_verb=$(realpath "$3")
wine_run=$source/scripts/wine-run
version=$(basename "$setup" | sed -n 's/^plinthor-\([0-9.]*\)-win32-setup\.exe$/\1/p')
[ -n "$version" ] || { echo "FAIL: not a plinthor-VERSION-win32-setup.exe: $setup"; exit 1; }

work=$(mktemp -d)
# The install changes the user's registry and profile: a prefix of its own, so that the other
# Windows tests never see it, and every run starts from a prefix without it.
prefix=$work/prefix
STRANDEL_WINEPREFIX=$prefix
export STRANDEL_WINEPREFIX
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
    printf 'FAIL: %s\n' "$*"
    failed=1
}
stop() {
    printf 'FAIL: %s\n' "$*"
    exit 1
}

"$wine_run" --session-start
session=true
read -r DISPLAY _ <"$prefix.session"
export DISPLAY
. "$source/tests/windows/wine_waits.sh"

wine_out() { "$wine_run" "$@" 2>/dev/null | tr -d '\r'; }
unix_path() { wine_out winepath -u "$1"; }
# A value from the registry: reg_value KEY NAME, with "" for the key's default value; empty when
# the key or value is missing.
reg_value() {
    if [ -z "$2" ]; then set -- "$1" /ve; else set -- "$1" /v "$2"; fi
    wine_out reg query "$@" | sed -n 's/^    [^ ]*    REG_[A-Z_]*    //p' | head -1
}
# The user's registry as text, and every file and folder in the prefix's drive outside Windows' own
# folder and the temporary one, where NSIS's uninstaller leaves the empty folder it ran from; and the
# files in that one.
snapshot() {
    "$wine_run" reg export HKCU "$work/export.reg" /y >/dev/null 2>&1 || stop "reg export failed"
    # Less what Wine keeps of the session's own display settings.
    iconv -f UTF-16 -t UTF-8 "$work/export.reg" | tr -d '\r' |
        awk '/^\[/ { skip = index($0, "[HKEY_CURRENT_USER\\Software\\Wine\\Temporary System Parameters") == 1 } !skip' \
            >"$work/$1.reg"
    (cd "$prefix/drive_c" && find . -path ./windows -prune -o -path "./users/*/Temp" -prune -o -print | LC_ALL=C sort) \
        >"$work/$1.files"
    temp_files >"$work/$1.temp"
}
temp_files() { find "$prefix/drive_c/users"/*/Temp -type f | LC_ALL=C sort; }
# Waits, bounded, until a command succeeds.
wait_for() {
    for _ in $(seq 120); do
        "$@" && return 0
        sleep 1
    done
    return 1
}

uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\plinthor'
folder_key='HKCU\Software\Classes\Directory\shell\plinthor'
background_key='HKCU\Software\Classes\Directory\Background\shell\plinthor'
local_app_data=$(wine_out cmd /c 'echo %LOCALAPPDATA%')
profile=$(wine_out cmd /c 'echo %USERPROFILE%')
start_menu=$(wine_out cmd /c 'echo %APPDATA%')'\Microsoft\Windows\Start Menu\Programs'
[ -n "$local_app_data" ] && [ -n "$profile" ] || stop "Wine named no user folders"
# The folder a newer build is installed into later, there before, as a user's own folder would be.
moved=$profile'\Other Programs\plinthor'
mkdir -p "$(unix_path "$profile")/Other Programs"
settle
snapshot before

# --- installed quietly, for the user: the files, the shortcut, the registry

"$wine_run" "$setup" /S >"$work/setup.out" 2>&1 || stop "the installer failed: $(cat "$work/setup.out")"
location=$local_app_data'\Programs\plinthor'
[ "$(reg_value "$uninstall_key" InstallLocation)" = "$location" ] ||
    stop "not installed into $location: InstallLocation is '$(reg_value "$uninstall_key" InstallLocation)'"
installed=$(unix_path "$location")
found=$(cd "$installed" && ls | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
[ "$found" = "LICENSE.txt README.txt plinthor.exe strandel.dll strandel.exe uninstall.exe" ] ||
    fail "the install folder holds: $found"

# Each value as the install must write it: the commands start plinthor.exe itself (a GUI program,
# so no console shows) with the folder, %1 for a folder, %V for a folder's background.
check_registry() {
    where=$1
    version=$2
    while IFS='|' read -r key name expected; do
        value=$(reg_value "$key" "$name")
        [ "$value" = "$expected" ] || fail "$key ${name:-(default)} is '$value', not '$expected'"
    done <<EOF
$folder_key||New template here
$folder_key|Icon|$where\\plinthor.exe,0
$folder_key\\command||"$where\\plinthor.exe" "%1"
$background_key||New template here
$background_key|Icon|$where\\plinthor.exe,0
$background_key\\command||"$where\\plinthor.exe" "%V"
$uninstall_key|DisplayName|plinthor template wizard
$uninstall_key|DisplayVersion|$version
$uninstall_key|DisplayIcon|$where\\plinthor.exe,0
$uninstall_key|InstallLocation|$where
$uninstall_key|UninstallString|"$where\\uninstall.exe"
$uninstall_key|QuietUninstallString|"$where\\uninstall.exe" /S
EOF
    # The shortcut, read as the Start menu reads it.
    wine_out "$shell_verb" --shortcut "$start_menu\\plinthor.lnk" >"$work/shortcut" ||
        fail "no Start-menu shortcut $start_menu\\plinthor.lnk"
    grep -qxF "target=$where\\plinthor.exe" "$work/shortcut" || fail "the shortcut starts: $(cat "$work/shortcut")"
    grep -qxF "arguments=--choose-folder" "$work/shortcut" || fail "the shortcut passes: $(cat "$work/shortcut")"
    # Wine's own "Add/Remove Programs" lists each entry once.
    entries=$(wine_out uninstaller --list | grep -c 'plinthor template wizard' || true)
    [ "$entries" = 1 ] || fail "Apps lists $entries entries of plinthor: $(wine_out uninstaller --list)"
}
check_registry "$location" "$version"
[ "$failed" -eq 0 ] || exit 1
printf 'installed into %s: %s; Start menu, Explorer commands and Apps entry in place\n' "$location" "$found"

# --- each command, run as Explorer runs it: ShellExecuteExW with the verb on a folder whose name
# has a space and letters above ASCII. Started from another folder that holds a skeleton too: a
# wizard that works anywhere but in the folder it was handed writes there.
# Two things Explorer does that Wine 8's shell does not: HKEY_CLASSES_ROOT there holds the
# machine's classes only, not the user's (HKCU\Software\Classes), so the verb is looked up in the
# user's class key handed over as such (SEE_MASK_CLASSKEY), as Explorer finds it in its merged
# view; and its shell expands %1 but not %V, so the background's command is run from a copy of its
# key beside it with %V written as %1, which Windows expands to the same folder.

# The program whose window $1 is must be plinthor.exe itself, with the arguments $2 (no command
# interpreter between, whose console would show); what it was goes to $started. Wine gives a
# process the arguments of its Windows command line.
started_directly() {
    started=$(tr '\0' ' ' <"/proc/$(xdotool getwindowpid "$1")/cmdline" | sed 's/ *$//')
    [ "$started" = "$2" ]
}

elsewhere=$work/elsewhere
mkdir -p "$elsewhere/skels"
cp "$source/examples/skels/template.skl" "$elsewhere/skels/"
run_command() {
    class=$1
    verb=$2
    name=$3
    folder=$profile\\$name
    unix_folder=$(unix_path "$profile")/$name
    mkdir -p "$unix_folder/skels"
    cp "$source/examples/skels/template.skl" "$unix_folder/skels/"
    (cd "$elsewhere" && exec "$wine_run" "$shell_verb" "$verb" "$class" "$folder" >"$work/out" 2>"$work/err") &
    app=$!
    wait_window
    started_directly "$win" "$location\\plinthor.exe $folder" || fail "$class: the command started $started"
    type_ledger_values_and_finish
    for _ in $(seq 120); do running || break; sleep 1; done
    running && stop "the wizard did not end after Finish"
    set +e
    wait "$app"
    status=$?
    set -e
    app=""
    [ "$status" -eq 0 ] || fail "$class: the command ended with status $status: $(cat "$work/err")"
    written=$(cd "$unix_folder" && ls | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
    [ "$written" = "ledgr.ext ledgr.tpl ledgr.txt skels" ] || fail "$class: the folder $folder holds: $written"
    grep -q "Language:    Fortran" "$unix_folder/ledgr.tpl" 2>/dev/null || fail "$class: ledgr.tpl lacks the language"
    stray=$(cd "$elsewhere" && ls | grep -v '^skels$' | tr '\n' ' ' || true)
    [ -z "$stray" ] || fail "$class: files written into the folder the command was started from: $stray"
    stray=$(cd "$installed" && ls | grep '^ledgr' | tr '\n' ' ' || true)
    [ -z "$stray" ] || fail "$class: files written into the program's folder: $stray"
    rm -rf "$unix_folder"
    printf '%s command on %s wrote: %s\n' "$class" "$folder" "$written"
}
run_command 'HKCU\Software\Classes\Directory' plinthor 'Modèles à écrire'
command=$(reg_value "$background_key\\command" "" | sed 's/%V/%1/g')
"$wine_run" reg add "$background_key-wine\\command" /ve /d "$command" /f >/dev/null 2>&1
[ "$(reg_value "$background_key-wine\\command" "")" = "$command" ] || stop "could not copy the background's command"
run_command 'HKCU\Software\Classes\Directory\Background' plinthor-wine 'Vorlagen für Ölmühle'
"$wine_run" reg delete "$background_key-wine" /f >/dev/null 2>&1
[ "$failed" -eq 0 ] || exit 1

# --- the Start menu's entry, opened by the shell: plinthor.exe --choose-folder, whose folder
# chooser takes the folder's path typed into it; the wizard then writes there. The shell hands back
# no process for a shortcut's target, so the wizard is followed through its windows.

name='Vorlagen vom Startmenü'
unix_folder=$(unix_path "$profile")/$name
mkdir -p "$unix_folder/skels"
cp "$source/examples/skels/template.skl" "$unix_folder/skels/"
"$wine_run" "$shell_verb" --open "$start_menu\\plinthor.lnk" >"$work/out" 2>"$work/err" ||
    stop "the shell could not open the Start menu's shortcut: $(cat "$work/err")"
chooser=""
for _ in $(seq 120); do
    chooser=$(xdotool search --name '^Choose the folder for the new template$' 2>/dev/null | head -1)
    [ -n "$chooser" ] && break
    sleep 1
done
[ -n "$chooser" ] || stop "no folder chooser from the Start menu's shortcut"
app=$(xdotool getwindowpid "$chooser")
started_directly "$chooser" "$location\\plinthor.exe --choose-folder" || fail "the shortcut started $started"
settle
xdotool windowfocus --sync "$chooser" 2>/dev/null || xdotool windowfocus "$chooser"
type_text "$profile\\$name"
keys Return
wait_window
type_ledger_values_and_finish
for _ in $(seq 120); do running || break; sleep 1; done
running && stop "the wizard from the Start menu did not end after Finish"
app=""
written=$(cd "$unix_folder" && ls | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
[ "$written" = "ledgr.ext ledgr.tpl ledgr.txt skels" ] || fail "from the Start menu, the folder $name holds: $written"
rm -rf "$unix_folder"
[ "$failed" -eq 0 ] || exit 1
printf 'the Start menu'"'"'s entry, the folder %s typed into its chooser, wrote: %s\n' "$name" "$written"

# --- uninstalled as Apps does it, quietly: nothing of ours is left. $1 names the build.

uninstall_and_compare() {
    quiet=$(reg_value "$uninstall_key" QuietUninstallString)
    where=$(reg_value "$uninstall_key" InstallLocation)
    uninstaller=$(printf '%s\n' "$quiet" | sed -n 's/^"\(.*\)" \/S$/\1/p')
    [ -n "$uninstaller" ] && [ -n "$where" ] || stop "no quiet uninstall command: '$quiet'"
    "$wine_run" "$uninstaller" /S >"$work/uninstall.out" 2>&1 || stop "the uninstaller failed: $(cat "$work/uninstall.out")"
    # It runs on from a copy of itself in the temporary folder, which it leaves for Windows to
    # delete at the next start: Wine's restart does that.
    gone() { [ -z "$(reg_value "$uninstall_key" DisplayName)" ] && [ ! -e "$(unix_path "$where")" ]; }
    wait_for gone || fail "the uninstaller of $1 did not remove its entry and folder"
    "$wine_run" wineboot -r >/dev/null 2>&1 || true
    temp_clean() { temp_files | cmp -s - "$work/before.temp"; }
    wait_for temp_clean || true
    settle
    snapshot after
    if ! diff -u "$work/before.reg" "$work/after.reg" >"$work/reg.diff"; then
        fail "after uninstalling $1, the user's registry differs from before the install:"
        grep '^[-+][^-+]' "$work/reg.diff" | head -40
    fi
    if ! diff -u "$work/before.files" "$work/after.files" >"$work/files.diff"; then
        fail "after uninstalling $1, the files differ from before the install:"
        grep '^[-+][^-+]' "$work/files.diff" | head -40
    fi
    if ! diff -u "$work/before.temp" "$work/after.temp" >"$work/temp.diff"; then
        fail "after uninstalling $1, files are left in the temporary folder:"
        grep '^[-+][^-+]' "$work/temp.diff" | head -40
    fi
    [ "$failed" -eq 0 ] || exit 1
    printf 'uninstalled %s: the user'"'"'s registry and files as before the install\n' "$1"
}
uninstall_and_compare "$version"

# --- installed again, then a newer build over it, into another folder, then over itself: one
# copy and one entry; and its uninstaller leaves nothing either

"$wine_run" "$setup" /S >"$work/setup.out" 2>&1 || stop "the installer failed again: $(cat "$work/setup.out")"
newer_version=$(echo "$version" | awk -F. '{ printf "%d.%d.%d", $1, $2, $3 + 1 }')
payload=$work/payload
mkdir -p "$payload"
(cd "$installed" && cp plinthor.exe strandel.dll strandel.exe README.txt LICENSE.txt "$payload/")
newer=$work/plinthor-$newer_version-win32-setup.exe
makensis -V2 -WX -DVERSION="$newer_version" -DFILES="$payload" -DICON="$source/wizard/resources/veridane.ico" \
    -DOUTFILE="$newer" "$source/packaging/windows/plinthor.nsi" || stop "could not build $newer"
for pass in "into $moved" "over itself"; do
    # NSIS takes /D= unquoted, as the last thing on its command line, which Wine would quote for
    # the space in it: the command line goes through the command interpreter as it stands.
    if [ "$pass" = "over itself" ]; then line=""; else line=" /D=$moved"; fi
    "$wine_run" cmd /c "start /wait $(wine_out winepath -w "$newer") /S$line" >"$work/setup.out" 2>&1 ||
        stop "the newer installer failed: $(cat "$work/setup.out")"
    settle
    [ ! -e "$installed" ] || fail "the newer build $pass left the older copy in $location: $(ls "$installed")"
    found=$(cd "$(unix_path "$moved")" && ls | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
    [ "$found" = "LICENSE.txt README.txt plinthor.exe strandel.dll strandel.exe uninstall.exe" ] ||
        fail "after the newer build $pass, $moved holds: $found"
    keys=$(wine_out reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall' | grep -ci 'plinthor' || true)
    [ "$keys" = 1 ] || fail "after the newer build $pass, $keys uninstall entries name plinthor"
    check_registry "$moved" "$newer_version"
    [ "$failed" -eq 0 ] || exit 1
    printf 'newer build %s %s: one copy in %s, one entry\n' "$newer_version" "$pass" "$moved"
done
uninstall_and_compare "$newer_version"
