#!/usr/bin/env python3
"""Checks that Lua scripts are written as Lua 3.2 scripts are: with no syntax
or library that came later, so that they show users' existing scripts
keep working.

    lua32_check.py [--expect-newer SCRIPT]... SCRIPT...

Every SCRIPT must keep to Lua 3.2; every --expect-newer script must be
caught using something newer (it proves the check sees what it looks for).
Flagged: the keywords for, in, break, true and false; `...`; `#`; `%` (an
upvalue in 3.2, the remainder operator later); `local function`; hexadecimal
numbers; a function defined inside another (3.2 reaches outer locals only
through upvalues); and the names of the newer libraries and base functions.
Every run first tries the check on a table of snippets.
"""
import re
import sys
from pathlib import Path

NEWER_KEYWORDS = {"for", "in", "break", "true", "false", "goto"}
NEWER_NAMES = {"string", "math", "table", "coroutine", "pairs", "ipairs", "pcall", "xpcall", "select",
               "unpack", "loadstring", "setfenv", "getfenv", "setmetatable", "getmetatable", "rawget",
               "rawset", "rawequal", "require", "module", "_G"}
TOKEN = re.compile(r"""
    (?P<space>\s+)
  | (?P<comment>--\[(?P<ceq>=*)\[.*?\](?P=ceq)\]|--[^\n]*)
  | (?P<long>\[(?P<leq>=*)\[.*?\](?P=leq)\])
  | (?P<string>"(?:\\.|[^"\\\n])*"|'(?:\\.|[^'\\\n])*')
  | (?P<hex>0[xX][0-9a-fA-F]+)
  | (?P<number>\d+\.?\d*(?:[eE][+-]?\d+)?|\.\d+(?:[eE][+-]?\d+)?)
  | (?P<name>[A-Za-z_]\w*)
  | (?P<op>\.\.\.|\.\.|==|~=|<=|>=|::|//|[-+*/^%#<>=(){}\[\];:,.~&|])
""", re.S | re.X)


def tokens(text):
    at, line = 0, 1
    while at < len(text):
        match = TOKEN.match(text, at)
        if not match:
            yield line, "bad", text[at]
            at += 1
            continue
        kind = next(k for k in ("space", "comment", "long", "string", "hex", "number", "name", "op")
                    if match.group(k) is not None)
        if kind not in ("space", "comment"):
            yield line, kind, match.group(0)
        line += match.group(0).count("\n")
        at = match.end()


def newer_syntax(text):
    """(line, what) for everything in the script that Lua 3.2 did not have."""
    found = []
    previous = None
    blocks = []        # what each open end (or until) closes: "function" or "block"
    loop_heads = 0     # while and for heads whose do is still to come
    for line, kind, value in tokens(text):
        if kind == "hex":
            found.append((line, f"hexadecimal number {value}"))
        elif kind == "op" and value in ("...", "#", "%", "::", "//", "&", "|", "~"):
            found.append((line, f"operator {value}"))
        elif kind == "name" and value in NEWER_KEYWORDS:
            found.append((line, f"keyword {value}"))
        elif kind == "name" and value in NEWER_NAMES and previous not in (".", ":"):
            found.append((line, f"{value} (a newer library or function)"))
        if kind == "name":
            if value == "function":
                if previous == "local":
                    found.append((line, "local function"))
                if "function" in blocks:
                    found.append((line, "a function inside a function"))
                blocks.append("function")
            elif value in ("if", "repeat"):
                blocks.append("block")
            elif value in ("while", "for"):
                blocks.append("block")
                loop_heads += 1
            elif value == "do":
                if loop_heads:
                    loop_heads -= 1
                else:
                    blocks.append("block")
            elif value in ("end", "until") and blocks:
                blocks.pop()
        previous = value
    return found


# Snippets and whether the check must flag them: each newer construct once,
# and 3.2 text that only looks like one (in strings and comments).
SELF_TEST = [
    ("for i = 1, 3 do x = i end", True),
    ("local function f() end", True),
    ("n = #t", True),
    ("r = a % b", True),
    ("b = true", True),
    ("c = false", True),
    ("function f(...) end", True),
    ("n = 0x10", True),
    ("s = string.len(x)", True),
    ("function f() local g = function() end end", True),
    ('s = "for # % true ..."  -- for # %', False),
    ("function A:m(x) while x do x = nil end if x then return 1 elseif 2 then return 2 end end\n"
     "function B() repeat until 1 do end end", False),
    ("s = a .. b; t = { strlen = strlen }; t.string = 1; x = y:format(1)", False),
]


def self_test():
    wrong = [(code, flag) for code, flag in SELF_TEST if bool(newer_syntax(code)) != flag]
    for code, flag in wrong:
        print(f"self-test: {'missed' if flag else 'wrongly flagged'}: {code}")
    return len(wrong)


def main():
    args = sys.argv[1:]
    expect_newer = [args[i + 1] for i, a in enumerate(args) if a == "--expect-newer" and i + 1 < len(args)]
    plain = [a for i, a in enumerate(args) if a != "--expect-newer" and (i == 0 or args[i - 1] != "--expect-newer")]
    if not plain:
        sys.exit(__doc__)
    failed = self_test()
    for path in plain:
        problems = newer_syntax(Path(path).read_text(encoding="latin-1"))
        for line, what in problems:
            print(f"{path}:{line}: not Lua 3.2: {what}")
        failed += bool(problems)
    for path in expect_newer:
        if not newer_syntax(Path(path).read_text(encoding="latin-1")):
            print(f"{path}: uses newer syntax, but the check found none")
            failed += 1
    print(f"{len(plain)} script(s) keep to Lua 3.2, {len(expect_newer)} newer one(s) recognised"
          if not failed else f"{failed} problem(s)")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
