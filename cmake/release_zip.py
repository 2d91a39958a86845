#!/usr/bin/env python3
"""Writes the release archive, the one file a Moray user downloads:

    NAME-VERSION-win32/
      INSTALL.txt          docs/install.md as plain text with Windows line ends
      VERSION              the version, one line
      nightjar.dll verbatim.dll annex.dll
      Plugins/             the dist folder's example object types
      tools/               plughost.exe, tamp.exe
      docs/                the guides and their pictures
      licences/            the licence texts of what the binaries hold

    release_zip.py --dist DIR --source DIR --name NAME --version V
                   --licence FILE=SOURCE... -o ARCHIVE

(--source: the checkout, whose docs/ folder is taken.)

The same inputs give the same bytes: the entries go in sorted order, every one
with the same time (SOURCE_DATE_EPOCH when set, else the time of the source's
last commit), the same attributes and no extra fields.
"""
import argparse
import os
import re
import subprocess
import sys
import time
import zipfile
from pathlib import Path

PROGRAMS = ["nightjar.dll", "verbatim.dll", "annex.dll"]
TOOLS = ["plughost.exe", "tamp.exe"]
GUIDES = ["install.md", "scripting.md", "verbatim-annex.md", "plughost.md"]
FALLBACK_TIME = 946684800  # 2000-01-01 00:00 UTC, for a source that is no git checkout

# What each licence text covers: the libraries linked into the binaries.
LICENCE_NOTES = {
    "LUA.txt": "Lua 5.1.5 (with our changes), inside nightjar.dll",
    "ZLIB.txt": "zlib, inside nightjar.dll and tools\\tamp.exe",
    "GCC-RUNTIME.txt": "the GCC runtime libraries (libgcc, libstdc++) under the GCC Runtime Library "
                       "Exception, inside every .dll and .exe",
    "MINGW-W64.txt": "the mingw-w64 runtime and winpthreads, inside every .dll and .exe",
    "NLOHMANN-JSON.txt": "nlohmann/json, inside tools\\plughost.exe",
    "STB.txt": "stb_image_write and stb_easy_font, inside tools\\plughost.exe",
}


def windows_text(text):
    """Text with CR LF line ends, ending with one."""
    lines = text.replace("\r\n", "\n").rstrip("\n").split("\n")
    return ("\r\n".join(lines) + "\r\n").encode("utf-8")


def plain_link(match):
    text, target = match.group(1), match.group(2)
    if re.match(r"[a-z]+://", target):
        return f"{text} ({target})"
    page = target.split("#")[0]
    if not page:
        return text
    return f"docs\\{page}" if text.strip("`") == page else f"{text} (docs\\{page})"


def plain_text(markdown):
    """The install guide as plain text: headings underlined, code indented,
    links named by their file in the archive, no markup characters."""
    out, code = [], False
    for line in markdown.split("\n"):
        if line.startswith("```"):
            code = not code
            continue
        if code:
            out.append("    " + line if line else "")
            continue
        heading = re.match(r"(#+) (.*)", line)
        line = re.sub(r"\[([^\]]+)\]\(([^)]+)\)", plain_link, line)
        line = line.replace("**", "").replace("`", "")
        if heading:
            title = heading.group(2).replace("`", "")
            out += [title, ("=" if len(heading.group(1)) == 1 else "-") * len(title)]
        else:
            out.append(line)
    return "\n".join(out)


def zlib_notice(header):
    """The licence notice at the head of zlib.h: its first comment."""
    text = header.read_text()
    return text[text.index("/*") + 2:text.index("*/")].strip("\n")


def licence_text(source):
    source = Path(source)
    text = zlib_notice(source) if source.name == "zlib.h" else source.read_text()
    return windows_text(text)


def licence_index(names):
    lines = ["Licences of the libraries the plug-ins and tools are built with", ""]
    lines += [f"{name:20} {LICENCE_NOTES.get(name, '')}".rstrip() for name in names]
    return windows_text("\n".join(lines))


def entry_time(source):
    """The entries' time: SOURCE_DATE_EPOCH, else the last commit's, else a fixed one."""
    if os.environ.get("SOURCE_DATE_EPOCH"):
        return int(os.environ["SOURCE_DATE_EPOCH"])
    run = subprocess.run(["git", "-C", str(source), "log", "-1", "--format=%ct"], capture_output=True, text=True)
    return int(run.stdout) if run.returncode == 0 and run.stdout.strip().isdigit() else FALLBACK_TIME


def contents(args):
    """{path in the archive: bytes}."""
    dist, docs = Path(args.dist), Path(args.source) / "docs"
    files = {name: (dist / name).read_bytes() for name in PROGRAMS}
    files.update({f"tools/{name}": (dist / name).read_bytes() for name in TOOLS})
    files.update({f"Plugins/{p.name}": p.read_bytes() for p in (dist / "Plugins").iterdir() if p.is_file()})
    files.update({f"docs/{name}": (docs / name).read_bytes() for name in GUIDES})
    files.update({f"docs/pictures/{p.name}": p.read_bytes() for p in (docs / "pictures").glob("*.png")})
    files["INSTALL.txt"] = windows_text(plain_text((docs / "install.md").read_text()))
    files["VERSION"] = windows_text(args.version)
    licences = dict(item.split("=", 1) for item in args.licence)
    files.update({f"licences/{name}": licence_text(source) for name, source in licences.items()})
    files["licences/README.txt"] = licence_index(sorted(licences))
    return files


def write_zip(path, folder, files, when):
    stamp = time.gmtime(max(when, FALLBACK_TIME))[:6]
    part = Path(str(path) + ".part")
    with zipfile.ZipFile(part, "w") as archive:
        for name in sorted(files):
            info = zipfile.ZipInfo(f"{folder}/{name}", date_time=stamp)
            info.create_system = 3  # Unix attributes, so that unzip on Linux gives plain modes
            executable = name.endswith((".exe", ".dll"))
            info.external_attr = (0o100755 if executable else 0o100644) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, files[name], compresslevel=9)
    part.replace(path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--dist", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--name", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--licence", action="append", default=[], metavar="FILE=SOURCE")
    parser.add_argument("-o", "--output", required=True)
    args = parser.parse_args()
    try:
        files = contents(args)
    except OSError as error:
        sys.exit(f"package: {error}")
    folder = f"{args.name}-{args.version}-win32"
    write_zip(args.output, folder, files, entry_time(args.source))
    size = Path(args.output).stat().st_size
    print(f"package: wrote {args.output} ({len(files)} files, {size} bytes)")


if __name__ == "__main__":
    main()
