#!/usr/bin/env python3
"""End-to-end runs through the assembled plug-in folder: the real
nightjar.dll and example scripts, loaded by plughost.exe under wine (through
scripts/plughost, which brings an X display of its own when there is none),
and the real POV-Ray.

    e2e.py examples DIST      every example type loads, draws, exports text POV-Ray
                              parses and round-trips its data, with and without
                              control changes
    e2e.py demo-scene DIST    the demo scene is up to date, and its stored data is
                              exactly what the scripts read and write
    e2e.py demo BUILD_DIR     scripts/demo.sh --no-build makes its pictures
    e2e.py dist DIST          the folder ships spring compressed, and only so
    e2e.py lua32 DIST         an object type that relies on what Lua 3.2 meant
                              (tests/lua32/cog.lua) draws, exports and round-trips
    e2e.py panels DIST        every example type's panel shows the demo objects'
                              values; changes made in the panels, textures chosen
                              in the picker among them, reach the export and the
                              render; pictures of the panels in DIST/../panels
    e2e.py fuzz DIST          scripts/fuzz.sh puts 200 damaged objects of each example
                              type, Verbatim and Annex through load, save, export and
                              views: no crash, no hang, no wrong result
    e2e.py far-geometry DIST  a type that draws at +-1e300 and through NaN
                              (tests/geometry/faraway.lua): the layout, the scene
                              file and the export's camera stay finite and readable
    e2e.py verbatim-annex-panels DIST  a text typed in the Verbatim editor reaches
                              the demo's export and render; a file name chosen
                              with Annex's Browse (the host's browser, and the
                              open-file dialog) reaches the export; pictures of
                              both panels and dialogs in DIST/../panels
    e2e.py verbatim-annex DIST  Verbatim and Annex connect; their example scene
                              writes each located text at its place, renders with
                              the include file's object under the Verbatim sky,
                              round-trips and draws the Annex box; new objects of
                              both kinds export beside a scripted one

Each command starts plughost a few times only: a wine start costs seconds.
"""
import base64
import contextlib
import gzip
import json
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import xml.dom.minidom
import xml.parsers.expat
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
EXAMPLES = ROOT / "examples"
TYPES = ["Torus", "Spring", "Terrain", "Star prism", "Beads", "Vase"]
# The fuzz test takes the framework plug-ins' types too.
FUZZ_TYPES = TYPES + ["Verbatim", "Annex"]


class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, name, ok, detail=""):
        if ok:
            self.passed += 1
        else:
            self.failed += 1
            print(f"FAIL: {name}" + (f"\n  {detail.strip()}" if detail.strip() else ""))
        return ok

    def finish(self):
        print(f"{self.passed} passed, {self.failed} failed")
        sys.exit(1 if self.failed else 0)


def plughost(dist, cwd, *args):
    """Runs scripts/plughost with the folder's plughost.exe; (status, stdout, stderr)."""
    env = dict(os.environ, PLUGHOST_EXE=str(Path(dist) / "plughost.exe"))
    run = subprocess.run([str(ROOT / "scripts" / "plughost"), *args], cwd=cwd, env=env,
                         capture_output=True, text=True)
    return run.returncode, run.stdout, run.stderr


def ran_clean(checks, what, status, out, err):
    """The call succeeded and no script or plug-in opened a message box."""
    checks.check(f"{what} exits 0", status == 0, out + err)
    checks.check(f"{what} opens no message box", "[message box]" not in err, err)


def watch_one_change(command, cwd, env, change):
    """Runs a watch command, makes the change once it waits for the first time,
    and gives its exit code and all it printed once it ended
    (PLUGHOST_WATCH_ROUNDS ends it)."""
    watch = subprocess.Popen(command, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    seen = ""
    for line in watch.stdout:
        seen += line
        if line.startswith("== watch: waiting"):
            change()
            break
    try:
        rest, _ = watch.communicate(timeout=60)
    except subprocess.TimeoutExpired:
        watch.kill()
        rest, _ = watch.communicate()
    return watch.returncode, seen + rest


def round_trips(checks, dist, work, scene, claim="every object's data comes back"):
    """plughost roundtrip of the scene runs clean and gives every object's data back."""
    status, out, err = plughost(dist, work, "roundtrip", scene)
    ran_clean(checks, "roundtrip", status, out, err)
    checks.check(claim, "came back unchanged" in out, out + err)


def made_from_source(checks, name):
    """examples/scenes/NAME.json is what make_scene.py makes of NAME.in.json."""
    scenes = EXAMPLES / "scenes"
    run = subprocess.run([sys.executable, str(scenes / "make_scene.py"), str(scenes / f"{name}.in.json"),
                          "--check", str(scenes / f"{name}.json")], capture_output=True, text=True)
    checks.check(f"{name}.json is made from {name}.in.json as it stands", run.returncode == 0, run.stderr)


def dist_with(dist, work, script):
    """A copy of the dist folder in work with the script among its Plugins."""
    folder = work / "dist"
    shutil.copytree(dist, folder)
    shutil.copy(script, folder / "Plugins")
    return folder


def povray_parses(pov):
    """POV-Ray parses (and renders, tiny) the file; (ok, its complaints)."""
    run = subprocess.run(["povray", f"+I{pov.name}", f"+O{pov.stem}.check.png", "+W64", "+H48",
                          "-D", "Display=off", "+FN"], cwd=pov.parent, capture_output=True, text=True)
    text = run.stdout + run.stderr
    ok = run.returncode == 0 and "Parse Error" not in text and "Fatal error" not in text
    return ok, "\n".join(line for line in text.splitlines() if "rror" in line or "line" in line)[-2000:]


def sections(export):
    """The export text of each object, after the line the plug-in writes before it."""
    parts = re.split(r"^// (\w+)\n", export, flags=re.M)
    return dict(zip(parts[1::2], parts[2::2]))


def segment_counts(views_output):
    return {name: int(n) for name, n in re.findall(r"^  (\w+) \(.*?\): (\d+) segments", views_output, re.M)}


def png_rows(data):
    """The filtered pixel rows of a PNG's bytes: its IDAT chunks joined and decompressed."""
    joined, at = b"", 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        if kind == b"IDAT":
            joined += data[at + 8:at + 8 + length]
        at += 12 + length
    return zlib.decompress(joined)


def png_info(path):
    """(width, height, distinct byte values of the pixel rows) of a PNG, or None."""
    data = Path(path).read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    width, height = struct.unpack(">II", data[16:24])
    return width, height, len(set(png_rows(data)))


def png_pixels(path):
    """(width, height, rows of (r, g, b)) of an 8-bit RGB or RGBA PNG that is not interlaced."""
    data = Path(path).read_bytes()
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", data[16:29])
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(f"{path}: not an 8-bit RGB(A) PNG")
    step = 3 if colour == 2 else 4
    raw = png_rows(data)
    stride = width * step
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - step] if x >= step else 0
            up, corner = previous[x], previous[x - step] if x >= step else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([tuple(line[x:x + 3]) for x in range(0, stride, step)])
        previous = line
    return width, height, rows


def well_formed(path):
    try:
        xml.dom.minidom.parse(str(path))
        return True
    except (OSError, xml.parsers.expat.ExpatError):
        return False


# The second object of each type gets control changes through fnValueChanged
# (--raw-value: check boxes, lists and buttons as well as number fields); the
# checks say what each object must draw and write. Ids count from 5 in the
# order getDialog adds the controls.
EXAMPLE_CASES = [
    # object, --raw-value settings, wireframe segments, [(export text, times or None for any)]
    ("Torus001", [], 96, [("torus { 1, 0.25", 1), ("sturm", 0)]),
    ("Spring001", [], 5 * 16, [("sphere_sweep { linear_spline 81,", 1)]),
    ("Terrain001", [], 2 * 16 * 16 + 2 * 16, [("triangle {", 2 * 16 * 16)]),
    ("Star_prism001", [], 10 * 3, [("triangle {", 10 * 4)]),
    ("Beads001", [], 7 * 396, [("sphere {", 7)]),
    ("Vase001", [], 5 * 12 + 12 * 4 + 2 * 12 + 36, [("lathe {", 1), ("difference {", 1), ("cylinder {", 2)]),
    ("Torus002", ["8=1"], 96, [("sturm", 1)]),                            # check box
    ("Spring002", ["8=3", "10=1"], 3 * 8, [("sphere_sweep { linear_spline 25,", 1)]),  # list: Coarse
    ("Terrain002", ["7=4", "11=1"], 2 * 4 * 4 + 2 * 4, [("triangle {", 32), ("<0,0,0.5>", None)]),  # radio: Ripples
    ("Star_prism002", ["6=7", "10=1"], 14 * 3 + 12, [("triangle {", 14 * 4)]),  # check box: the box
    ("Beads002", ["6=12", "10=0"], 7 * 396, [("sphere {", 7)]),            # the button resets the 12 to 7
    ("Vase002", ["7=0"], 5 * 12 + 12 * 4 + 2 * 12, [("cylinder {", 1)]),   # no foot
]


def examples(dist):
    checks = Checks()
    with tempfile.TemporaryDirectory() as work:
        work = Path(work)
        values = [arg for name, settings, _, _ in EXAMPLE_CASES for s in settings
                  for arg in ("--raw-value", f"{name}:{s}")]
        ran_clean(checks, "new", *plughost(dist, work, "new", "examples.json", *TYPES, *TYPES, *values))

        status, out, err = plughost(dist, work, "views", "examples.json", "--png")
        ran_clean(checks, "views", status, out, err)
        counts = segment_counts(out)
        for name, _, segments, _ in EXAMPLE_CASES:
            checks.check(f"{name} draws {segments} segments", counts.get(name) == segments,
                         f"it drew {counts.get(name)}")
        checks.check("the views are a PNG", (work / "examples.views.png").is_file()
                     and png_info(work / "examples.views.png") is not None)

        ran_clean(checks, "export", *plughost(dist, work, "export", "examples.json"))
        pov = work / "examples.pov"
        if checks.check("export wrote examples.pov", pov.is_file()):
            ok, complaints = povray_parses(pov)
            checks.check("POV-Ray parses the export", ok, complaints)
            text = sections(pov.read_text())
            for name, _, _, expected in EXAMPLE_CASES:
                section = text.get(name, "")
                checks.check(f"{name} is exported with its texture and transforms",
                             "material {" in section and "translate <" in section, section[:300])
                for piece, times in expected:
                    found = section.count(piece)
                    checks.check(f"{name} writes {piece!r} " + ("" if times is None else f"{times} times"),
                                 found > 0 if times is None else found == times, f"found {found} times")

        round_trips(checks, dist, work, "examples.json")
    checks.finish()


def demo_scene(dist):
    checks = Checks()
    scenes = EXAMPLES / "scenes"
    made_from_source(checks, "demo")
    with tempfile.TemporaryDirectory() as work:
        work = Path(work)
        shutil.copy(scenes / "demo.json", work / "demo.json")
        # Loading runs each script's load on the written data and saving its
        # save: the bytes come back only if the data has the scripts' layout.
        ran_clean(checks, "save", *plughost(dist, work, "save", "demo.json", "-o", "resaved.json"))
        written = {o["name"]: o["data"] for o in json.loads((work / "demo.json").read_text())["objects"]}
        if checks.check("save wrote the scene", (work / "resaved.json").is_file()):
            saved = {o["name"]: re.sub(r"\s", "", o.get("data", ""))
                     for o in json.loads((work / "resaved.json").read_text())["objects"]}
            for name, data in written.items():
                checks.check(f"{name}: the script stores what the scene gave it", saved.get(name) == data,
                             f"written {data}\n  saved   {saved.get(name)}")
        round_trips(checks, dist, work, "demo.json", "the demo's data comes back")
    checks.finish()


def demo(build):
    checks = Checks()
    with tempfile.TemporaryDirectory() as work:
        work = Path(work)
        env = dict(os.environ, BUILD_DIR=str(build), DEMO_DIR=str(work))
        run = subprocess.run(["bash", str(ROOT / "scripts" / "demo.sh"), "--no-build"], env=env,
                             capture_output=True, text=True)
        checks.check("the demo exits 0", run.returncode == 0, run.stdout + run.stderr)
        checks.check("the demo opens no message box", "[message box]" not in run.stderr, run.stderr)
        pictures = [("render", "demo.png", (800, 600)), ("views", "demo.views.png", (1000, 1040))]
        for what, name, size in pictures:
            path = work / name
            checks.check(f"the demo names its {what}", str(path) in run.stdout, run.stdout)
            info = png_info(path) if path.is_file() else None
            checks.check(f"the {what} is a {size[0]} x {size[1]} PNG", info is not None and info[:2] == size,
                         f"{info}")
            checks.check(f"the {what} is a picture, not a blank", info is not None and info[2] > 64, f"{info}")
        svg = work / "demo.views.svg"
        checks.check("the views are a well-formed SVG", well_formed(svg))
        pov = work / "demo.pov"
        if checks.check("the export sits beside the render", pov.is_file()):
            text = pov.read_text()
            scene = json.loads((EXAMPLES / "scenes" / "demo.in.json").read_text())
            for entry in scene["objects"]:
                texture = entry["fields"].get("texture")
                if texture:
                    checks.check(f"{entry['name']} wears {texture}", f"material {{ {texture} }}" in text)
            checks.check("the sky comes from Verbatim", "// Sky\n" in text and "sky_sphere {" in text)
            checks.check("the lighthouse comes from Annex",
                         'union {  // Lighthouse\n  #include "lighthouse.inc"' in text)
            checks.check("the vase is declared once and referenced",
                         "#declare Vase = object {" in text and "  object { Vase }" in text)
    checks.finish()


def dist_folder(dist):
    checks = Checks()
    plugins = Path(dist) / "Plugins"
    source = EXAMPLES / "Plugins"
    tamp = plugins / "spring.tamp"
    checks.check("spring ships as spring.tamp", tamp.is_file())
    checks.check("and not as spring.lua as well, which would make a second Spring type",
                 not (plugins / "spring.lua").exists())
    if tamp.is_file():
        checks.check("spring.tamp is gzip holding spring.lua",
                     gzip.decompress(tamp.read_bytes()) == (source / "spring.lua").read_bytes())
    for script in sorted(source.glob("*.lua")):
        if script.stem != "spring":
            shipped = plugins / script.name
            checks.check(f"{script.name} ships as it is",
                         shipped.is_file() and shipped.read_bytes() == script.read_bytes())
    checks.finish()


def lua32_type(dist):
    """A copy of the folder with tests/lua32/cog.lua among its scripts: its
    comparisons give 1 or nil, gsub as an argument gives only its text, and
    the spokes are closures made in a loop, each with its own %a."""
    checks = Checks()
    with tempfile.TemporaryDirectory() as work:
        work = Path(work)
        folder = dist_with(dist, work, ROOT / "tests" / "lua32" / "cog.lua")
        ran_clean(checks, "new", *plughost(folder, work, "new", "cog.json", "Cog", "Cog",
                                           "--value", "Cog002:6=3", "--value", "Cog002:7=9"))
        status, out, err = plughost(folder, work, "views", "cog.json")
        ran_clean(checks, "views", status, out, err)
        counts = segment_counts(out)
        for name, segments in (("Cog001", 2 * 12 + 6), ("Cog002", 2 * 12 + 9)):
            checks.check(f"{name} draws {segments} segments", counts.get(name) == segments,
                         f"it drew {counts.get(name)}")
        ran_clean(checks, "export", *plughost(folder, work, "export", "cog.json"))
        pov = work / "cog.pov"
        if checks.check("export wrote cog.pov", pov.is_file()):
            ok, complaints = povray_parses(pov)
            checks.check("POV-Ray parses the export", ok, complaints)
            text = sections(pov.read_text())
            for name, piece, times in (("Cog001", "#declare cog_spokes = 6;\n", 1), ("Cog001", "// a small cog", 1),
                                       ("Cog002", "#declare cog_spokes = 9;\n", 1), ("Cog002", "// a small cog", 0),
                                       ("Cog002", "<0,0,0.1>, 3\n", 1)):
                found = text.get(name, "").count(piece)
                checks.check(f"{name} writes {piece!r} {times} times", found == times, f"found {found} times")
        round_trips(checks, folder, work, "cog.json")
    checks.finish()


def fuzz(dist):
    checks = Checks()
    with tempfile.TemporaryDirectory() as work:
        env = dict(os.environ, PLUGHOST_EXE=str(Path(dist) / "plughost.exe"))
        run = subprocess.run(["bash", str(ROOT / "scripts" / "fuzz.sh"), "--count", "200", "--chunk", "200",
                              "--jobs", "3", "-o", str(Path(work) / "cases"), *FUZZ_TYPES],
                             cwd=work, env=env, capture_output=True, text=True)
        checks.check("fuzz.sh exits 0", run.returncode == 0, run.stdout + run.stderr)
        for name in FUZZ_TYPES:
            checks.check(f"{name}: every object held up",
                         re.search(rf"^  {re.escape(name)} +200 objects, 0 crashes, 0 hangs, 0 wrong, ",
                                   run.stdout, re.M), run.stdout)
        checks.check("the time for a million of each is told", "a million objects of each type: " in run.stdout,
                     run.stdout)
    checks.finish()


def far_geometry(dist):
    """Lines at +-1e300 and through NaN are left out of what plughost lays out,
    frames and draws; every number it writes is finite and reads back."""
    checks = Checks()
    with tempfile.TemporaryDirectory() as work:
        work = Path(work)
        folder = dist_with(dist, work, ROOT / "tests" / "geometry" / "faraway.lua")
        ran_clean(checks, "new", *plughost(folder, work, "new", "far.json", "FarAway", "Torus", "FarAway"))
        text = (work / "far.json").read_text() if (work / "far.json").is_file() else ""
        checks.check("the scene file holds no null, inf or nan",
                     text and not re.search(r"null|inf|nan", text, re.I), text)
        scene = json.loads(text) if text else {"objects": []}
        xs = [o["translate"][0] for o in scene["objects"]]
        checks.check("the objects stand side by side, a unit square's width and a gap apart",
                     len(xs) == 3 and xs[0] == 0 and 1 < xs[1] < 10 and xs[1] < xs[2] < 20, f"{xs}")
        status, out, err = plughost(folder, work, "views", "far.json")
        ran_clean(checks, "views", status, out, err)
        checks.check("the views leave the far and NaN lines out and say so",
                     out.count("FarAway (FarAway)") == 0 and
                     out.count(": 4 segments (4 not finite or too far out, left out)") == 2, out)
        ran_clean(checks, "export", *plughost(folder, work, "export", "far.json"))
        pov = (work / "far.pov").read_text() if (work / "far.pov").is_file() else ""
        camera = re.search(r"^camera \{.*?^\}", pov, re.S | re.M)
        lights = re.findall(r"^light_source \{ <[^>]*>", pov, re.M)
        coordinates = [c for v in re.findall(r"<([^>]*)>", (camera.group(0) if camera else "") + "".join(lights))
                       for c in v.split(",")]

        def near(c):
            try:
                return math.isfinite(float(c)) and abs(float(c)) < 1000
            except ValueError:
                return False
        checks.check("the camera and lights are finite and near the scene",
                     camera and len(lights) == 2 and len(coordinates) == 18 and all(map(near, coordinates)),
                     pov[:800])
        if pov:
            ok, complaints = povray_parses(work / "far.pov")
            checks.check("POV-Ray parses the export", ok, complaints)
        round_trips(checks, folder, work, "far.json", "the scene reads back and every object's data comes back")
    checks.finish()


def pe_names(path):
    """(export names, imported DLL names) of a 32-bit Windows library."""
    data = Path(path).read_bytes()
    u16 = lambda at: struct.unpack_from("<H", data, at)[0]
    u32 = lambda at: struct.unpack_from("<I", data, at)[0]
    pe = u32(0x3C)
    sections_at = pe + 24 + u16(pe + 20)
    sections = [(u32(at + 12), u32(at + 8), u32(at + 20))
                for at in range(sections_at, sections_at + 40 * u16(pe + 6), 40)]

    def offset(rva):
        for start, size, raw in sections:
            if start <= rva < start + size:
                return raw + rva - start
        raise ValueError(f"{path}: address {rva:#x} is in no section")

    def text(rva):
        at = offset(rva)
        return data[at:data.index(b"\0", at)].decode("ascii")

    export_rva, import_rva = u32(pe + 24 + 96), u32(pe + 24 + 104)
    exports = []
    if export_rva:
        table = offset(export_rva)
        names = offset(u32(table + 32))
        exports = [text(u32(names + 4 * i)) for i in range(u32(table + 24))]
    imports = []
    at = offset(import_rva) if import_rva else None
    while at is not None and any(data[at:at + 20]):
        imports.append(text(u32(at + 12)))
        at += 20
    return exports, imports


SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "comdlg32.dll", "comctl32.dll", "msvcrt.dll"}

# What the info command must say about the framework plug-ins.
FRAMEWORK_INTERFACES = {
    "verbatim.dll": ["[0] object type, revision 112: connected", "[1] scene services, revision 204: connected"],
    "annex.dll": ["[0] object type, revision 113: connected", "[1] scene services, revision 210: connected",
                  "[2] auxiliary, revision 100: connected"],
}


def verbatim_annex(dist):
    checks = Checks()
    for dll in FRAMEWORK_INTERFACES:
        exports, imports = pe_names(Path(dist) / dll)
        checks.check(f"{dll} exports exactly GetDLLInfo and GetInterfaceFunctions, undecorated",
                     sorted(exports) == ["GetDLLInfo", "GetInterfaceFunctions"], f"{exports}")
        checks.check(f"{dll} imports only system DLLs", {name.lower() for name in imports} <= SYSTEM_DLLS,
                     f"{imports}")
    status, out, err = plughost(dist, ROOT, "info")
    ran_clean(checks, "info", status, out, err)
    for dll, lines in FRAMEWORK_INTERFACES.items():
        block = out.split(dll + ":", 1)[1].split(".dll:", 1)[0] if dll + ":" in out else ""
        for line in lines:
            checks.check(f"info lists {dll} {line}", line in block, out)
    checks.check("Annex's auxiliary interface is bound to its object type",
                 "bound to object type b9eb41533314a345" in out, out)

    scenes = EXAMPLES / "scenes"
    made_from_source(checks, "verbatim_annex")
    # The example texts open in the code editor as lines: an edit field breaks
    # lines only at carriage return and line feed.
    for scene in ("demo.json", "verbatim_annex.json"):
        for entry in json.loads((scenes / scene).read_text())["objects"]:
            if entry["type"] == "Verbatim":
                code = base64.b64decode(entry["data"])[17:]
                checks.check(f"{scene}: {entry['name']}'s text breaks its lines with CR LF",
                             code.count(b"\n") == code.count(b"\r\n"),
                             repr(code[:120]))
    with tempfile.TemporaryDirectory() as work:
        work = Path(work)
        status, out, err = plughost(dist, work, "render", str(scenes / "verbatim_annex.json"), "-o",
                                    str(work / "va.png"))
        ran_clean(checks, "render", status, out, err)
        pov = work / "va.pov"
        text = pov.read_text() if pov.is_file() else ""
        # Each located text at its phase: the places plughost's export gives them.
        order = ["#version 3.7;", "// Sky\n// A sky", "sky_sphere {", "global_settings", "// Textures",
                 "// SeaTexture\n#declare", "// Haze\nfog {", "// Objects", "// Sea\nplane",
                 "union {  // Lighthouse\n", "// LifeRing", "// Note\n// Made with"]
        places = [text.find(piece) for piece in order]
        checks.check("the located texts stand at their places, in order",
                     all(p >= 0 for p in places) and places == sorted(places),
                     "\n".join(f"{p:6} {piece}" for p, piece in zip(places, order)))
        checks.check("the lighthouse's union is completed and closed by the host",
                     '  #include "lighthouse.inc"\n  scale <1,1,-1>\n  rotate <90,0,0>\n  scale <1,1,1>\n'
                     '  rotate <0,0,0>\n  translate <0.4,1.2,0>\n}\n' in text, text)
        checks.check("the note ends the export", text.rstrip().endswith("and Nightjar (the life ring)."),
                     text[-300:])
        if checks.check("the render is written", (work / "va.png").is_file()):
            width, height, rows = png_pixels(work / "va.png")
            sky = rows[height // 20][width // 2]
            checks.check("the Verbatim sky is blue at the top", sky[2] > sky[0] + 60, f"{sky}")
            # The lighthouse (the include file's object) stands right of the middle, red and white.
            region = [rows[y][x] for y in range(height * 3 // 10, height * 6 // 10)
                      for x in range(width // 2, width * 7 // 10)]
            red = sum(1 for r, g, b in region if r > 150 and g < 90 and b < 90)
            checks.check("the lighthouse's red bands are in the picture", red > 200, f"{red} red pixels")
        round_trips(checks, dist, work, str(scenes / "verbatim_annex.json"))
        status, out, err = plughost(dist, work, "views", str(scenes / "verbatim_annex.json"), "-o",
                                    str(work / "va.views.svg"))
        ran_clean(checks, "views", status, out, err)
        checks.check("the views draw the Annex box and report its mesh",
                     "Lighthouse (Annex): 12 segments, mesh of 8 vertices, 12 edges, 6 normals, 6 faces (result 0)"
                     in out, out)
        checks.check("a Verbatim object draws nothing", "Sky (Verbatim): 0 segments" in out, out)
        # New objects of the three kinds side by side: made, exported, kept.
        status, out, err = plughost(dist, work, "new", "new.json", "Verbatim", "Annex", "Torus")
        ran_clean(checks, "new", status, out, err)
        status, out, err = plughost(dist, work, "export", "new.json")
        ran_clean(checks, "export of new objects", status, out, err)
        text = (work / "new.pov").read_text() if (work / "new.pov").is_file() else ""
        checks.check("a new Verbatim object writes its empty text among the objects",
                     "\n\n// Verbatim001\n\n\n" in text, text)
        checks.check("a new Annex object opens a union the host closes",
                     'union {  // Annex1\n  #include ""\n  scale <1,1,1>\n' in text, text)
    checks.finish()


# What each example type's panel shows for its object of the demo scene
# (plughost's listing of the panel: "id kind label: value").
PANEL_SHOWS = {
    "Ring": ['8     check box "Sturm root solver": ticked', '10    text: "Gold"'],
    "Coil": ['10    list: "Fine" (entry 2 of 3)', '12    text: "Copper"'],
    "Ground": ['9     radio button "Waves": clear', '12    radio button "Formula": ticked',
               '13    field "z = (x, y in -1..1)": "max(0, y - 0.25)^2 * (1 + 0.3 * cos(5 * x))"',
               '15    text: "Meadow"'],
    "Star": ['10    check box "Show bounding box": clear', '12    text: "Ruby"'],
    "Necklace": ['10    button "Reset to defaults"', '12    text: "Pearl"'],
    "Vase": ['6     field "Profile: radius height ...": "0.35 0  0.55 0.4  0.45 0.9  0.25 1.25  0.3 1.5"',
             '9     text: "Porcelain"'],
}

# Changes made through the panels, one object after the other, and what each
# object's export must then hold (or no longer hold).
PANEL_CHANGES = [
    # object, actions, in its export, not in its export
    ("Ring", ["click:Texture", "dialog:Select Texture", "select:3=Ruby", "click:OK", "uncheck:Sturm root solver"],
     ["material { Ruby }"], ["material { Gold }", "sturm"]),
    ("Coil", ["select:10=Coarse", "click:Texture", "dialog:Select Texture", "click:Cancel"],
     ["sphere_sweep { linear_spline 65,", "material { Copper }"], ["linear_spline 289,"]),
    ("Ground", ["click:Waves"], ["material { Meadow }"], []),
    ("Star", ["click:Texture", "dialog:Select Texture", "dblclick:3=Gold"], ["material { Gold }"], ["Ruby"]),
    ("Necklace", ["click:Reset to defaults"], ["material { Pearl }"], []),
    ("Vase", ["type:6=0.3 0  0.5 1  0.2 2", "click:Texture", "dialog:Select Texture", "click:Clear"],
     ["lathe {"], ["Porcelain"]),
]


# Where the panel tests leave their pictures, beside the dist folder.
def panel_pictures(dist):
    pictures = dist.parent / "panels"
    pictures.mkdir(exist_ok=True)
    return pictures


# A scratch folder with the demo scene and the include file its Annex names.
@contextlib.contextmanager
def demo_copy():
    scenes = EXAMPLES / "scenes"
    with tempfile.TemporaryDirectory() as work:
        work = Path(work)
        shutil.copy(scenes / "demo.json", work / "demo.json")
        shutil.copy(scenes / "lighthouse.inc", work / "lighthouse.inc")
        yield work


def panels(dist):
    checks = Checks()
    pictures = panel_pictures(dist)
    with demo_copy() as work:
        # Each panel as it shows its object; the torus's with the picker opened
        # and cancelled, which leaves the object as it was.
        for name, shows in PANEL_SHOWS.items():
            shot = pictures / f"panel-{name.lower()}.png"
            opens = ["click:Texture", "dialog:Select Texture", "click:Cancel"] if name == "Ring" else []
            status, out, err = plughost(dist, work, "panel", "demo.json", name, *opens, "--shot", str(shot))
            ran_clean(checks, f"the panel of {name}", status, out, err)
            for line in shows:
                checks.check(f"the panel of {name} shows {line.split(None, 1)[1]}", f"  {line}\n" in out, out)
            info = png_info(shot) if shot.is_file() else None
            checks.check(f"the picture of {name}'s panel is one", info is not None and info[2] > 16, f"{info}")
        # The picker as it opened, and over the panel's window as the screen
        # showed them (the window reaches out beside the picker).
        opened, screen = pictures / "panel-ring.dialog1.png", pictures / "panel-ring.dialog1.screen.png"
        if checks.check("both pictures of the picker are written", opened.is_file() and screen.is_file()):
            picker_w, picker_h, _ = png_pixels(opened)
            screen_w, screen_h, _ = png_pixels(screen)
            checks.check("the picture over the panel holds more than the picker",
                         screen_w >= picker_w and screen_h >= picker_h and screen_w * screen_h > picker_w * picker_h,
                         f"{picker_w}x{picker_h} in {screen_w}x{screen_h}")

        actions = [word for name, words, _, _ in PANEL_CHANGES
                   for word in ([] if name == PANEL_CHANGES[0][0] else [f"object:{name}"]) + words]
        status, out, err = plughost(dist, work, "panel", "demo.json", PANEL_CHANGES[0][0], *actions,
                                    "-o", "changed.json")
        ran_clean(checks, "the panel changes", status, out, err)
        checks.check("a picker cancelled changes nothing", "fnObjectChanged(Coil, 12)" in out
                     and out.count("fnObjectChanged(Coil, 12)") == 1, out)

        for scene in ("demo", "changed"):
            status, out, err = plughost(dist, work, "render", f"{scene}.json", "-o", f"{scene}.png",
                                        "--width", "160", "--height", "120")
            ran_clean(checks, f"the {scene} scene renders", status, out, err)
        def objects(pov):
            """Each object's text: its section, or its declaration (the vase is declared)."""
            text = pov.read_text() if pov.is_file() else ""
            found = sections(text)
            found.update(re.findall(r"^#declare (\w+) = object \{\n(.*?)^\}$", text, re.M | re.S))
            return found
        before, after = objects(work / "demo.pov"), objects(work / "changed.pov")
        for name, _, present, absent in PANEL_CHANGES:
            section = after.get(name, "")
            checks.check(f"{name} is exported anew after its panel changed",
                         section and section != before.get(name), section[:300])
            for piece in present:
                checks.check(f"{name} writes {piece!r}", piece in section, section[:300])
            for piece in absent:
                checks.check(f"{name} no longer writes {piece!r}", piece not in section, section[:300])
        if (work / "demo.png").is_file() and (work / "changed.png").is_file():
            _, _, a = png_pixels(work / "demo.png")
            _, _, b = png_pixels(work / "changed.png")
            differ = sum(1 for ra, rb in zip(a, b) for pa, pb in zip(ra, rb) if pa != pb)
            checks.check("the changes show in the render", differ > 200, f"{differ} pixels differ")
            shutil.copy(work / "demo.png", pictures / "render-before.png")
            shutil.copy(work / "changed.png", pictures / "render-after.png")
    checks.finish()


# A sky typed into the Verbatim editor: warm where the demo's sky is blue.
TYPED_SKY = """// An evening sky, typed into the editor.
sky_sphere {
  pigment {
    gradient z
    color_map {
      [0.0 color rgb <1.0,0.62,0.30>]
      [0.3 color rgb <0.95,0.42,0.25>]
      [1.0 color rgb <0.45,0.15,0.30>]
    }
  }
}
"""


def verbatim_annex_panels(dist):
    checks = Checks()
    pictures = panel_pictures(dist)
    with demo_copy() as work:
        (work / "sky.txt").write_text(TYPED_SKY)
        (work / "beacon.inc").write_text("// chosen in the open-file dialog\n")

        # Verbatim: the sky's text replaced in the code editor, then OK.
        status, out, err = plughost(dist, work, "panel", "demo.json", "Sky", "click:Verbatim", "dialog:Verbatim",
                                    "type:1011=@sky.txt", "click:OK", "--shot", str(pictures / "verbatim-panel.png"),
                                    "-o", "typed.json")
        ran_clean(checks, "the Verbatim editor", status, out, err)
        checks.check("the panel shows the sky's location", '1014  radio button "Beginning of Export": ticked' in out,
                     out)
        checks.check("OK in the editor tells the host once", out.count("fnInvalidate(1, 0)") == 1, out)

        # Annex: Browse through the host's browser, which starts at the current name.
        status, out, err = plughost(dist, work, "panel", "demo.json", "Lighthouse", "click:Browse",
                                    "--browse", "beacon.inc", "--shot", str(pictures / "annex-panel.png"),
                                    "-o", "browsed.json")
        ran_clean(checks, "Browse with the host's browser", status, out, err)
        checks.check("the host's browser gets 13, the current name and 10",
                     'fnBrowseFile(13, "lighthouse.inc", 10) answered 0: "beacon.inc"' in out, out)
        checks.check("the panel shows the chosen name",
                     '1016  field "Filename:": "beacon.inc"' in out.split("after the actions")[-1],
                     out)

        # Annex: "Use Moray Browse" cleared in the settings, then Browse opens the
        # open-file dialog, which is given the file's full path (its start folder
        # is the one wine remembers).
        beacon = "Z:" + str(work / "beacon.inc").replace("/", "\\")
        status, out, err = plughost(dist, work, "panel", "demo.json", "Lighthouse", "click:Advanced",
                                    "dialog:Annex Advanced Settings", "uncheck:Use Moray Browse", "click:OK",
                                    "click:Browse", "dialog:Select POV-Ray Include File",
                                    f"type:File name={beacon}", "click:Open",
                                    "--shot", str(pictures / "annex-dialogs.png"), "-o", "picked.json")
        ran_clean(checks, "Browse with the open-file dialog", status, out, err)
        checks.check("the settings show the corners with four decimals",
                     '1024  field "Z:": "2.3100"' in out and '1019  field "X:": "-0.5000"' in out, out)
        # Each row reads "X: [ ] Y: [ ] Z: [ ]", the labels after their fields in the template.
        checks.check("a label names the field right of it, not the one left of it",
                     '1020  field "Y:": "-0.5000"' in out and '1023  field "Y:": "0.5000"' in out, out)
        checks.check("every label of the settings names its field",
                     all(f'{id}  field "{label}:"' in out for id, label in
                         ((1019, "X"), (1020, "Y"), (1021, "Z"), (1022, "X"), (1023, "Y"), (1024, "Z"))), out)
        checks.check("the name's label above its field names it", '1016  field "Filename:"' in out, out)
        checks.check("OK in the settings asks for one redraw",
                     "fnObjectChanged: Lighthouse code 12 (redraw), 1 call" in out, out)

        # Fields found by the labels that name them, wherever the dialog puts them.
        status, out, err = plughost(dist, work, "panel", "demo.json", "Lighthouse", "type:Filename=beacon.inc",
                                    "click:Advanced", "dialog:Annex Advanced Settings", "type:Z=1.7",
                                    "type:X=0.25", "click:OK", "-o", "labelled.json")
        ran_clean(checks, "typing into fields named by their labels", status, out, err)
        status, out, err = plughost(dist, work, "panel", "labelled.json", "Lighthouse", "click:Advanced",
                                    "dialog:Annex Advanced Settings", "click:Cancel")
        checks.check("the values typed by label were stored",
                     '1016  field "Filename:": "beacon.inc"' in out and '1021  field "Z:": "1.7000"' in out
                     and '1019  field "X:": "0.2500"' in out, out)
        checks.check("the host's browser is not asked once Use Moray Browse is off", "fnBrowseFile" not in out, out)

        for scene in ("demo", "typed"):
            status, out, err = plughost(dist, work, "render", f"{scene}.json", "-o", f"{scene}.png",
                                        "--width", "320", "--height", "240")
            ran_clean(checks, f"the {scene} scene renders", status, out, err)
        for scene in ("browsed", "picked"):
            ran_clean(checks, f"the {scene} scene exports", *plughost(dist, work, "export", f"{scene}.json"))

        def export(scene):
            pov = work / f"{scene}.pov"
            return pov.read_text() if pov.is_file() else ""
        typed = export("typed")
        checks.check("the typed text reaches the export at the beginning, line by line",
                     "\n// Sky\n" + TYPED_SKY in typed.replace("\r\n", "\n")
                     and typed.find("// Sky") < typed.find("global_settings"), typed[:600])
        checks.check("the demo's own sky is gone", "pale horizon" not in typed and "pale horizon" in export("demo"))
        if (work / "demo.png").is_file() and (work / "typed.png").is_file():
            # The top rows where the demo shows its blue sky (the ground reaches
            # the top edge in places) show the typed sky instead.
            width, height, before = png_pixels(work / "demo.png")
            _, _, after = png_pixels(work / "typed.png")
            sky = [(x, y) for y in range(height // 20) for x in range(width) if before[y][x][2] > before[y][x][0] + 60]
            warm = sum(1 for x, y in sky if after[y][x][0] > after[y][x][2] + 60)
            checks.check("the demo's sky fills most of the top rows", len(sky) > width * (height // 20) // 2,
                         f"{len(sky)} blue pixels")
            # (a few pixels at the lighthouse's lamp and the ground's edge blend with the sky)
            checks.check("the typed sky shows where the demo's sky was", warm >= len(sky) * 0.98, f"{warm} of {len(sky)}")
            shutil.copy(work / "typed.png", pictures / "verbatim-typed-sky.png")

        def lighthouse(scene):
            found = re.search(r"^union \{  // Lighthouse\n(.*?)^\}$", export(scene), re.M | re.S)
            return found.group(1) if found else ""
        browsed = lighthouse("browsed")
        checks.check("the name from the host's browser reaches the export",
                     '  #include "beacon.inc"\n' in browsed and "lighthouse.inc" not in export("browsed"), browsed)
        picked = lighthouse("picked")
        checks.check("the path chosen in the open-file dialog reaches the export",
                     f'  #include "{beacon}"\n' in picked, f"{beacon}\n{picked}")
    checks.finish()


def terrain_data(formula, cells=16):
    """A Terrain object's stored data: size, cells, height, shape 4 (the formula), formula, texture."""
    text = formula.encode()
    return base64.b64encode(struct.pack("<did", 4.0, cells, 0.5) + bytes([4]) +
                            struct.pack("<i", len(text)) + text + struct.pack("<i", 0)).decode()


def hostile_scene(dist):
    """A crafted scene file whose Terrain formula has a million terms draws its
    views and exports in the time of a flat ground; a formula the panel could
    hold still draws; a key written twice is refused."""
    checks = Checks()
    with tempfile.TemporaryDirectory() as work:
        work = Path(work)
        scene = {"format": "plughost-scene-1", "objects": [
            {"type": "Terrain", "name": "Crafted", "data": terrain_data("x" + "+x" * 999_999)},
            {"type": "Terrain", "name": "Fitting", "data": terrain_data("x+y" + "+x*y" * 60)},
        ]}
        (work / "crafted.json").write_text(json.dumps(scene))
        for command in ("views", "export"):
            start = time.monotonic()
            status, out, err = plughost(dist, work, command, "crafted.json")
            print(f"{command} of a Terrain formula of 1,000,000 terms: {time.monotonic() - start:.1f} s")
            ran_clean(checks, command, status, out, err)
            if command == "views":
                counts = segment_counts(out)
                for name in ("Crafted", "Fitting"):
                    checks.check(f"{name} draws its 16 x 16 cells", counts.get(name) == 2 * 16 * 16 + 2 * 16,
                                 f"it drew {counts.get(name)}")
        pov = (work / "crafted.pov").read_text() if (work / "crafted.pov").is_file() else ""
        crafted, fitting = sections(pov).get("Crafted", ""), sections(pov).get("Fitting", "")
        heights = {name: re.findall(r",(-?[\d.e+-]+)>", "".join(re.findall(r"^triangle .*$", text, re.M)))
                   for name, text in (("Crafted", crafted), ("Fitting", fitting))}
        checks.check("the crafted formula leaves the ground flat",
                     heights["Crafted"] and set(heights["Crafted"]) == {"0"}, crafted[:300])
        checks.check("a formula the panel holds shapes the ground", set(heights["Fitting"]) - {"0"}, fitting[:300])

        # A key written twice is refused with its place: the parser alone would
        # keep the last "objects" (an empty list) and save a scene of no objects.
        objects = json.dumps(scene["objects"][1:])
        for name, text, place in (
                ("objects", f'{{"objects": {objects}, "objects": []}}', 'the key "objects" appears twice'),
                ("name", '{"objects": [{"type": "Torus", "name": "A", "name": "B"}]}',
                 'objects[0]: the key "name" appears twice')):
            (work / "twice.json").write_text(text)
            status, out, err = plughost(dist, work, "save", "twice.json", "-o", "twice-saved.json")
            checks.check(f'"{name}" twice: save fails with the place named',
                         status == 1 and f"twice.json: {place}" in err, f"{status}\n{out}{err}")
            checks.check(f'"{name}" twice: nothing is saved', not (work / "twice-saved.json").exists())
    checks.finish()


COMMANDS = {"examples": examples, "demo-scene": demo_scene, "demo": demo, "dist": dist_folder,
            "lua32": lua32_type, "far-geometry": far_geometry, "fuzz": fuzz, "verbatim-annex": verbatim_annex, "panels": panels,
            "verbatim-annex-panels": verbatim_annex_panels, "hostile-scene": hostile_scene}

if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in COMMANDS:
        sys.exit(__doc__)
    COMMANDS[sys.argv[1]](Path(sys.argv[2]).resolve())
