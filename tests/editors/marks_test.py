#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""marks.txt says what the generator does with sample.skl: the strandel command, run over the
sample, writes what the marks predict, so that the editors are held to the scanner itself and not
to a reading of it.

    marks_test.py STRANDEL SAMPLE MARKS

From the marks alone: a placeholder becomes its value, text and an @word@ that is no placeholder
are copied, a directive line writes nothing and opens a file for each run of suffix characters
(the text after it goes to the last), dropped characters reach no name; text goes to standard
output until the first file is opened.
"""
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from highlight_test import read_expected  # noqa: E402

VALUES = {
    "--name": "Ledger",
    "--short": "lg",
    "--language": "Cobol",
    "--source-ext": "cbl",
    "--extern-ext": "cpy",
    "--doc-ext": "md",
}
# Which value each placeholder stands for, as the README's table of the language says.
PLACEHOLDERS = {
    "@TEMPLATE_NAME@": "--name",
    "@TEMPLATE_NAME_SHORT@": "--short",
    "@SOURCE_LANGUAGE@": "--language",
    "@SOURCE_EXTENSION@": "--source-ext",
    "@EXTERNAL_EXTENSION@": "--extern-ext",
    "@DOCUMENT_EXTENSION@": "--doc-ext",
}


def runs(line, marks, wanted):
    """The runs of characters that carry the wanted mark, in order."""
    found, start = [], None
    for i, mark in enumerate(marks + ["end"]):
        if mark == wanted and start is None:
            start = i
        elif mark != wanted and start is not None:
            found.append(line[start:i])
            start = None
    return found


def predict(lines, expected):
    stdout, files, current = "", {}, None

    def write(text):
        nonlocal stdout
        if current is None:
            stdout += text
        else:
            files[current] += text

    for line, marks in zip(lines, expected):
        directive = marks.index("directive") if "directive" in marks else len(line)
        text = ""
        for part, mark in iter_runs(line[:directive], marks[:directive]):
            text += VALUES[PLACEHOLDERS[part]] if mark == "placeholder" else part
        if directive == len(line):
            write(text + "\n")
            continue
        write(text)
        for suffix in runs(line, marks, "suffix"):
            current = VALUES["--short"] + suffix
            files[current] = ""
    return stdout, files


def iter_runs(line, marks):
    """The line cut where its mark changes; two placeholders side by side are cut apart too."""
    pieces, start = [], 0
    for i in range(1, len(line) + 1):
        if i == len(line) or marks[i] != marks[start] or line[start:i] in PLACEHOLDERS:
            pieces.append((line[start:i], marks[start]))
            start = i
    return pieces


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    strandel, sample, marks_path = (Path(a).resolve() for a in sys.argv[1:])
    lines, expected = read_expected(sample, marks_path)
    want_stdout, want_files = predict(lines, expected)
    with tempfile.TemporaryDirectory() as out:
        options = [a for pair in VALUES.items() for a in pair]
        run = subprocess.run([str(strandel), "--skeleton", str(sample), "-o", out, *options], capture_output=True,
                             timeout=60, stdin=subprocess.DEVNULL)
        if run.returncode != 0:
            sys.exit(f"FAIL: strandel ended with {run.returncode}: {run.stderr.decode(errors='replace')}")
        got_files = {p.name: p.read_bytes() for p in Path(out).iterdir()}
    failed = 0
    if run.stdout.decode("utf-8") != want_stdout:
        print(f"FAIL: standard output is {run.stdout!r}; the marks say {want_stdout!r}")
        failed = 1
    if sorted(got_files) != sorted(want_files):
        print(f"FAIL: strandel wrote {sorted(got_files)}; the marks open {sorted(want_files)}")
        failed = 1
    for name in sorted(set(got_files) & set(want_files)):
        # The sample's letters above ASCII lie on a directive line, where they are dropped.
        want = want_files[name].replace("\n", "\r\n").encode("ascii")
        if got_files[name] != want:
            print(f"FAIL: {name} holds {got_files[name]!r}; the marks say {want!r}")
            failed = 1
    if not failed:
        print(f"strandel wrote standard output and {len(got_files)} files of {sample.name} as marks.txt says")
    return failed


if __name__ == "__main__":
    sys.exit(main())
