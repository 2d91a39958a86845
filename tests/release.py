#!/usr/bin/env python3
"""The release archive as a Moray user gets it:

    release.py BUILD_DIR

builds the package (cmake --build BUILD_DIR --target package), checks its
list of files, its texts and its version against the build's, builds it
again over inputs with new file times and compares the bytes; then unpacks it
into a fresh folder, lays the files out as a Moray install (an executable's
folder with Plugins beside it, the DLLs in a plug-in folder of their own) and
runs the unpacked plughost.exe there: info, the demo scene's export and its
render with POV-Ray (left in BUILD_DIR/release/demo.png). Last, the unpacked
plughost.exe watches a scene and a scripts folder and runs again when a
script changes.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from e2e import ROOT, SYSTEM_DLLS, TYPES, Checks, demo_copy, pe_names, plughost, png_info, ran_clean, watch_one_change  # noqa: E402

NAME = "nightjar-verbatim-annex"
LICENCES = {  # file: a phrase its text must hold
    "LUA.txt": "Lua.org, PUC-Rio", "ZLIB.txt": "Jean-loup Gailly and Mark Adler",
    "GCC-RUNTIME.txt": "GCC RUNTIME LIBRARY EXCEPTION", "MINGW-W64.txt": "winpthreads",
    "NLOHMANN-JSON.txt": "Niels Lohmann", "STB.txt": "stb", "README.txt": "nightjar.dll",
}
GUIDES = ["install.md", "plughost.md", "scripting.md", "verbatim-annex.md"]


def cmake_version():
    return re.search(r"project\(moray_plugins VERSION ([\d.]+)", (ROOT / "CMakeLists.txt").read_text()).group(1)


def expected_files(dist, version):
    top = f"{NAME}-{version}-win32/"
    names = ["INSTALL.txt", "VERSION", "nightjar.dll", "verbatim.dll", "annex.dll",
             "tools/plughost.exe", "tools/tamp.exe"]
    names += [f"Plugins/{p.name}" for p in (dist / "Plugins").iterdir()]
    names += [f"docs/{g}" for g in GUIDES] + [f"docs/pictures/{p.name}" for p in (ROOT / "docs" / "pictures").glob("*.png")]
    names += [f"licences/{name}" for name in LICENCES]
    return sorted(top + name for name in names)


def file_version(path):
    """The FileVersion text of a Windows binary's version resource."""
    text = Path(path).read_bytes().decode("utf-16-le", errors="replace")
    found = re.search(r"FileVersion\0+([^\0]*)\0", text)
    return found.group(1) if found else None


def build_package(checks, build):
    run = subprocess.run(["cmake", "--build", str(build), "--target", "package"], capture_output=True, text=True)
    checks.check("the package target builds", run.returncode == 0, run.stdout[-3000:] + run.stderr)
    found = re.search(r"package: wrote (\S+\.zip)", run.stdout)
    return Path(found.group(1)) if found else None


def archive_contents(checks, archive, dist, version):
    top = f"{NAME}-{version}-win32/"
    with zipfile.ZipFile(archive) as z:
        names = z.namelist()
        checks.check("the archive holds exactly the release's files, in sorted order",
                     names == expected_files(dist, version), "\n".join(names))
        checks.check("every entry has the same time", len({i.date_time for i in z.infolist()}) == 1)
        for name in ["nightjar.dll", "verbatim.dll", "annex.dll", "tools/plughost.exe", "tools/tamp.exe"]:
            checks.check(f"{name} is the dist folder's", z.read(top + name) == (dist / Path(name).name).read_bytes())
        for p in (dist / "Plugins").iterdir():
            checks.check(f"Plugins/{p.name} is the dist folder's", z.read(top + f"Plugins/{p.name}") == p.read_bytes())
        install = z.read(top + "INSTALL.txt")
        checks.check("INSTALL.txt has Windows line ends only", install.count(b"\n") == install.count(b"\r\n") > 100)
        checks.check("INSTALL.txt is plain text", not re.search(rb"```|\]\(|\*\*|`", install), install[:400])
        checks.check("INSTALL.txt says which Windows", b"Windows Vista or later" in install)
        checks.check("VERSION is the version, one line", z.read(top + "VERSION") == version.encode() + b"\r\n")
        for name, phrase in LICENCES.items():
            text = z.read(top + f"licences/{name}")
            checks.check(f"licences/{name} holds its text", phrase.encode() in text and b"\r\n" in text, text[:200])


def install_like_moray(work, unpacked):
    """A Moray-like install: MORAY/ holds the host's executable (plughost.exe
    standing in for the modeller's) with Plugins beside it; the DLLs go to a
    plug-in folder of their own, whose name has a space in it."""
    moray = work / "Moray"
    libraries = moray / "Plug-in libraries"
    libraries.mkdir(parents=True)
    shutil.copy(unpacked / "tools" / "plughost.exe", moray / "plughost.exe")
    shutil.copytree(unpacked / "Plugins", moray / "Plugins")
    for dll in ["nightjar.dll", "verbatim.dll", "annex.dll"]:
        shutil.copy(unpacked / dll, libraries / dll)
    return moray, libraries


def runs_installed(checks, build, work, unpacked, version):
    moray, libraries = install_like_moray(work, unpacked)
    status, out, err = plughost(moray, work, "--version")
    checks.check("plughost --version says the release's version", out == f"plughost {version}\n", out + err)
    status, out, err = plughost(moray, work, "info", "--plugins", str(libraries))
    ran_clean(checks, "info", status, out, err)
    checks.check("Nightjar reads the Plugins folder beside the executable",
                 re.search(r"scripts: \S*Moray/Plugins", out) is not None
                 and "6 script(s) read, 0 failed" in out, out)
    for kind in TYPES + ["Verbatim", "Annex"]:
        checks.check(f"the type {kind} is there", f'type "{kind}"' in out, out)
    checks.check("every interface connects", out.count(": connected") == 3 + 7 + 2 and "refused" not in out, out)
    pictures = build / "release"
    pictures.mkdir(exist_ok=True)
    with demo_copy() as scene:
        ran_clean(checks, "export of the demo", *plughost(moray, scene, "export", "demo.json", "--plugins", str(libraries)))
        ran_clean(checks, "the same export from the dist folder",
                  *plughost(build / "dist", scene, "export", "demo.json", "-o", "dist.pov"))
        exported = (scene / "demo.pov").read_text() if (scene / "demo.pov").is_file() else ""
        checks.check("the unpacked files export the demo as the dist folder does",
                     exported and exported == (scene / "dist.pov").read_text())
        png = pictures / "demo.png"
        ran_clean(checks, "render of the demo", *plughost(moray, scene, "render", "demo.json", "--plugins", str(libraries),
                                                          "-o", str(png), "--width", "800", "--height", "600"))
        info = png_info(png) if png.is_file() else None
        checks.check("the render is an 800 x 600 picture, not a blank", info and info[:2] == (800, 600) and info[2] > 64,
                     f"{info}")
    for binary in [*libraries.iterdir(), unpacked / "tools" / "plughost.exe", unpacked / "tools" / "tamp.exe"]:
        imports = {name.lower() for name in pe_names(binary)[1]}
        checks.check(f"{binary.name} imports only system DLLs", imports <= SYSTEM_DLLS, f"{sorted(imports)}")
        checks.check(f"{binary.name} has the version resource {version}", file_version(binary) == version,
                     f"{file_version(binary)}")


def watches(checks, unpacked):
    """The unpacked plughost.exe watches a scene: a changed script runs the
    commands again (a render among them), and the second run sees the change
    (here a failing line)."""
    env = dict(os.environ, PLUGHOST_EXE=str(unpacked / "tools" / "plughost.exe"), PLUGHOST_WATCH_ROUNDS="2")
    where = ["--plugins", ".", "--scripts", "Plugins"]
    status, out, err = plughost(unpacked / "tools", unpacked, "new", "w.json", "Torus", *where)
    checks.check("new exits 0", status == 0, out + err)
    def change():
        with open(unpacked / "Plugins" / "torus.lua", "a") as script:
            script.write('\nerror("changed while watched")\n')
    status, seen = watch_one_change([str(ROOT / "scripts" / "plughost"), "watch", "w.json", "views", "render", *where,
                             "--width", "160", "--height", "120"], unpacked, env, change)
    checks.check("watch says what it runs, twice", len(re.findall(r"^== watch \d\d:\d\d:\d\d: views render w\.json$", seen, re.M)) == 2,
                 seen)
    checks.check("watch names what it waits for",
                 "== watch: waiting for a change of w.json Plugins (Ctrl+C ends)" in seen, seen)
    checks.check("the views ran twice", seen.count("views: wrote w.views.svg") == 2, seen)
    checks.check("and the render, with POV-Ray", seen.count("render: wrote w.png (160 x 120)") == 2, seen)
    checks.check("the second run ran the changed script",
                 seen.count("changed while watched") >= 1 and seen.index("changed while watched") > seen.index("== watch: waiting")
                 and "message box(es) were shown and closed" in seen, seen)
    checks.check("watch ends after the rounds asked for", status == 0, seen)


def main():
    build = Path(sys.argv[1]).resolve()
    dist = build / "dist"
    checks = Checks()
    version = cmake_version()
    archive = build_package(checks, build)
    if not checks.check("the archive is named with the version", archive and archive.name == f"{NAME}-{version}-win32.zip",
                        f"{archive}"):
        checks.finish()
    archive_contents(checks, archive, dist, version)
    first = archive.read_bytes()
    print(f"{archive.name}: {len(first)} bytes")
    # The inputs get new times; the archive must not change.
    for path in dist.rglob("*"):
        os.utime(path)
    again = build_package(checks, build)
    checks.check("a second build gives the same bytes", again and again.read_bytes() == first)
    with tempfile.TemporaryDirectory() as work:
        work = Path(work)
        with zipfile.ZipFile(archive) as z:
            z.extractall(work / "unpacked")
        unpacked = work / "unpacked" / f"{NAME}-{version}-win32"
        runs_installed(checks, build, work, unpacked, version)
        watches(checks, unpacked)
    checks.finish()


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main()
