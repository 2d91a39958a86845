#!/usr/bin/env python3
"""A script author's workflow through the assembled folder (dist/), with the
scripts in a folder of the author's own (--scripts), as a user meets it: the
usual mistakes made on purpose in copies of workflow/stairs.lua, and what
plughost says about each.

    workflow.py DIST

Each case starts plughost once or twice: a wine start costs about a second.
"""
import base64
import gzip
import json
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from e2e import ROOT, Checks, plughost, povray_parses, sections, watch_one_change  # noqa: E402

STAIRS = (Path(__file__).resolve().parent / "workflow" / "stairs.lua").read_text()


def edited(*changes):
    """The Stairs script with each (old, new) replaced once; the old text must be there."""
    text = STAIRS
    for old, new in changes:
        assert old in text, old
        text = text.replace(old, new, 1)
    return text


def folder(work, name, files):
    """A scripts folder of the given files ({name: text or bytes})."""
    scripts = work / name
    shutil.rmtree(scripts, ignore_errors=True)
    scripts.mkdir()
    for file, content in files.items():
        (scripts / file).write_bytes(content if isinstance(content, bytes) else content.encode())
    return scripts


# Scripts folder, code, lines the output holds (on standard output).
CHECK_CASES = [
    ("fine", {"stairs.lua": STAIRS}, 0,
     ["stairs.lua: ran\n", '  class Stairs: object type "Stairs"  id 5354414952530001  names "Stairs%03d"\n',
      "  tried Stairs: getInside at 5 points (its extent's centre and corners, the origin, far outside): 0 inside, "
      "5 outside, 0 no answer; a second object's panel after 4 changes\n", "check: no problems\n"]),
    # The mistakes that only show when the type is used.
    ("inside", {"stairs.lua": edited(("  return 0\n", "  return insideStairs(x, y, z)\n"))}, 1,
     ["  tried Stairs: getInside failed (the box above); a second object's panel after 4 changes; "
      "1 script error(s), in the boxes above\n"]),
    ("changing-panel", {"stairs.lua": edited(('  dialog:addCheckBox("Rail", self.rail)\n',
                                              '  dialog:addCheckBox("Rail", self.rail)\n'
                                              '  if self.rail then dialog:addEditBox("Rail height", 1, 0.5, 2, 2) end\n'))}, 1,
     ["warning: object Stairs002 (type Stairs): after click:8, its getDialog describes other controls than its "
      "type's panel was made from (control 5 of the description: listBox (id 9) in the type's panel, editBox "
      "\"Rail height\" (id 9) here); the panel is made once per type"]),
    ("unsorted", {"stairs.lua": edited(('{"Open", "Straight"}', '{"Straight", "Open"}'))}, 1,
     ['warning: type Stairs: the list (id 9) gives its options as "Straight", "Open", but the panel\'s drop-down '
      'list sorts them: "Open", "Straight"; the number its value selects and valueChanged hands over is a '
      'position in the sorted list']),
    ("typo", {"stairs.lua": edited(("function Stairs:toPOV", "function Stairs:toPov"))}, 1,
     ["stairs.lua: ran\n",
      "  class Stairs: no object type: it lacks toPOV (it has toPov: method names are case-sensitive)\n"]),
    ("two-missing", {"stairs.lua": edited(("function Stairs:getInside", "function Stairs:inside"),
                                          ("function Stairs:destroy()\nend\n", ""))}, 1,
     ["  class Stairs: no object type: it lacks destroy, getInside\n"]),
    ("unregistered", {"stairs.lua": edited(('registerClass(Stairs, "Stairs")', ""))}, 0,
     ["stairs.lua: ran\n  (registered no class: registerClass forgotten?)\n", "0 object types\n"]),
    ("run-time", {"a.lua": "registerClass({}, 'Early')\nlocal x = nil + 1\n", "stairs.lua": STAIRS}, 1,
     ["a.lua: error\n    ", "a.lua:2: attempt to perform arithmetic on a nil value\n",
      "  class Early: a class, no object type", "stairs.lua: ran\n"]),
    ("syntax", {"stairs.lua": edited(("function Stairs:init()", "function Stairs:init("))}, 1,
     ["stairs.lua: error\n", "(registered no class)\n"]),
    ("pair", {"stairs.lua": STAIRS, "stairs.tamp": gzip.compress(STAIRS.encode())}, 1,
     ["stairs.lua: ran\n", "stairs.tamp: ran\n", "stairs.lua and ", "stairs.tamp are the same script twice",
      "share the identifier 5354414952530001"]),
    ("shared-id", {"stairs.lua": STAIRS, "steps.lua": STAIRS.replace("Stairs", "Steps")}, 1,
     ["warning: the types Stairs (", "stairs.lua) and Steps (", "steps.lua) share the identifier 5354414952530001"]),
    ("malformed-id", {"stairs.lua": edited(('"5354414952530001"', '"53544149-5253"'))}, 1,
     ['the identifier "53544149-5253" is not 16 hexadecimal digits; it was read as 53544149fb250300']),
    ("no-id", {"stairs.lua": edited(('return "Stairs", "5354414952530001"', 'return "Stairs"'))}, 1,
     ["getProperties gives no identifier, so it is all zeros"]),
    ("until-local", {"stairs.lua": "local ready = 1\nrepeat\n  local ready = nil\nuntil ready\n" + STAIRS}, 1,
     ["stairs.lua: ran\n", "stairs.lua:4: until names ready, a local of the loop's body: until reads the ready "
      "around the loop"]),
]


def case_files(name):
    """The scripts folder of the check case of that name."""
    return next(files for case, files, _, _ in CHECK_CASES if case == name)


def check_command(checks, dist, work):
    for name, files, code, expected in CHECK_CASES:
        scripts = folder(work, name, files)
        status, out, err = plughost(dist, work, "check", "--scripts", str(scripts))
        checks.check(f"check {name} exits {code}", status == code, out + err)
        for line in expected:
            checks.check(f"check {name} says {line!r}", line in out, out)
    # Two types of one name and one identifier: no "id" can tell them apart.
    status, out, err = plughost(dist, work, "new", "pair.json", "Stairs", "--scripts", str(work / "pair"))
    checks.check("new of a type present twice exits 1 and says no id helps", status == 1 and
                 'more than one object type "Stairs": the types share one identifier, so no "id" tells them apart'
                 in err, err)
    # info says how many scripts failed and classes fell short, and exits 1.
    scripts = folder(work, "info", dict(case_files("run-time"), **case_files("typo")))  # a.lua fails, toPov
    status, out, err = plughost(dist, work, "info", "--scripts", str(scripts))
    checks.check("info after a script error exits 1", status == 1, out + err)
    checks.check("info counts what check explains", "  2 script(s) read, 1 failed; 2 class(es) registered, 1 of "
                 "them no object type for lack of a method (plughost check says which)\n" in out, out)
    # Named scripts only: the folder's others are not read.
    scripts = folder(work, "named", {"stairs.lua": STAIRS, "other.lua": "error('not read')"})
    status, out, err = plughost(dist, work, "check", str(scripts / "stairs.lua"))
    checks.check("check SCRIPT reads only that script", status == 0 and "1 script read" in out
                 and "other.lua" not in out + err, out + err)


def used_types(checks, dist, work):
    """What only shows in use: views asks getInside; a panel whose object
    describes other controls than its type keeps its own and says so."""
    scripts = folder(work, "used", case_files("inside"))
    status, out, err = plughost(dist, work, "new", "us.json", "Stairs", "--scripts", str(scripts))
    checks.check("new exits 0", status == 0, out + err)
    status, out, err = plughost(dist, work, "views", "us.json", "--scripts", str(scripts))
    checks.check("views with a failing getInside exits 1 and names it", status == 1 and
                 "[message box] during getInside of Stairs001 (fnGetInside): Lua error: " in err and
                 "Stairs001 (Stairs): 60 segments, no mesh, getInside at its centre: no answer" in out, out + err)
    scripts = folder(work, "used", case_files("changing-panel"))
    status, out, err = plughost(dist, work, "panel", "us.json", "Stairs001", "check:Rail", "--scripts", str(scripts))
    checks.check("panel of a changing description exits 0 and warns", status == 0 and
                 "plughost: warning: object Stairs001 (type Stairs): after check:Rail, its getDialog describes other "
                 "controls" in err, out + err)
    after = out.split("after the actions:", 1)[-1]
    status, out, err = plughost(dist, work, "info", "--icons", "icons", "--scripts", str(scripts))
    icon = work / "icons" / "Stairs-5354414952530001.png"
    checks.check("info --icons writes the toolbar picture", status == 0 and icon.is_file() and
                 f"icons: Stairs (nightjar.dll): wrote icons/{icon.name} (16 x 16, drawn 8 times larger)" in out, out + err)
    if icon.is_file():
        checks.check("the picture is 128 x 128", struct.unpack(">II", icon.read_bytes()[16:24]) == (128, 128))
    checks.check("the panel keeps its controls and what they showed",
                 '  9     list: "Open" (entry 1 of 2)\n' in after and '  10    button "Texture"\n' in after, after)


def stopped_loop(checks, dist, work):
    """An endless loop in wireframe and toPOV: the time limit stops the first
    call, and the command skips the object's further calls (one stop, not two)."""
    good = folder(work, "loop-good", {"stairs.lua": STAIRS})
    status, out, err = plughost(dist, work, "new", "lp.json", "Stairs", "--scripts", str(good))
    checks.check("new exits 0", status == 0, out + err)
    scripts = folder(work, "loop", {"stairs.lua": edited(
        ("function Stairs:wireframe(w)\n", "function Stairs:wireframe(w)\n  while 1 do end\n"),
        ("function Stairs:toPOV(pov)\n", "function Stairs:toPOV(pov)\n  while 1 do end\n"))})
    status, out, err = plughost(dist, work, "export", "lp.json", "--scripts", str(scripts))
    checks.check("export of an endless loop exits 1", status == 1, out + err)
    checks.check("the time limit stopped one call", err.count("was stopped (an endless loop?)") == 2 and
                 err.count("[message box] during wireframe of Stairs001") == 1 and "during toPOV" not in err, err)
    checks.check("the export says it skips the object's further calls",
                 "plughost: warning: object Stairs001 (type Stairs): its script was stopped by the time limit during "
                 "wireframe of Stairs001 (fnBuildLazyWireframe), so plughost skips its further drawing, export and "
                 "inside calls in this command (the first: fnPrint)" in err, err)
    checks.check("the object is left out", "Stairs001: left out" in (work / "lp.pov").read_text()
                 if (work / "lp.pov").is_file() else False, out)


def failing_export(checks, dist, work):
    """An error in toPOV of one object: the command says which and fails, the
    file still parses, the object is left out."""
    scripts = folder(work, "export", {"stairs.lua": edited(
        ("  pov:texture(self.texture)", "  if self.steps > 6 then error('too many steps') end\n"
                                        "  pov:texture(self.texture)"))})
    status, out, err = plughost(dist, work, "new", "ex.json", "Stairs", "Stairs", "--scripts", str(scripts),
                                "--value", "Stairs002:6=9")
    checks.check("new exits 0", status == 0, out + err)
    status, out, err = plughost(dist, work, "export", "ex.json", "--scripts", str(scripts))
    checks.check("export after a toPOV error exits 1", status == 1, out + err)
    checks.check("the box says which method and object",
                 "[message box] during toPOV of Stairs002 (fnPrint): Lua error: " in err, err)
    checks.check("the command's error names the first script error",
                 "plughost: error: 1 script error(s) during export, the first during toPOV of Stairs002" in err, err)
    checks.check("export says the object was left out", "1 left out after a script error" in out, out)
    pov = work / "ex.pov"
    if checks.check("the export was written", pov.is_file()):
        ok, complaints = povray_parses(pov)
        checks.check("POV-Ray parses it", ok, complaints)
        text = sections(pov.read_text())
        checks.check("Stairs001 is written whole", text.get("Stairs001", "").count("box {") == 5, str(text))
        checks.check("Stairs002 is left out", "Stairs002: left out" in pov.read_text(), pov.read_text())
    status, out, err = plughost(dist, work, "export", "ex.json", "--scripts", str(scripts), "--keep-going")
    checks.check("--keep-going exits 0 all the same", status == 0 and "[message box]" in err, out + err)


def stored(path):
    return {o["name"]: o.get("data", "") for o in json.loads(path.read_text())["objects"]}


def failing_save(checks, dist, work):
    """An error in save: the object keeps the data it was loaded with."""
    good = folder(work, "save-good", {"stairs.lua": STAIRS})
    bad = folder(work, "save-bad", {"stairs.lua": edited(
        ("  stream:writeDouble(self.width)", "  if self.width > 5 then error('too wide') end\n"
                                             "  stream:writeDouble(self.width)"))})
    status, out, err = plughost(dist, work, "new", "sv.json", "Stairs", "Stairs", "--scripts", str(good))
    checks.check("new exits 0", status == 0, out + err)
    before = stored(work / "sv.json")
    status, out, err = plughost(dist, work, "save", "sv.json", "-o", "sv2.json", "--scripts", str(bad),
                                "--value", "Stairs002:7=6")
    checks.check("save after a save error exits 1", status == 1, out + err)
    checks.check("the box says which method and object", "during save of Stairs002" in err, err)
    checks.check("the warning says the old data is kept",
                 "object Stairs002 (type Stairs): a script error during save of Stairs002" in err
                 and "it keeps the stored data it was loaded with" in err, err)
    after = stored(work / "sv2.json") if (work / "sv2.json").is_file() else {}
    checks.check("both objects keep their data", after == before, f"{before}\n{after}")


# A load that reads another layout than save writes: roundtrip compares with
# the file's own data and names the differing bytes (version byte 0, steps
# 1-4, width 5-12, rail 13, kind 14, texture 15-18).
ROUNDTRIP_CASES = [
    ("swapped", ("  self.steps = stream:readInt()\n  self.width = stream:readDouble()",
                 "  self.width = stream:readDouble()\n  self.steps = stream:readInt()"),
     "Stairs001: in the file 19 bytes, saved 19 bytes; they differ in bytes 1 to 12 (12 bytes)"),
    ("skipped", ("  self.rail = stream:readBoolean()\n", ""),
     "Stairs001: in the file 19 bytes, saved 20 bytes; they differ in bytes 14 to 19 (6 bytes)"),
]


def roundtrip(checks, dist, work):
    good = folder(work, "trip-good", {"stairs.lua": STAIRS})
    status, out, err = plughost(dist, work, "new", "rt.json", "Stairs", "--scripts", str(good),
                                "--value", "7=2.5")
    checks.check("new exits 0", status == 0, out + err)
    status, out, err = plughost(dist, work, "roundtrip", "rt.json", "--scripts", str(good))
    checks.check("roundtrip of a sound type exits 0", status == 0 and
                 "came back unchanged (1 compared with the file's)" in out, out + err)
    for name, change, says in ROUNDTRIP_CASES:
        scripts = folder(work, "trip-" + name, {"stairs.lua": edited(change)})
        status, out, err = plughost(dist, work, "roundtrip", "rt.json", "--scripts", str(scripts))
        checks.check(f"roundtrip with a {name} field exits 1", status == 1, out + err)
        checks.check(f"roundtrip with a {name} field names the bytes", says in out, out)
        checks.check(f"roundtrip with a {name} field says the file's data did not come back",
                     "the data of 1 of 1 objects stored in the file did not come back" in out, out)


# --value on a scripted object: only its number fields, kept in their range.
VALUE_CASES = [
    # --value settings, exit code, text on standard error, Stairs001's steps and width after it
    (["Stairs001:12=3"], 1, "--value Stairs001:12: object Stairs001 (type Stairs) has no number field 12; its "
                            "controls:\n  5 separator \"Stairs\"\n  6 editBox \"Steps\" (number field, 1 to 40)\n",
     None),
    (["Stairs001:10=3"], 1, "has no number field 10", None),  # the texture control
    (["Stairs001:6=1e9"], 0, "--value Stairs001:6: 1000000000 kept within 1 to 40 in steps of 1, as the number "
                             "field keeps it: 40", (40, 1.0)),
    (["7=2.555"], 0, "2.555 kept within 0.10 to 10.00 in steps of 0.01, as the number field keeps it: 2.56",
     (5, 2.56)),
    (["Stairs001:6=12", "Stairs001:7=0"], 0, "0 kept within 0.10 to 10.00", (12, 0.1)),
]


def values(checks, dist, work):
    scripts = folder(work, "values", {"stairs.lua": STAIRS})
    for settings, code, says, kept in VALUE_CASES:
        args = [a for s in settings for a in ("--value", s)]
        status, out, err = plughost(dist, work, "new", "va.json", "Stairs", "--force", "--scripts", str(scripts), *args)
        checks.check(f"--value {settings} exits {code}", status == code, out + err)
        checks.check(f"--value {settings} says {says!r}", says in err, err)
        if kept:
            data = base64.b64decode(json.loads((work / "va.json").read_text())["objects"][0]["data"])
            steps, width = int.from_bytes(data[1:5], "little", signed=True), struct.unpack("<d", data[5:13])[0]
            checks.check(f"--value {settings} keeps the values in range", (steps, width) == kept, (steps, width))


def texture_field(checks, dist, work):
    """The scene's texture field does not reach a scripted object: a warning says how it does."""
    scripts = folder(work, "texture", {"stairs.lua": STAIRS})
    scene = work / "tx.json"
    scene.write_text(json.dumps({"textures": [{"name": "Oak", "pov": "pigment { color rgb <0.6,0.4,0.2> }"}],
                                 "objects": [{"type": "Stairs", "texture": "Oak"}]}))
    status, out, err = plughost(dist, work, "export", str(scene), "--scripts", str(scripts))
    checks.check("export with a texture field exits 0", status == 0, out + err)
    checks.check("a warning says the texture field does not reach the scripted object",
                 "objects[0].texture: Stairs001 (type Stairs) is a scripted object, which writes the texture chosen "
                 "with its panel's texture control, so \"Oak\" does not reach it; choose it there: plughost panel "
                 "SCENE Stairs001 click:Texture 'dialog:Select Texture' select:3=Oak click:OK -o SCENE" in err, err)


# make_scene.py on a save that writes a version number first: a number, or a
# name the script sets at its top level; the scene it makes must be exactly
# what the script's own load and save give back.
MAKE_SCENE_CASES = [
    ("literal", STAIRS, 0, ""),
    ("named", edited(("STAIRS_STEPS = 6", "STAIRS_VERSION = 1\nSTAIRS_STEPS = 6"),
                     ("stream:writeByte(1)", "stream:writeByte(STAIRS_VERSION)")), 0, ""),
    ("local", edited(("STAIRS_STEPS = 6", "local VERSION = 1\nSTAIRS_STEPS = 6"),
                     ("stream:writeByte(1)", "stream:writeByte(VERSION)")), 0, ""),
    ("unset", edited(("stream:writeByte(1)", "stream:writeByte(VERSION)")), 1,
     "Stairs:save writes VERSION, which the script does not set to a number at its top level"),
]


def make_scene(checks, dist, work):
    source = work / "ms.in.json"
    source.write_text(json.dumps({"objects": [{"type": "Stairs", "fields": {
        "steps": 7, "width": 1.5, "rail": 1, "kind": 2, "texture": ""}}]}))
    for name, script, code, says in MAKE_SCENE_CASES:
        scripts = folder(work, "make-" + name, {"stairs.lua": script})
        scene = work / f"ms-{name}.json"
        run = subprocess.run([sys.executable, str(ROOT / "examples" / "scenes" / "make_scene.py"), str(source),
                              "--plugins", str(scripts), "-o", str(scene)], capture_output=True, text=True)
        checks.check(f"make_scene {name} exits {code}", run.returncode == code, run.stderr)
        checks.check(f"make_scene {name} says {says!r}", says in run.stderr, run.stderr)
        if code == 0:
            status, out, err = plughost(dist, work, "roundtrip", str(scene), "--scripts", str(scripts))
            checks.check(f"the scene make_scene {name} wrote is what the script reads and writes",
                         status == 0 and "came back unchanged (1 compared with the file's)" in out, out + err)


def watch_and_display(checks, dist, work):
    """A kept display serves the commands after it; watch runs the views again
    when a script changes. The waits are bounded, nothing is timed."""
    env = dict(os.environ, PLUGHOST_EXE=str(dist / "plughost.exe"), PLUGHOST_DISPLAY_FILE=str(work / "display"),
               PLUGHOST_WATCH_ROUNDS="2")
    env.pop("DISPLAY", None)
    wrapper = str(ROOT / "scripts" / "plughost")
    run = subprocess.run([wrapper, "display"], env=env, capture_output=True, text=True, timeout=60)
    checks.check("display keeps one running", run.returncode == 0 and "is kept running" in run.stdout, run.stdout + run.stderr)
    scripts = folder(work, "watch", {"stairs.lua": STAIRS})
    status, out, err = plughost(dist, work, "new", "wa.json", "Stairs", "--scripts", str(scripts))
    checks.check("new exits 0", status == 0, out + err)
    _, seen = watch_one_change([wrapper, "watch", "wa.json", "--scripts", str(scripts)], work, env, lambda: (
        scripts / "stairs.lua").write_text(edited(("function Stairs:wireframe(w)\n",
                                                   "function Stairs:wireframe(w)\n  w:line(0, 0, 0, 1, 1, 1)\n"))))
    checks.check("watch ran the views twice", seen.count("views: wrote wa.views.png") == 2, seen)
    checks.check("the second run drew the changed script",
                 "Stairs001 (Stairs): 60 segments" in seen and "Stairs001 (Stairs): 61 segments" in seen, seen)
    run = subprocess.run([wrapper, "display", "stop"], env=env, capture_output=True, text=True, timeout=60)
    checks.check("display stop ends it", "stopped" in run.stdout and not (work / "display").exists(),
                 run.stdout + run.stderr)


# toPOV that leaves its union open for fewer than six steps.
OPEN_UNION = ('  pov:write("}")\nend', '  if self.steps >= 6 then pov:write("}") end\nend')


def render_digest(checks, dist, work):
    """A render POV-Ray rejects: its errors, the line of the export, the
    object that wrote it and, since the fault shows only at the next object's
    text, the one before it; no banner. The old picture stays whole and is
    said to be stale. While a render runs, the picture is always there."""
    good = folder(work, "render-good", {"stairs.lua": STAIRS})
    bad = folder(work, "render-bad", {"stairs.lua": edited(OPEN_UNION)})
    status, out, err = plughost(dist, work, "new", "dg.json", "Stairs", "Stairs", "--scripts", str(good),
                                "--value", "Stairs002:6=6")
    checks.check("new exits 0", status == 0, out + err)
    status, out, err = plughost(dist, work, "render", "dg.json", "--scripts", str(good), "--width", "64",
                                "--height", "48")
    checks.check("render of a sound scene exits 0", status == 0 and "render: wrote dg.png (64 x 48) from dg.pov" in out,
                 out + err)
    picture = (work / "dg.png").read_bytes() if (work / "dg.png").is_file() else b""
    checks.check("the picture is a PNG", picture[:4] == b"\x89PNG", picture[:8])
    # A second render, the folder looked at all the while: the picture is
    # never missing, and no part but POV-Ray's own one comes and goes.
    run = subprocess.Popen([str(ROOT / "scripts" / "plughost"), "render", "dg.json", "--scripts", str(good)],
                           cwd=work, env=dict(os.environ, PLUGHOST_EXE=str(dist / "plughost.exe")),
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    looks, missing, seen = 0, 0, set()
    while run.poll() is None:
        names = {p.name for p in work.glob("dg.*")}
        looks += 1
        missing += "dg.png" not in names
        seen |= names
    out, err = run.communicate()
    checks.check("a render while the picture is looked at exits 0", run.returncode == 0, out + err)
    checks.check(f"the picture was there at each of {looks} looks", looks > 0 and missing == 0, f"missing {missing}")
    parts = {n for n in seen if n.endswith(".part") or n.endswith(".part.png")}
    checks.check("the parts were the export's and the picture's", all(
        n.startswith("dg.pov.") or n.startswith("dg.") and n.endswith(".part.png") for n in parts), parts)
    picture = (work / "dg.png").read_bytes()

    status, out, err = plughost(dist, work, "render", "dg.json", "--scripts", str(bad))
    checks.check("a render POV-Ray rejects exits 1", status == 1, out + err)
    lines = (work / "dg.pov").read_text().splitlines()
    first, second = (lines.index(f"// {name}") + 1 for name in ("Stairs001", "Stairs002"))
    for says in ["plughost: error: POV-Ray failed on dg.pov (exit code 1):\n",
                 f"  dg.pov:{second + 1}: Parse Error: No matching }} in 'union', union found instead\n"
                 f"    line {second + 1}: union {{\n"
                 f"    written by fnPrint of Stairs002 (type Stairs) (lines {second} to {len(lines)} of the export)\n"
                 f"    after fnPrint of Stairs001 (type Stairs) (lines {first} to {second - 1})\n",
                 "  Fatal error in parser: Cannot parse input.\n  Render failed\n",
                 "plughost: dg.png is stale: it was not made again, and shows the scene as it was at "]:
        checks.check(f"the failed render says {says!r}", says in err, err)
    checks.check("without POV-Ray's banner", "Persistence of Vision" not in err and "Input file" not in err, err)
    checks.check("the old picture is kept whole", (work / "dg.png").read_bytes() == picture)
    checks.check("no part is left", not list(work.glob("*.part*")), list(work.glob("*.part*")))
    # A scene that cannot be loaded: nothing is rendered, and the picture is stale.
    (work / "dg-broken.json").write_text('{ "objects": [ { "type": "Stairz" } ] }')
    status, out, err = plughost(dist, work, "render", "dg-broken.json", "-o", "dg.png", "--scripts", str(good))
    checks.check("a render of a scene that cannot be loaded exits 1 and says the picture is stale",
                 status == 1 and 'no object type "Stairz"' in err and "plughost: dg.png is stale" in err, err)


def processes(program, *words):
    """The Linux processes that still run (a zombie has ended) of the program
    (the end of the first word of the command line) with each of the words
    among the others."""
    found = []
    for proc in Path("/proc").glob("[0-9]*"):
        try:
            line = (proc / "cmdline").read_bytes().decode(errors="replace").split("\0")
            running = (proc / "stat").read_text().rsplit(") ", 1)[1][0] != "Z"
        except (OSError, IndexError):
            continue
        if running and line[0].endswith(program) and all(word in line[1:] for word in words):
            found.append(int(proc.name))
    return found


def render_ends_with_plughost(checks, dist, work):
    """A POV-Ray still at work when plughost ends without ending it (killed;
    Ctrl+C in the terminal never reaches a program that wine started) ends
    as well, once plughost's heartbeat stops. The waits are bounded."""
    scripts = folder(work, "render-kill", {"stairs.lua": STAIRS})
    plughost(dist, work, "new", "rk.json", "Stairs", "--scripts", str(scripts))
    seconds = str(100000 + os.getpid())  # a stand-in for POV-Ray that no other run starts
    run = subprocess.Popen([str(ROOT / "scripts" / "plughost"), "render", "rk.json", "--scripts", str(scripts),
                            "--povray", f"/bin/sh -c 'sleep {seconds}' sh"], cwd=work,
                           env=dict(os.environ, PLUGHOST_EXE=str(dist / "plughost.exe")),
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 60
    while not processes("sleep", seconds) and time.monotonic() < deadline:
        time.sleep(0.1)
    started = processes("sleep", seconds)
    checks.check("the stand-in POV-Ray runs", bool(started))
    for pid in processes("plughost.exe", "rk.json"):
        os.kill(pid, signal.SIGKILL)
    run.wait(timeout=60)
    while processes("sleep", seconds) and time.monotonic() < deadline:
        time.sleep(0.2)
    left = processes("sleep", seconds)
    checks.check("it ended after plughost was killed", started and not left, left)
    for pid in left:
        os.kill(pid, signal.SIGKILL)


def linux_paths(checks, dist, work):
    """Under the Linux wrapper, messages name files by Linux paths, as typed."""
    types = work / "types" / "mytype"
    types.mkdir(parents=True)
    (types / "fence.lua").write_text(edited(("  pov:texture(self.texture)",
                                             "  local x = nil + 1\n  pov:texture(self.texture)")))
    status, out, err = plughost(dist, work, "new", "paths.json", "Stairs", "--scripts", "types/mytype")
    checks.check("new exits 0", status == 0, out + err)
    line = next(i for i, text in enumerate((types / "fence.lua").read_text().splitlines(), 1) if "nil + 1" in text)
    for typed in ["types/mytype", str(types), "./types/mytype/"]:
        status, out, err = plughost(dist, work, "export", "paths.json", "--scripts", typed)
        shown = typed.rstrip("/") + f"/fence.lua:{line}: attempt to perform arithmetic on a nil value"
        checks.check(f"a script of --scripts {typed} is named {shown}", status == 1 and shown in err, err)
        checks.check(f"and no Windows path for --scripts {typed}", "\\" not in err, err)
    status, out, err = plughost(dist, work, "info")
    checks.check("info names its folders by Linux paths", f"plug-in folder: {dist}\n" in out and
                 f"  scripts: {dist}/Plugins (" in out and "Z:" not in out, out)
    # Xlib's report of a failed request, as wine's X driver lets it out, is
    # no message for the user: a stand-in program prints one among its lines.
    (work / "noise.txt").write_text("before\nX Error of failed request:  BadWindow (invalid Window parameter)\n"
                                    "  Major opcode of failed request:  10 (X_UnmapWindow)\n"
                                    "  Resource id in failed request:  0x1e00004\n"
                                    "  Serial number of failed request:  318\n"
                                    "  Current serial number in output stream:  319\nafter Z:\\tmp\\x.lua\n")
    (work / "noisy.bat").write_text("@type noise.txt 1>&2\r\n")
    run = subprocess.run([str(ROOT / "scripts" / "plughost"), "info"], cwd=work, capture_output=True, text=True,
                         env=dict(os.environ, PLUGHOST_EXE=str(work / "noisy.bat")))
    checks.check("X protocol errors do not reach the terminal", run.stderr.replace("\r", "") == "before\nafter /tmp/x.lua\n",
                 run.stderr)


def main():
    dist = Path(sys.argv[1]).resolve()
    checks = Checks()
    with tempfile.TemporaryDirectory() as work:
        work = Path(work)
        check_command(checks, dist, work)
        used_types(checks, dist, work)
        stopped_loop(checks, dist, work)
        failing_export(checks, dist, work)
        failing_save(checks, dist, work)
        roundtrip(checks, dist, work)
        values(checks, dist, work)
        texture_field(checks, dist, work)
        make_scene(checks, dist, work)
        watch_and_display(checks, dist, work)
        render_digest(checks, dist, work)
        render_ends_with_plughost(checks, dist, work)
        linux_paths(checks, dist, work)
    checks.finish()


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main()
