#!/usr/bin/env python3
"""Runs the 3.2 snippet table through a Lua 3.2 interpreter and compares its
output with the output the table holds (what Nightjar's test expects).

    lua32_reference.py LUA32 [--update] [TABLE]

LUA32 is the 3.2 interpreter (see ../shared/tools/lua32/README.md: build it
into a folder of your own). TABLE defaults to nightjar/tests/lua32_cases.txt.
With --update the expected output of every case is replaced by what the
interpreter gave; the table is then the interpreter's word, held in the tree.

The table: the text before the first "==" line is a prelude run before every
case (it defines out() and an _ERRORMESSAGE that writes "error"). A case is a
line "== title", the snippet's lines, a line "->", then the lines out() must
have written, exactly.
"""
import subprocess
import sys
import tempfile
from pathlib import Path

DEFAULT_TABLE = Path(__file__).resolve().parent.parent / "nightjar" / "tests" / "lua32_cases.txt"


def parse(text):
    """(prelude, [(title, snippet, expected)]) of a table's text."""
    lines = text.split("\n")
    prelude, cases, at = [], [], 0
    while at < len(lines) and not lines[at].startswith("== "):
        prelude.append(lines[at])
        at += 1
    while at < len(lines):
        title = lines[at][3:]
        at += 1
        snippet, expected = [], []
        while at < len(lines) and lines[at] != "->":
            snippet.append(lines[at])
            at += 1
        at += 1
        while at < len(lines) and not lines[at].startswith("== "):
            expected.append(lines[at])
            at += 1
        while expected and expected[-1] == "":
            expected.pop()
        cases.append((title, "\n".join(snippet), "\n".join(expected)))
    return "\n".join(prelude), cases


def run32(lua32, prelude, snippet):
    with tempfile.TemporaryDirectory() as tmp:
        case = Path(tmp, "case.lua")
        case.write_text(snippet + "\n", encoding="latin-1")
        driver = Path(tmp, "driver.lua")
        driver.write_text(prelude + f'\ndofile("{case}")\nwrite(OUT)\n', encoding="latin-1")
        done = subprocess.run([lua32, str(driver)], capture_output=True, text=True, encoding="latin-1")
        return done.stdout.rstrip("\n")


def main():
    args = sys.argv[1:]
    update = "--update" in args
    args = [a for a in args if a != "--update"]
    if not args:
        sys.exit(__doc__)
    lua32 = args[0]
    table = Path(args[1]) if len(args) > 1 else DEFAULT_TABLE
    prelude, cases = parse(table.read_text(encoding="latin-1"))
    out = [prelude]
    differ = 0
    for title, snippet, expected in cases:
        got = run32(lua32, prelude, snippet)
        if got != expected:
            differ += 1
            print(f"== {title}\n-- table:\n{expected}\n-- Lua 3.2:\n{got}\n")
        out += [f"== {title}", snippet, "->", got if update else expected]
    if update:
        table.write_text("\n".join(out) + "\n", encoding="latin-1")
    print(f"{len(cases)} case(s), {differ} differ from Lua 3.2" + (" (table updated)" if update and differ else ""))
    sys.exit(1 if differ and not update else 0)


if __name__ == "__main__":
    main()
