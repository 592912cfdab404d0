#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The generated highlighting of skeletons, run in an editor's own engine over sample.skl, marks
every character as marks.txt says the generator's scanner reads it.

    highlight_test.py ENGINE EDITORS_DIR SAMPLE MARKS

ENGINE is vim (Vim itself, headless: synIDattr at each character), gtksourceview (GtkSourceView 5
through PyGObject: the context classes after a forced highlight), gtksourceview4 (the same with
version 4, which Debian 12's gedit uses), kate (kate-syntax-highlighter: the formats it traces,
and the colours of its HTML page) or textmate (VS Code's vscode-textmate with Oniguruma, from the
folder NODE_PATH names, or else from the one scripts/install-deps editors fills:
~/.cache/strandel/editors-npm). EDITORS_DIR is where make_editors wrote the
files. Each engine also has to know a .skl file for a skeleton by its name alone.

Run by /usr/bin/python3, whose PyGObject the GtkSourceView engine needs.
"""
import html
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

MARKS = ("placeholder", "directive", "suffix", "dropped", "no-placeholder", "text")
failures = 0


def fail(message):
    global failures
    failures += 1
    print(f"FAIL: {message}", flush=True)


def read_expected(sample, marks_path):
    """Per line of the sample, the mark of each character."""
    lines = sample.read_text(encoding="utf-8").split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    expected = [["text"] * len(line) for line in lines]
    spelt = [0] * len(lines)
    for number, row in enumerate(marks_path.read_text(encoding="utf-8").split("\n"), 1):
        if not row or row.startswith("#"):
            continue
        m = re.fullmatch(r"(\d+) (\S+) (.+)", row)
        if not m or m.group(2) not in MARKS:
            sys.exit(f"{marks_path}:{number}: not LINE MARK TEXT: {row!r}")
        line, mark, text = int(m.group(1)) - 1, m.group(2), m.group(3)
        at = spelt[line]
        if not lines[line].startswith(text, at):
            sys.exit(f"{marks_path}:{number}: line {line + 1} has {lines[line][at:]!r} here, not {text!r}")
        expected[line][at : at + len(text)] = [mark] * len(text)
        spelt[line] = at + len(text)
    for line, at in enumerate(spelt):
        if at not in (0, len(lines[line])):
            sys.exit(f"{marks_path}: the rows of line {line + 1} end before {lines[line][at:]!r}")
    return lines, expected


# --- the engines: each gives the mark it shows at every character, or the name of what it shows
# when that is none of the marks


def vim_marks(files, sample, lines, work):
    names = {
        "strandelPlaceholder": "placeholder",
        "strandelDirective": "directive",
        "strandelSuffix": "suffix",
        "strandelDropped": "dropped",
        "strandelNoPlaceholder": "no-placeholder",
        "": "text",
    }
    out = work / "vim.txt"
    script = work / "dump.vim"
    # One line of synIDattr names a line of the file, byte by byte: Vim's columns count bytes.
    script.write_text(
        f"""let s:out = [&filetype]
for s:l in range(1, line('$'))
  let s:names = []
  for s:c in range(1, col([s:l, '$']) - 1)
    call add(s:names, '=' . synIDattr(synID(s:l, s:c, 1), 'name'))
  endfor
  call add(s:out, join(s:names, ' '))
endfor
call writefile(s:out, '{out}')
qall!
""",
        encoding="utf-8",
    )
    # Vim's own runtime and the generated files, and no other: an installed copy stays out.
    subprocess.run(["vim", "-Nu", "NONE", "-i", "NONE", "-n", "-es", "-c",
                    f"call writefile([$VIMRUNTIME], '{work / 'runtime'}')", "-c", "qall!"],
                   check=True, timeout=60, stdin=subprocess.DEVNULL)
    runtime = (work / "runtime").read_text(encoding="utf-8").strip()
    subprocess.run(
        ["vim", "-Nu", "NONE", "-i", "NONE", "-n", "-es",
         "--cmd", f"set encoding=utf-8 runtimepath={files / 'vim'},{runtime}",
         "-c", "filetype on", "-c", "syntax on", "-c", f"edit {sample}", "-c", f"source {script}"],
        check=True, timeout=60, stdin=subprocess.DEVNULL)
    dumped = out.read_text(encoding="utf-8").split("\n")
    if dumped[0] != "strandel":
        fail(f"Vim takes {sample.name} for file type {dumped[0]!r}, not strandel")
    shown = []
    for line, row in zip(lines, dumped[1:]):
        per_byte = [n[1:] for n in row.split(" ")] if row else []
        marks, byte = [], 0
        for ch in line:
            name = per_byte[byte] if byte < len(per_byte) else "<none>"
            marks.append(names.get(name, name))
            byte += len(ch.encode("utf-8"))
        shown.append(marks)
    return shown


def gtksourceview_marks(files, sample, lines, work, version="5"):
    import gi

    gi.require_version("GtkSource", version)
    from gi.repository import GtkSource

    if version == "5":
        GtkSource.init()
    manager = GtkSource.LanguageManager()
    manager.set_search_path([str(files / "gtksourceview")] + manager.get_search_path())
    language = manager.guess_language(sample.name, None)
    if not language or language.get_id() != "strandel":
        fail(f"GtkSourceView takes {sample.name} for {language and language.get_id()}, not strandel")
        language = manager.get_language("strandel")
    by_type = manager.guess_language(None, "text/x-strandel-skeleton")
    if not by_type or by_type.get_id() != "strandel":
        fail("GtkSourceView knows no language of type text/x-strandel-skeleton")
    buffer = GtkSource.Buffer.new_with_language(language)
    buffer.set_text(sample.read_text(encoding="utf-8"))
    buffer.ensure_highlight(buffer.get_start_iter(), buffer.get_end_iter())
    shown = []
    for number, line in enumerate(lines):
        marks = []
        for column in range(len(line)):
            it = buffer.get_iter_at_line_offset(number, column)
            # GTK 4 gives whether the place is in the buffer as well.
            it = it[1] if isinstance(it, tuple) else it
            classes = set(buffer.get_context_classes_at_iter(it)) - {"no-spell-check", "directive-line"}
            # A mark is a style too: the engine's own tags, which bear no name, set its colour.
            styled = any(t.props.name is None for t in it.get_tags())
            if len(classes) > 1:
                marks.append("+".join(sorted(classes)))
            elif classes:
                mark = classes.pop()
                marks.append(mark if styled else f"{mark} without a style")
            else:
                marks.append("text" if not styled else "a style without a mark")
        shown.append(marks)
    return shown


ANSI = re.compile(r"\x1b\[[0-9;]*[A-Za-z]")


def kate_marks(files, sample, lines, work):
    names = {
        "Placeholder": "placeholder",
        "Directive": "directive",
        "Suffix": "suffix",
        "Dropped": "dropped",
        "No Placeholder": "no-placeholder",
        "Text": "text",
    }
    # The generated definition alone: an installed copy, of the same name, stays out of sight.
    data = work / "share"
    (data / "org.kde.syntax-highlighting/syntax").mkdir(parents=True)
    shutil.copy(files / "kate/strandel.xml", data / "org.kde.syntax-highlighting/syntax")
    (work / "home").mkdir()
    env = dict(os.environ, XDG_DATA_DIRS=str(data), XDG_DATA_HOME=str(work / "home"),
               XDG_CONFIG_HOME=str(work / "home"), XDG_CACHE_HOME=str(work / "home"), QT_QPA_PLATFORM="offscreen")

    def highlighter(*options):
        # No --syntax: the definition is found by the file's name.
        return subprocess.run(["kate-syntax-highlighter", *options, str(sample)], check=True, env=env,
                              capture_output=True, text=True, timeout=60, stdin=subprocess.DEVNULL).stdout

    page = highlighter("--output-format", "html")
    if "Definition (strandel skeleton)" not in page:
        fail(f"kate-syntax-highlighter does not take {sample.name} for a strandel skeleton")

    # The trace names each format where it starts, under the line: a row of '|' at the starts,
    # then a row of names, where a '|' stands for a start named further down, as often as needed.
    traced = [ANSI.sub("", row) for row in highlighter("--output-format", "ansi", "--syntax-trace", "format")
              .split("\n")]
    shown, i = [], 0
    for line in lines:
        if traced[i] != line:
            sys.exit(f"the trace shows {traced[i]!r} where the sample has {line!r}")
        i += 1
        starts = {}
        while i + 1 < len(traced) and "|" in traced[i] and set(traced[i]) <= {" ", "|"}:
            bars = [k for k, c in enumerate(traced[i]) if c == "|"]
            row = traced[i + 1] + " "
            named = [k for k in bars if k < len(row) and row[k] not in " |" and (k == 0 or row[k - 1] in " |")]
            for k, end in zip(named, named[1:] + [len(row)]):
                starts[k] = row[k:end].split("|")[0].strip()
            i += 2
        marks, name = [], "<none>"
        for column in range(len(line)):
            name = starts.get(column, name)
            marks.append(names.get(name, name))
        shown.append(marks)

    # What a reader sees: the page colours every mark but text, each in a colour of its own.
    body = page[page.index("<pre>\n") + 6 : page.index("</pre>")]
    colours = []
    for piece in re.finditer(r'<span style="([^"]*)">(.*?)</span>|([^<]+)', body, re.S):
        text = html.unescape(piece.group(2) if piece.group(1) is not None else piece.group(3))
        colours.extend([piece.group(1)] * len(text))
    colour_rows = "".join("x" * len(line) + "\n" for line in lines)
    if len(colours) != len(colour_rows):
        sys.exit(f"the HTML page holds {len(colours)} characters, the sample {len(colour_rows)}")
    seen, k = {}, 0
    for line, marks in zip(lines, shown):
        for mark in marks:
            seen.setdefault(mark, set()).add(colours[k])
            k += 1
        k += 1
    for mark, styles in sorted(seen.items()):
        if len(styles) != 1:
            fail(f"the HTML page shows {mark} in {len(styles)} styles: {sorted(map(str, styles))}")
    if seen.get("text", {None}) != {None}:
        fail(f"the HTML page styles plain text: {seen['text']}")
    firsts = [next(iter(s)) for m, s in seen.items() if m != "text"]
    if None in firsts or len(set(firsts)) != len(firsts):
        fail(f"the HTML page does not show each mark in a colour of its own: "
              f"{ {m: sorted(map(str, s)) for m, s in seen.items()} }")
    return shown


def textmate_marks(files, sample, lines, work):
    scopes = {
        "variable.other.placeholder.strandel": "placeholder",
        "keyword.control.directive.strandel": "directive",
        "string.unquoted.suffix.strandel": "suffix",
        "comment.other.dropped.strandel": "dropped",
        "invalid.illegal.no-placeholder.strandel": "no-placeholder",
    }
    extension = files / "vscode"
    manifest = json.loads((extension / "package.json").read_text(encoding="utf-8"))
    (grammar_entry,) = manifest["contributes"]["grammars"]
    (language,) = manifest["contributes"]["languages"]
    grammar = (extension / grammar_entry["path"]).resolve()
    if sample.suffix not in language["extensions"] or grammar_entry["language"] != language["id"]:
        fail(f"the VS Code extension does not give {sample.suffix} files its grammar")
    here = Path(__file__).resolve().parent
    cache = Path(os.environ.get("XDG_CACHE_HOME") or Path.home() / ".cache")
    env = dict(os.environ)
    env.setdefault("NODE_PATH", str(cache / "strandel/editors-npm/node_modules"))
    result = subprocess.run(["node", str(here / "textmate_scopes.js"), str(grammar), str(sample)],
                            env=env, capture_output=True, text=True, timeout=60, stdin=subprocess.DEVNULL)
    if result.returncode != 0:
        sys.exit(f"FAIL: vscode-textmate could not run the grammar: {result.stderr.strip()}")
    tokens = json.loads(result.stdout)
    if tokens["scopeName"] != grammar_entry["scopeName"]:
        fail(f"the grammar's scope {tokens['scopeName']} is not the extension's {grammar_entry['scopeName']}")
    shown = []
    for line, per_char in zip(lines, tokens["lines"]):
        marks = []
        # Columns count UTF-16 units, one a character for the sample's letters.
        for column in range(len(line)):
            inner = [s for s in per_char[column] if s not in (tokens["scopeName"], "meta.directive-line.strandel")]
            if not inner:
                marks.append("text" if "meta.directive-line.strandel" not in per_char[column]
                             else "the directive line unmarked")
            else:
                marks.append(scopes.get(inner[-1], inner[-1]))
        shown.append(marks)
    return shown


ENGINES = {
    "vim": vim_marks,
    "gtksourceview": gtksourceview_marks,
    "gtksourceview4": lambda *args: gtksourceview_marks(*args, version="4"),
    "kate": kate_marks,
    "textmate": textmate_marks,
}


def main():
    if len(sys.argv) != 5 or sys.argv[1] not in ENGINES:
        sys.exit(__doc__)
    engine = sys.argv[1]
    files, sample, marks = (Path(a).resolve() for a in sys.argv[2:])
    lines, expected = read_expected(sample, marks)
    with tempfile.TemporaryDirectory() as work:
        shown = ENGINES[engine](files, sample, lines, Path(work))
    mismatches = 0
    if len(shown) != len(lines):
        fail(f"{engine} shows {len(shown)} lines of the sample's {len(lines)}")
    for number, (line, want, got) in enumerate(zip(lines, expected, shown), 1):
        for column, (ch, w, g) in enumerate(zip(line, want, got), 1):
            if w != g:
                fail(f"{sample.name}:{number}:{column} {ch!r} in {line!r}: {engine} shows {g}, "
                     f"the scanner reads {w}")
                mismatches += 1
    checked = sum(len(line) for line in lines)
    print(f"{engine}: {checked - mismatches} of {checked} characters of {sample.name} marked as the scanner "
          f"reads them")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
