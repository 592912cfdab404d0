#!/bin/sh
# SPDX-License-Identifier: MIT
# The strandel command as a script meets it, one case per run:
#   command_test.sh CASE STRANDEL STRANDEL_CALLER SKELETON
# CASE is same-files, dry-run, refusal, bad-values, values-file, directory, no-skeleton,
# incomplete, full-disk, killed, names, paths, check, completion. The reference for the files is strandel_caller, which hands the same
# values to the library as the wizard does.
set -eu
case_name=$1
strandel=$2
caller=$3
skeleton=$4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

# fresh DIR: an empty folder with the skeleton in it.
fresh() {
    rm -rf "$1"
    mkdir -p "$1/skels"
    cp "$skeleton" "$1/skels/template.skl"
}

# reference DIR NAME SHORT LANGUAGE SOURCE EXTERN DOC: the library's files for these values (as
# Windows-1252 bytes), its standard output in DIR.out.
reference() {
    dir=$1
    shift
    fresh "$dir"
    (cd "$dir" && "$caller" "$@" >"$dir.out" 2>"$dir.err") || fail "the caller failed: $(cat "$dir.err")"
}

# strandel_in DIR ARGS...: runs the command in DIR; its streams in DIR.out and DIR.err, its exit
# status in $status. Standard input holds a skeleton, which must never be read.
strandel_in() {
    dir=$1
    shift
    printf 'read from standard input\n+File:.stdin\nread\n' >"$work/stdin"
    set +e
    (cd "$dir" && "$strandel" "$@" <"$work/stdin" >"$dir.out" 2>"$dir.err")
    status=$?
    set -e
}

# strandel_args DIR 'ARG;ARG;...' [ARG...]: as strandel_in, the first arguments given in one
# string, split at each ';'.
strandel_args() {
    dir=$1
    list=$2
    shift 2
    old_ifs=$IFS
    IFS=';'
    set -f
    # shellcheck disable=SC2086
    set -- $list "$@"
    IFS=$old_ifs
    set +f
    strandel_in "$dir" "$@"
}

# The files of a folder (the skeleton's folder left out), with sizes and contents.
listing() { (cd "$1" && find . -path ./skels -prune -o -type f -printf '%P %s\n' | LC_ALL=C sort); }
same_tree() { diff -r -x skels "$1" "$2" >"$work/diff" 2>&1 || fail "$3: $(head -20 "$work/diff")"; }

ledger="--name=Ledger Report;--short=ledgr;--language=Fortran;--source-ext=f90;--extern-ext=inc;--doc-ext=md"

case $case_name in
same-files)
    # Each row: the six values as Windows-1252 bytes for the caller, then as UTF-8 for the command.
    check() {
        label=$1
        shift
        reference "$work/ref" "$1" "$2" "$3" "$4" "$5" "$6"
        fresh "$work/cmd"
        strandel_in "$work/cmd" --name "$7" --short "$8" --language "$9" --source-ext "${10}" \
            --extern-ext "${11}" --doc-ext "${12}"
        [ "$status" = 0 ] || fail "$label: exit status $status: $(cat "$work/cmd.err")"
        same_tree "$work/ref" "$work/cmd" "$label: files differ from the library's"
        cmp -s "$work/ref.out" "$work/cmd.out" || fail "$label: standard output is not the skeleton's text alone"
        # The report names every file as it is on disk, and only on standard error.
        listing "$work/cmd" | sed 's/^\(.*\) \([0-9]*\)$/wrote \1 (\2 bytes)/' |
            LC_ALL=C sort >"$work/written"
        grep '^wrote ' "$work/cmd.err" | LC_ALL=C sort >"$work/reported" || true
        diff "$work/written" "$work/reported" >"$work/diff" || fail "$label: the report: $(cat "$work/diff")"
        echo "same: $label ($(listing "$work/cmd" | wc -l) files)"
    }
    check "the ledger values" "Ledger Report" ledgr Fortran f90 inc md \
        "Ledger Report" ledgr Fortran f90 inc md
    check "every field empty" "" "" "" "" "" "" "" "" "" "" "" ""
    full="Sixty-three characters of template name, each one carried whole"
    check "every field at its capacity" "$full" label Language exte xter docu \
        "$full" label Language exte xter docu
    check "blanks kept, lower case kept" "  lower case  " " a b " " lang " " x" "y " " " \
        "  lower case  " " a b " " lang " " x" "y " " "
    check "Windows-1252 letters above ASCII" "$(printf 'Caf\351 cr\350me \200')" "$(printf '\344\214\200')" \
        "$(printf '\377')" x y z "Café crème €" "äŒ€" "ÿ" x y z
    ;;

dry-run)
    fresh "$work/run"
    strandel_args "$work/run" "$ledger" --dry-run
    [ "$status" = 0 ] || fail "dry run: exit status $status: $(cat "$work/run.err")"
    [ -z "$(listing "$work/run")" ] || fail "the dry run wrote: $(listing "$work/run")"
    sed -n 's/^would write \(.*\) (\([0-9]*\) bytes)$/\1 \2/p' "$work/run.out" | LC_ALL=C sort >"$work/planned"
    [ "$(wc -l <"$work/run.out")" = "$(wc -l <"$work/planned")" ] ||
        fail "the dry run's standard output holds more than its list: $(cat "$work/run.out")"
    [ -s "$work/planned" ] || fail "the dry run listed nothing"
    strandel_args "$work/run" "$ledger"
    [ "$status" = 0 ] || fail "real run: exit status $status: $(cat "$work/run.err")"
    listing "$work/run" >"$work/written"
    diff "$work/planned" "$work/written" >"$work/diff" || fail "listed and written differ: $(cat "$work/diff")"
    # A skeleton that opens one file twice: the second open starts it afresh, and the list names
    # it once, with its last size.
    fresh "$work/twice"
    printf '+File:.a\nfirst, and longer than the second\n+File:.b\nb\n+File:.a\nsecond\n' >"$work/twice/skels/template.skl"
    strandel_in "$work/twice" --short=t --dry-run
    cp "$work/twice.out" "$work/planned-twice"
    strandel_in "$work/twice" --short=t
    sed -n 's/^would write \(.*\) (\([0-9]*\) bytes)$/\1 \2/p' "$work/planned-twice" | LC_ALL=C sort >"$work/planned"
    listing "$work/twice" >"$work/written-twice"
    diff "$work/planned" "$work/written-twice" >"$work/diff" || fail "a file opened twice: $(cat "$work/diff")"
    [ "$(wc -l <"$work/planned")" = 2 ] && grep -q second "$work/twice/t.a" && ! grep -q first "$work/twice/t.a" ||
        fail "a file opened twice: listed $(cat "$work/planned")"
    echo "dry run: listed $(wc -l <"$work/written") files, wrote none; the real run wrote the same"
    ;;

refusal)
    reference "$work/ref" "Ledger Report" ledgr Fortran f90 inc md
    fresh "$work/run"
    echo "kept as it was" >"$work/run/ledgr.ext"
    strandel_args "$work/run" "$ledger"
    [ "$status" = 1 ] || fail "over an existing file: exit status $status, not 1"
    grep -q 'ledgr\.ext' "$work/run.err" || fail "the refusal does not name ledgr.ext: $(cat "$work/run.err")"
    ! grep -q 'ledgr\.t' "$work/run.err" || fail "the refusal names files that do not exist: $(cat "$work/run.err")"
    [ "$(listing "$work/run")" = "ledgr.ext 15" ] || fail "the refused run wrote: $(listing "$work/run")"
    [ ! -s "$work/run.out" ] || fail "the refused run sent the skeleton's text: $(cat "$work/run.out")"
    # A link whose target is missing: writing it would create a file elsewhere.
    fresh "$work/link"
    ln -s "$work/elsewhere" "$work/link/ledgr.tpl"
    strandel_args "$work/link" "$ledger"
    [ "$status" = 1 ] && [ ! -e "$work/elsewhere" ] || fail "a dangling link was written through ($status)"
    # A file replaced keeps its permissions: an executable stays one, a private file private.
    chmod 0755 "$work/run/ledgr.ext"
    echo "kept as it was" >"$work/run/ledgr.tpl"
    chmod 0600 "$work/run/ledgr.tpl"
    strandel_args "$work/run" "$ledger" --force
    [ "$status" = 0 ] || fail "--force: exit status $status: $(cat "$work/run.err")"
    same_tree "$work/ref" "$work/run" "--force did not write the library's files"
    [ "$(stat -c %a "$work/run/ledgr.ext")" = 755 ] ||
        fail "--force: ledgr.ext was 0755, is $(stat -c %a "$work/run/ledgr.ext")"
    [ "$(stat -c %a "$work/run/ledgr.tpl")" = 600 ] ||
        fail "--force: ledgr.tpl was 0600, is $(stat -c %a "$work/run/ledgr.tpl")"
    echo "refused over ledgr.ext with status 1, wrote nothing; --force wrote all three, modes kept"
    ;;

bad-values)
    # Each row: what is wrong | the arguments (';' between them) | what stderr must say.
    cat >"$work/values.txt" <<'EOF'
name=Ledger Report
sort=typo
EOF
    printf 'name=Ledger\nshort=ab\001cd\n' >"$work/control.txt"
    printf 'name=Ledger\nlanguage=Fortran\n' >"$work/good.txt"
    printf 'name=Ledger\njust a line\n' >"$work/noequals.txt"
    printf 'name=caf\351\n' >"$work/latin1.txt"
    rows=0
    while IFS='|' read -r what args expected; do
        [ -n "$what" ] || continue
        rows=$((rows + 1))
        fresh "$work/run"
        strandel_args "$work/run" "$args"
        if [ "$status" != 2 ]; then
            fail "$what: exit status $status, not 2"
        elif ! grep -qF -- "$expected" "$work/run.err"; then
            fail "$what: standard error lacks '$expected': $(cat "$work/run.err")"
        fi
        [ -z "$(listing "$work/run")" ] || fail "$what: wrote $(listing "$work/run")"
        [ ! -s "$work/run.out" ] || fail "$what: wrote to standard output: $(cat "$work/run.out")"
    done <<EOF
name of 64 characters|--name=Sixty-four characters of template name, each one carried whole!!|--name: at most 63 characters, not 64
short name of 6|--short;labels|--short: at most 5 characters, not 6
language of 9|--language=Languages|--language: at most 8 characters, not 9
source extension of 5|--source-ext=exten|--source-ext: at most 4 characters, not 5
extern extension of 5|--extern-ext=exten|--extern-ext: at most 4 characters, not 5
doc extension of 5|--doc-ext=exten|--doc-ext: at most 4 characters, not 5
é counts as one character, five fit|--short=éééééé|--short: at most 5 characters, not 6
not in Windows-1252|--name=Zürich Ω|--name: only characters of the Windows-1252 code page, not U+03A9
unassigned in Windows-1252|--language=$(printf '\302\201')|--language: only characters of the Windows-1252 code page, not U+0081
a control character|--doc-ext=$(printf 'a\tb')|--doc-ext: no control characters, not U+0009
not UTF-8|--name=$(printf 'caf\351')|--name: not valid UTF-8 text
UTF-8 cut short|--name=$(printf 'cost \342\202')|--name: not valid UTF-8 text
an overlong slash|--short=$(printf '\300\257x')|--short: not valid UTF-8 text
a surrogate|--language=$(printf '\355\240\200')|--language: not valid UTF-8 text
the line's value over the file's, too long|--values=$work/good.txt;--language=Languages|--language: at most 8 characters, not 9
from the file, control character|--values=$work/control.txt|--short ($work/control.txt line 2): no control characters
from the file, not UTF-8|--values=$work/latin1.txt|--name ($work/latin1.txt line 1): not valid UTF-8 text
unknown key in the file|--values=$work/values.txt|$work/values.txt line 2: unknown key 'sort'
a line without =|--values=$work/noequals.txt|$work/noequals.txt line 2: not a key=value line
a values file that is missing|--values=$work/none.txt|cannot read the values file $work/none.txt
an unknown option|--nmae=x|unknown option '--nmae'
an unknown short option|-x|unknown option '-x'
an argument that is no option|ledgr|unexpected argument 'ledgr'
a value missing at the end|--short|--short needs a value
-C without its folder|-C|-C needs a value
a flag given a value|--force=yes|--force takes no value
a folder that does not exist|-C;$work/none|cannot work in $work/none
a short name that climbs out|--short=../x|--short: no '/', '\\' or ':'
a short name with a backslash|--short=a\\b|--short: no '/', '\\' or ':'
a short name with a drive's colon|--short=c:|--short: no '/', '\\' or ':'
--accept without --check|--accept=prefix|--accept works with --check only
an accepted name with its delimiters|--check;--accept=@prefix@|--accept: '@prefix@' is no name
an empty name in the list|--check;--accept=prefix,,libdir|--accept: '' is no name
EOF
    [ "$rows" -ge 20 ] || fail "only $rows rows ran"
    echo "$rows bad values and options: status 2, the option and the rule named, nothing written"
    ;;

values-file)
    reference "$work/ref" "Ledger Report" ledgr Cobol f90 inc md
    fresh "$work/run"
    # CR LF line ends, a comment, a blank line and a byte-order mark, as an editor may leave them.
    printf '\357\273\277# the ledger template\r\nname=Ledger Report\r\n\r\nshort=ledgr\r\nlanguage=Fortran\r\nsource-ext=f90\r\nextern-ext=inc\r\ndoc-ext=md\r\n' \
        >"$work/ledger.values"
    strandel_in "$work/run" --values "$work/ledger.values" --language Cobol
    [ "$status" = 0 ] || fail "exit status $status: $(cat "$work/run.err")"
    same_tree "$work/ref" "$work/run" "the file's values with --language Cobol"
    # Given first or last on the line, the option wins.
    fresh "$work/run2"
    strandel_in "$work/run2" --language=Cobol --values="$work/ledger.values"
    same_tree "$work/ref" "$work/run2" "--language before --values"
    # The value is everything after the first '=', more of them included.
    reference "$work/ref3" "A=B =C" ledgr Fortran f90 inc md
    fresh "$work/run3"
    printf 'name=A=B =C\nshort=ledgr\nlanguage=Fortran\nsource-ext=f90\nextern-ext=inc\ndoc-ext=md\n' \
        >"$work/equals.values"
    strandel_in "$work/run3" --values "$work/equals.values"
    [ "$status" = 0 ] || fail "name=A=B =C: exit status $status: $(cat "$work/run3.err")"
    same_tree "$work/ref3" "$work/run3" "name=A=B =C is not the name 'A=B =C'"
    echo "--values with --language overriding the file, and a value holding '=': the library's files"
    ;;

directory)
    reference "$work/ref" "Ledger Report" ledgr Fortran f90 inc md
    fresh "$work/target"
    mkdir -p "$work/elsewhere"
    printf 'name=Ledger Report\nshort=ledgr\nlanguage=Fortran\nsource-ext=f90\nextern-ext=inc\ndoc-ext=md\n' \
        >"$work/elsewhere/ledger.values"
    # The values file is named from where the command starts, the files go to -C's folder.
    strandel_in "$work/elsewhere" -C "$work/target" --values ledger.values
    [ "$status" = 0 ] || fail "-C: exit status $status: $(cat "$work/elsewhere.err")"
    same_tree "$work/ref" "$work/target" "-C DIR"
    [ "$(ls "$work/elsewhere")" = "ledger.values" ] || fail "-C wrote into the starting folder: $(ls "$work/elsewhere")"
    fresh "$work/target2"
    strandel_in "$work/elsewhere" "-C$work/target2" --values=ledger.values
    same_tree "$work/ref" "$work/target2" "-CDIR"
    echo "-C DIR: the files in DIR, the values file from the starting folder"
    ;;

no-skeleton)
    mkdir -p "$work/empty"
    strandel_args "$work/empty" "$ledger"
    [ "$status" = 2 ] || fail "exit status $status, not 2"
    [ "$(cat "$work/empty.err")" = "could not open .//skels//template.skl" ] ||
        fail "standard error: $(cat "$work/empty.err")"
    [ -z "$(ls "$work/empty")" ] || fail "wrote $(ls "$work/empty") (from standard input?)"
    strandel_args "$work/empty" "$ledger" --dry-run
    [ "$status" = 2 ] || fail "dry run: exit status $status, not 2"
    echo "no skeleton: the library's message, status 2, standard input left alone"
    ;;

incomplete)
    # A file that cannot be written fails the whole run: status 2, and nothing written, not even
    # the files that could have been; no temporary file is left.
    fresh "$work/long"
    printf '+File:.before\nkept back\n+File:x%0300d\nlost\n+File:.after\nfound\n' 0 | tr 0 y >"$work/long/skels/template.skl"
    strandel_in "$work/long" --short=ab
    [ "$status" = 2 ] || fail "a name too long to open: exit status $status, not 2"
    grep -q '^could not open abxyyyy' "$work/long.err" || fail "no message from the scanner: $(cat "$work/long.err")"
    grep -q 'nothing written' "$work/long.err" || fail "the run does not say it wrote nothing: $(cat "$work/long.err")"
    [ -z "$(listing "$work/long")" ] || fail "a failed run wrote: $(listing "$work/long")"
    [ "$(ls -A "$work/long")" = skels ] || fail "left behind: $(ls -A "$work/long")"
    # The dry run says so too.
    strandel_in "$work/long" --short=ab --dry-run
    grep -q '^could not open abxyyyy' "$work/long.err" || fail "the dry run hides the scanner's message: $(cat "$work/long.err")"
    grep -q '^would write ab.before (' "$work/long.out" || fail "the dry run's list: $(cat "$work/long.out")"
    fresh "$work/blocked"
    mkdir "$work/blocked/ab.dir"
    echo "old" >"$work/blocked/ab.ok"
    printf '+File:.ok\nwritten\n+File:.dir\nlost\n' >"$work/blocked/skels/template.skl"
    strandel_in "$work/blocked" --short=ab
    [ "$status" = 1 ] || fail "a folder in a file's place: exit status $status without --force, not 1"
    strandel_in "$work/blocked" --short=ab --force
    [ "$status" = 2 ] && grep -qxF 'could not open ab.dir' "$work/blocked.err" ||
        fail "a folder in a file's place, --force: status $status: $(cat "$work/blocked.err")"
    [ "$(cat "$work/blocked/ab.ok")" = old ] || fail "a failed run replaced ab.ok"
    [ "$(ls -A "$work/blocked" | LC_ALL=C sort | tr '\n' ' ')" = "ab.dir ab.ok skels " ] ||
        fail "left behind: $(ls -A "$work/blocked")"
    echo "a file that cannot be opened: status 2, nothing written or replaced, nothing left behind"
    ;;

full-disk)
    # The second file outgrows what the process may write (a file-size limit stands for a full
    # disk): every old file stays as it was, status 2, no temporary file left.
    fresh "$work/full"
    printf '+File:.a\nsmall\n+File:.b\n' >"$work/full/skels/template.skl"
    head -c 200000 /dev/zero | tr '\0' x >>"$work/full/skels/template.skl"
    printf '\n+File:.c\nsmall too\n' >>"$work/full/skels/template.skl"
    for f in a b c; do echo "old $f" >"$work/full/t.$f"; done
    set +e
    # Ignored, the limit's signal leaves the write to fail with EFBIG, as on a full disk.
    (cd "$work/full" && trap '' XFSZ && ulimit -f 64 && exec "$strandel" --short=t --force >"$work/full.out" 2>"$work/full.err")
    status=$?
    set -e
    [ "$status" = 2 ] || fail "a write that fails: exit status $status, not 2: $(cat "$work/full.err")"
    grep -qxF 'could not write t.b' "$work/full.err" || fail "t.b's failure not named: $(cat "$work/full.err")"
    for f in a b c; do
        [ "$(cat "$work/full/t.$f")" = "old $f" ] || fail "t.$f changed by a failed run: $(head -c 40 "$work/full/t.$f")"
    done
    [ "$(ls -A "$work/full" | LC_ALL=C sort | tr '\n' ' ')" = "skels t.a t.b t.c " ] ||
        fail "left behind: $(ls -A "$work/full")"
    echo "a write that fails on the second file: status 2, the three old files as they were, nothing left"
    ;;

killed)
    # Killed while a large file is written: each file is the old one or the whole new one, never a
    # mix. SIGKILL at several sizes of the file being written; SIGTERM removes the temporaries.
    fresh "$work/big"
    {
        printf '+File:.a\nfirst\n+File:.b\n'
        head -c 40000000 /dev/zero | tr '\0' '\n'
        printf '+File:.c\nlast\n'
    } >"$work/big/skels/template.skl"
    strandel_in "$work/big" --short=t
    [ "$status" = 0 ] || fail "the large run: status $status: $(cat "$work/big.err")"
    mkdir "$work/new" && cp "$work/big/t.a" "$work/big/t.b" "$work/big/t.c" "$work/new/"
    for point in 1000000 20000000 50000000 term; do
        for f in a b c; do echo "old $f" >"$work/big/t.$f"; done
        rm -f "$work/big"/.strandel-*
        (cd "$work/big" && exec "$strandel" --short=t --force >/dev/null 2>&1) &
        pid=$!
        signal=KILL
        size=$point
        [ "$point" != term ] || { signal=TERM; size=5000000; }
        # Waits until the file being written, under whatever name, has reached the size.
        tries=0
        while kill -0 "$pid" 2>/dev/null; do
            largest=$(find "$work/big" -maxdepth 1 -type f -printf '%s\n' 2>/dev/null | sort -n | tail -n 1)
            [ "${largest:-0}" -lt "$size" ] || break
            tries=$((tries + 1))
            [ $tries -lt 20000 ] || break
        done
        kill -$signal "$pid" 2>/dev/null || fail "at $point: the run ended before it could be killed"
        wait "$pid" 2>/dev/null || true
        for f in a b c; do
            if [ "$(cat "$work/big/t.$f")" = "old $f" ]; then
                :
            elif ! cmp -s "$work/new/t.$f" "$work/big/t.$f"; then
                fail "killed at $point: t.$f is neither old nor new ($(wc -c <"$work/big/t.$f") bytes)"
            fi
        done
        # A megabyte into an 80 MB file the run is far from its renames: every file must be old,
        # or the kill came too late to show anything.
        if [ "$point" = 1000000 ] && [ "$(cat "$work/big/t.b")" != "old b" ]; then
            fail "killed at 1 MB, t.b is already new: the kill came after the run"
        fi
        if [ "$point" = term ] && ls -A "$work/big" | grep -q '^\.strandel-'; then
            fail "SIGTERM left temporaries: $(ls -A "$work/big")"
        fi
    done
    echo "killed at 1, 20 and 50 MB of a large file and terminated at 5 MB: each file old or new"
    ;;

names)
    # Short names with letters above ASCII: the files are named in UTF-8, the list and the report
    # name the files that exist, and the library writes the same names. Each row: the short name
    # in UTF-8 | its Windows-1252 bytes, for the library's caller.
    rows=0
    while IFS='|' read -r short bytes; do
        [ -n "$short" ] || continue
        rows=$((rows + 1))
        raw=$(printf "$bytes")
        reference "$work/ref" "Ledger Report" "$raw" Fortran f90 inc md
        fresh "$work/cmd"
        strandel_in "$work/cmd" --name "Ledger Report" --short "$short" --language Fortran --source-ext f90 \
            --extern-ext inc --doc-ext md
        [ "$status" = 0 ] || fail "$short: status $status: $(cat "$work/cmd.err")"
        same_tree "$work/ref" "$work/cmd" "$short: not the library's files and names"
        [ -f "$work/cmd/$short.tpl" ] || fail "$short: no file $short.tpl: $(ls "$work/cmd")"
        listing "$work/cmd" | sed 's/^\(.*\) \([0-9]*\)$/wrote \1 (\2 bytes)/' >"$work/written"
        grep '^wrote ' "$work/cmd.err" | LC_ALL=C sort >"$work/reported" || true
        diff "$work/written" "$work/reported" >"$work/diff" || fail "$short: the report: $(cat "$work/diff")"
        rm -f "$work/cmd/$short".*
        strandel_in "$work/cmd" --short "$short" --dry-run
        grep -qF "would write $short.tpl (" "$work/cmd.out" || fail "$short: the dry run: $(cat "$work/cmd.out")"
        echo "named in UTF-8: $(ls "$work/ref" | tr '\n' ' ')"
    done <<'ROWS'
lédg€|l\351dg\200
Ÿœž|\237\234\236
ÀÿØ|\300\377\330
ab‚ƒ„|ab\202\203\204
ROWS
    [ "$rows" = 4 ] || fail "only $rows rows ran"
    ;;

paths)
    # --skeleton and -o: a skeleton from anywhere, files to anywhere; relative paths from where the
    # command starts, also with -C; the dry run and the refusal work the same with them.
    reference "$work/ref" "Ledger Report" ledgr Fortran f90 inc md
    mkdir -p "$work/start/keep" "$work/cwd"
    cp "$skeleton" "$work/start/keep/ledger.skl"
    strandel_args "$work/start" "$ledger;--skeleton;keep/ledger.skl;-o;out/new"
    [ "$status" = 0 ] || fail "--skeleton -o: status $status: $(cat "$work/start.err")"
    same_tree "$work/ref" "$work/start/out/new" "--skeleton FILE -o DIR"
    grep -qxF 'wrote out/new/ledgr.tpl (414 bytes)' "$work/start.err" || fail "the report: $(cat "$work/start.err")"
    cmp -s "$work/ref.out" "$work/start.out" || fail "--skeleton: standard output is not the skeleton's text"
    # With -C too, relative paths stay those of the start.
    strandel_args "$work/start" "$ledger;-C;$work/cwd;--skeleton=keep/ledger.skl;-oout/c"
    [ "$status" = 0 ] || fail "-C --skeleton -o: status $status: $(cat "$work/start.err")"
    same_tree "$work/ref" "$work/start/out/c" "-C with --skeleton and -o"
    [ -z "$(ls "$work/cwd")" ] || fail "-C's folder got files: $(ls "$work/cwd")"
    # The dry run writes nothing, not even the folder; the refusal sees the files in -o's folder.
    strandel_args "$work/start" "$ledger;--skeleton;keep/ledger.skl;-o;out/dry;--dry-run"
    grep -qxF 'would write out/dry/ledgr.tpl (414 bytes)' "$work/start.out" || fail "dry run: $(cat "$work/start.out")"
    [ ! -e "$work/start/out/dry" ] || fail "the dry run made its folder"
    strandel_args "$work/start" "$ledger;--skeleton;keep/ledger.skl;-o;out/new"
    [ "$status" = 1 ] && grep -qF 'out/new/ledgr.tpl exists already' "$work/start.err" ||
        fail "refusal in -o's folder: status $status: $(cat "$work/start.err")"
    # The skeleton on standard input.
    mkdir -p "$work/piped"
    set +e
    (cd "$work/piped" && "$strandel" --name "Ledger Report" --short ledgr --language Fortran --source-ext f90 \
        --extern-ext inc --doc-ext md --skeleton - <"$skeleton" >"$work/piped.out" 2>"$work/piped.err")
    status=$?
    set -e
    [ "$status" = 0 ] || fail "--skeleton -: status $status: $(cat "$work/piped.err")"
    same_tree "$work/ref" "$work/piped" "--skeleton -"
    # A skeleton that is not there.
    strandel_args "$work/start" "$ledger;--skeleton;keep/none.skl"
    [ "$status" = 2 ] && [ "$(cat "$work/start.err")" = "could not open keep/none.skl" ] ||
        fail "a missing --skeleton: status $status: $(cat "$work/start.err")"
    echo "--skeleton FILE and -, -o DIR made when missing, relative to the start also with -C"
    ;;

check)
    # --check writes nothing, needs no values, and says 0, 1 or 2: no warning, warnings, no skeleton.
    fresh "$work/ok"
    strandel_in "$work/ok" --check
    [ "$status" = 0 ] || fail "the example skeleton: status $status: $(cat "$work/ok.out")"
    ! grep -q ': warning: ' "$work/ok.out" || fail "the example skeleton warns: $(cat "$work/ok.out")"
    grep -q '^skels/template.skl:1:1: note: ' "$work/ok.out" || fail "no note for the text before the first directive: $(cat "$work/ok.out")"
    fresh "$work/slips"
    printf 'intro\n+File:.tpl\n== @TEMPLATE_NAM@ ==\n+File:.f90\n' >"$work/slips/skels/template.skl"
    strandel_in "$work/slips" --check
    [ "$status" = 1 ] || fail "slips: status $status, not 1"
    grep -q '^skels/template.skl:3:4: warning: .*@TEMPLATE_NAME@' "$work/slips.out" || fail "the misspelt placeholder: $(cat "$work/slips.out")"
    grep -q '^skels/template.skl:4:[0-9]*: warning: ' "$work/slips.out" || fail "the digits in the suffix: $(cat "$work/slips.out")"
    [ -z "$(listing "$work/slips")" ] || fail "--check wrote: $(listing "$work/slips")"
    # From standard input, named as such; from a file given with --skeleton, named as given.
    set +e
    (cd "$work/slips" && "$strandel" --check --skeleton - <skels/template.skl >"$work/stdin.out" 2>"$work/stdin.err")
    status=$?
    set -e
    [ "$status" = 1 ] && grep -q '^<stdin>:3:4: warning: ' "$work/stdin.out" || fail "--skeleton -: status $status: $(cat "$work/stdin.out" "$work/stdin.err")"
    strandel_in "$work" --check --skeleton slips/skels/template.skl
    [ "$status" = 1 ] && grep -q '^slips/skels/template.skl:3:4: ' "$work.out" || fail "--skeleton FILE: status $status: $(cat "$work.out")"
    mkdir -p "$work/none"
    strandel_in "$work/none" --check
    [ "$status" = 2 ] || fail "no skeleton: status $status, not 2"
    # A suffix of 255 bytes: too long with the longest short name, five letters, and not with --short's two.
    fresh "$work/long"
    printf '+File:.%0254d\n' 0 | tr 0 n >"$work/long/skels/template.skl"
    strandel_in "$work/long" --check
    [ "$status" = 1 ] && grep -q '^skels/template.skl:1:7: warning: .* is 260 bytes long with a short name of 5' "$work/long.out" ||
        fail "a name too long for a five-letter short name, without --short: status $status: $(cat "$work/long.out")"
    strandel_in "$work/long" --check --short=ab
    [ "$status" = 0 ] || fail "the same name with --short=ab: status $status: $(cat "$work/long.out")"
    # Another tool's names, accepted; a near miss stays a warning.
    fresh "$work/pc"
    printf '+File:.pc\nprefix=@prefix@\nlibdir=@libdir@\nName: @TEMPLATE_NAME@\n' >"$work/pc/skels/template.skl"
    strandel_in "$work/pc" --check
    [ "$status" = 1 ] && [ "$(grep -c ': warning: ' "$work/pc.out")" = 2 ] ||
        fail "@prefix@ and @libdir@ not accepted: status $status: $(cat "$work/pc.out")"
    strandel_in "$work/pc" --check --accept prefix --accept=libdir
    [ "$status" = 0 ] && [ ! -s "$work/pc.out" ] || fail "--accept prefix --accept=libdir: status $status: $(cat "$work/pc.out")"
    printf '@TEMPLATE_NAM@\n' >>"$work/pc/skels/template.skl"
    strandel_in "$work/pc" --check --accept prefix,libdir,TEMPLATE_NAM
    [ "$status" = 1 ] && grep -q "^skels/template.skl:5:1: warning: .*did you mean '@TEMPLATE_NAME@'" "$work/pc.out" ||
        fail "a near miss accepted: status $status: $(cat "$work/pc.out")"
    # A skeleton saved as UTF-16: one error, status 2.
    fresh "$work/utf16"
    printf '\377\376+\000F\000i\000l\000e\000:\000.\000a\000\n\000' >"$work/utf16/skels/template.skl"
    strandel_in "$work/utf16" --check
    [ "$status" = 2 ] && [ "$(cat "$work/utf16.out")" = "skels/template.skl:1:1: error: $(sed -n 's/.*error: //p' "$work/utf16.out")" ] &&
        grep -q 'UTF-16' "$work/utf16.out" || fail "UTF-16: status $status: $(cat "$work/utf16.out")"
    echo "--check: 0 on the example, 1 on slips at their lines and columns, 2 without a skeleton or on UTF-16; the short name's longest length; --accept; nothing written"
    ;;

completion)
    # The bash completion offers every option --help lists, and no other.
    completion=$(cd "$(dirname "$0")/../../packaging" && pwd)/strandel.bash-completion
    "$strandel" --help | grep -o -- '^ *\(-[A-Za-z], \)\?--[a-z-]*' | tr ',' '\n' | tr -d ' ' |
        LC_ALL=C sort >"$work/help"
    bash -c '. "$1"; COMP_WORDS=(strandel -); COMP_CWORD=1; _strandel; printf "%s\n" "${COMPREPLY[@]}"' \
        - "$completion" | grep -v '^-h$' | LC_ALL=C sort >"$work/completed"
    grep -v '^-h$' "$work/help" >"$work/help-long"
    diff "$work/help-long" "$work/completed" >"$work/diff" || fail "--help and the completion differ: $(cat "$work/diff")"
    [ "$(wc -l <"$work/completed")" -ge 12 ] || fail "only $(wc -l <"$work/completed") options completed"
    echo "the completion offers the $(wc -l <"$work/completed") options --help lists"
    ;;

*)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
exit "$failed"
