#!/bin/sh
# SPDX-License-Identifier: MIT
# The strandel command as a script meets it, one case per run:
#   command_test.sh CASE STRANDEL STRANDEL_CALLER SKELETON
# CASE is same-files, dry-run, refusal, bad-values, values-file, directory, no-skeleton,
# incomplete, completion. The reference for the files is strandel_caller, which hands the same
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
        # The report names every file, in UTF-8, and only on standard error.
        listing "$work/cmd" | iconv -f WINDOWS-1252 -t UTF-8 | sed 's/^\(.*\) \([0-9]*\)$/wrote \1 (\2 bytes)/' |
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
    strandel_args "$work/run" "$ledger" --force
    [ "$status" = 0 ] || fail "--force: exit status $status: $(cat "$work/run.err")"
    same_tree "$work/ref" "$work/run" "--force did not write the library's files"
    echo "refused over ledgr.ext with status 1, wrote nothing; --force wrote all three"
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
    echo "--values with --language overriding the file: the library's files"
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
    # A file the library cannot write is its failure, and the command's too: status 2, after the
    # files it could write.
    fresh "$work/long"
    printf '+File:x%0300d\nlost\n+File:.after\nfound\n' 0 | tr 0 y >"$work/long/skels/template.skl"
    strandel_in "$work/long" --short=ab
    [ "$status" = 2 ] || fail "a name too long to open: exit status $status, not 2"
    grep -q '^could not open abxyyyy' "$work/long.err" || fail "no message from the library: $(cat "$work/long.err")"
    grep -qxF 'wrote ab.after (7 bytes)' "$work/long.err" || fail "ab.after not reported: $(cat "$work/long.err")"
    grep -q 'not every file' "$work/long.err" || fail "the run does not say it fell short: $(cat "$work/long.err")"
    fresh "$work/blocked"
    mkdir "$work/blocked/ab.dir"
    printf '+File:.dir\nlost\n+File:.ok\nwritten\n' >"$work/blocked/skels/template.skl"
    strandel_in "$work/blocked" --short=ab
    [ "$status" = 1 ] || fail "a folder in a file's place: exit status $status without --force, not 1"
    strandel_in "$work/blocked" --short=ab --force
    [ "$status" = 2 ] && grep -qxF 'wrote ab.ok (9 bytes)' "$work/blocked.err" ||
        fail "a folder in a file's place, --force: status $status: $(cat "$work/blocked.err")"
    echo "files the library could not open: status 2, the others written and reported"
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
