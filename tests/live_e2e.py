#!/usr/bin/env python3
"""End-to-end run of the editor's live workbench through the assembled
plug-in folder: plughost edit --live on the demo scene, under the wrapper's X
display, while this script changes the torus's script the way an author
saves it. The editor's own actions wait for each reload and take pictures of
the whole window; this script reads them.

    live_e2e.py DIST [PICTURES]   PICTURES: where the window's pictures are kept
                                  (default: a scratch folder)

One editor session: the torus's wireframe and toPOV changed (the views and
the render change), its wireframe failing (the error in the message pane),
the script broken (the ring is kept in the list, undrawn,
the error in the message pane), the scene saved in that state (every
object's stored data as it was, byte for byte), the script mended (the ring
is back).
"""
import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from e2e import ROOT, Checks, demo_copy, png_pixels  # noqa: E402

RING = (255, 127, 14)  # the views' colour of the demo's fourth object, the torus Ring
RENDER_LEFT = 930      # the render pane lies right of this in the window's picture
VIEWS_LEFT = 480       # the views, right of this
PANEL_LEFT = 210       # the panel, right of this


# Each takes the rows of a window's picture (png_pixels), read once for all of them.
def ring_pixels(rows):
    """Pixels of the ring's colour in the views (left of the render pane)."""
    return sum(1 for row in rows for (r, g, b) in row[:RENDER_LEFT]
               if abs(r - RING[0]) < 30 and abs(g - RING[1]) < 40 and abs(b - RING[2]) < 40)


def views_crop(rows):
    """The four views' pixels in the window's picture (right of the panel, left of the render pane)."""
    return [tuple(row[VIEWS_LEFT:RENDER_LEFT]) for row in rows[60:540]]


def panel_crop(rows):
    """The chosen object's panel in the window's picture."""
    return [tuple(row[PANEL_LEFT:VIEWS_LEFT]) for row in rows[70:400]]


def render_crop(rows):
    """The render pane's pixels in the window's picture."""
    return [tuple(row[RENDER_LEFT + 20:len(row) - 20]) for row in rows[80:290]]


def stored(scene):
    return {o["name"]: base64.b64decode(o.get("data", "")) for o in json.loads(Path(scene).read_text())["objects"]}


def main(dist, pictures=None):
    dist = Path(dist).resolve()
    checks = Checks()
    with demo_copy() as work, tempfile.TemporaryDirectory() as scratch:
        shots = Path(pictures) if pictures else Path(scratch)
        shots.mkdir(parents=True, exist_ok=True)
        scripts = work / "scripts"
        shutil.copytree(Path(dist) / "Plugins", scripts)
        torus = scripts / "torus.lua"
        original = torus.read_text()
        before = stored(work / "demo.json")
        # What the author saves, step by step, each when the editor waits for it.
        changed = original.replace("w:circleZ(0, 0, 0, R + r)", "w:circleZ(0, 0, 0, R + 3 * r)").replace(
            'pov:write("torus { ", self.major, ", ", self.minor)', 'pov:write("torus { ", self.major, ", ", self.minor * 2.5)')
        failing = changed.replace("function Torus:wireframe(w)", "function Torus:wireframe(w)\n  w:noSuchMethod()")
        broken = changed.replace("function Torus:getProperties()", "function Torus:getProperties(\n")
        saves = [changed, failing, broken, changed]
        checks.check("the script has the lines the test changes", "self.minor * 2.5" in changed and
                     "R + 3 * r" in changed, changed)
        actions = ["wait:render", "shot:" + str(shots / "live-start.png"),
                   "wait:reload", "wait:render", "shot:" + str(shots / "live-reloaded.png"),
                   "wait:reload",
                   "wait:reload", "wait:render", "shot:" + str(shots / "live-broken.png"), "menu:Save",
                   "wait:reload", "wait:render", "shot:" + str(shots / "live-mended.png"),
                   "wait:scene", "wait:render", "shot:" + str(shots / "live-moved.png")]
        # A display of its own (scripts/plughost starts one): its pictures are
        # of the screen, where the windows of tests beside it would cover it.
        env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        env["PLUGHOST_EXE"] = str(Path(dist) / "plughost.exe")
        editor = subprocess.Popen([str(ROOT / "scripts" / "plughost"), "edit", "demo.json", "Ring", "--live",
                                   "--scripts", "scripts", "--keep-going", *actions], cwd=work, env=env,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        out, after = "", None
        for line in editor.stdout:
            out += line
            if line.startswith("wait:reload") and saves:
                time.sleep(0.3)
                torus.write_text(saves.pop(0))
            elif line.startswith("wait:scene"):
                # What the editor saved in the broken state; then the ring
                # moved in the scene file, as another program would.
                after = stored(work / "demo.json")
                scene = json.loads((work / "demo.json").read_text())
                ring = next(o for o in scene["objects"] if o["name"] == "Ring")
                ring["translate"][0] += 1.5
                time.sleep(0.3)
                (work / "demo.json").write_text(json.dumps(scene, indent=2))
        status = editor.wait()
        checks.check("the live editor's session exits 0", status == 0, out)
        checks.check("every change was saved while the editor waited", not saves, out)
        checks.check("four reloads", "edit: live: reload 4:" in out, out)
        checks.check("the reloads made the torus again from its data",
                     "edit: live: reload 1: 6 objects made again\n" in out, out)
        checks.check("an error in the redraw is shown with the method, the object, the file and the line",
                     "edit: live: during wireframe of Ring (fnBuildLazyWireframe): Lua error: scripts/torus.lua:"
                     in out, out)
        checks.check("the broken script's objects are kept",
                     "edit: live: reload 3: 5 objects made again, 1 object kept without their type" in out, out)
        checks.check("the error is shown with the script's file and line",
                     "edit: live: during GetDLLInfo of nightjar.dll (the script scripts/torus.lua): Lua error: "
                     "scripts/torus.lua:15:" in out, out)
        checks.check("mended, the torus is back", "edit: live: reload 4: 6 objects made again\n" in out, out)
        rows = {name: png_pixels(shots / f"live-{name}.png")[2]
                for name in ("start", "reloaded", "broken", "mended", "moved")}
        counts = {name: ring_pixels(rows[name]) for name in ("start", "reloaded", "broken", "mended")}
        views = {name: views_crop(rows[name]) for name in ("start", "reloaded", "mended")}
        panels = {name: panel_crop(rows[name]) for name in ("start", "reloaded", "broken", "mended")}
        checks.check("the chosen torus's panel is back after a reload", panels["reloaded"] == panels["start"])
        checks.check("the kept torus shows no panel", len(set(p for row in panels["broken"] for p in row)) == 1)
        checks.check("mended, the torus's panel is back", panels["mended"] == panels["start"])
        renders = {name: render_crop(rows[name]) for name in ("start", "reloaded", "broken", "mended")}

        def differ(a, b):
            return sum(p != q for ra, rb in zip(renders[a], renders[b]) for p, q in zip(ra, rb))
        checks.check("the render pane shows a picture", len(set(p for row in renders["start"] for p in row)) > 100)
        checks.check("the changed toPOV shows in the render", differ("start", "reloaded") > 500,
                     f"{differ('start', 'reloaded')} pixels differ")
        checks.check("the kept ring is not rendered", differ("start", "broken") > 500,
                     f"{differ('start', 'broken')} pixels differ")
        checks.check("the mended ring is rendered again as changed", differ("reloaded", "mended") == 0,
                     f"{differ('reloaded', 'mended')} pixels differ")
        differing = sum(a != b for ra, rb in zip(views["start"], views["reloaded"]) for a, b in zip(ra, rb))
        checks.check("the changed wireframe shows in the views", differing > 500, f"{differing} pixels differ")
        checks.check("the kept ring is not drawn", counts["broken"] < counts["start"] * 0.25, str(counts))
        checks.check("the mended ring is drawn again as changed", views["mended"] == views["reloaded"], str(counts))
        checks.check("the scene file changed by another program is loaded again",
                     "edit: live: scene 1: demo.json loaded again (8 objects)" in out, out)
        moved = views_crop(rows["moved"])
        checks.check("the moved ring shows in the views", moved != views["mended"])
        checks.check("the moved ring shows in the render",
                     render_crop(rows["moved"]) != renders["mended"])
        checks.check("saved in the broken state, every object's stored data is the same, byte for byte",
                     after == before, f"{sorted(after)} {sorted(before)}")
    checks.finish()


if __name__ == "__main__":
    main(*sys.argv[1:])
