#!/usr/bin/env bash
# Makes the pictures of docs/pictures/ again, each with the command the docs
# show beside it, on copies of the example scenes in build/doc-pictures/,
# with the dist folder's plughost (built when missing) and POV-Ray:
#   bash scripts/doc_pictures.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib.sh"
work="$root/build/doc-pictures"
pictures="$root/docs/pictures"
rm -rf "$work"; mkdir -p "$work"
cp "$root/examples/scenes/demo.json" "$root/examples/scenes/lighthouse.inc" "$work/"
# The evening sky that the Verbatim guide types into the code editor.
python3 -c "import sys; sys.path.insert(0, sys.argv[1]); import e2e; sys.stdout.write(e2e.TYPED_SKY)" \
  "$root/tests" >"$work/sky.txt"
printf '// chosen in the open-file dialog\n' >"$work/beacon.inc"

trap stop_display EXIT
start_display
ensure_wineprefix
cd "$work"
plughost() { echo "plughost $*"; "$root/scripts/plughost" "$@" >log.txt 2>&1 || { cat log.txt; exit 1; }; }
small=(--width 320 --height 240)

# The example types' panels, each showing its object of the demo scene; the
# torus's with the picker opened and cancelled.
for shown in Ground:terrain Coil:spring Star:star Necklace:beads Vase:vase; do
  plughost panel demo.json "${shown%%:*}" --shot "panel-${shown##*:}.png"
done
plughost panel demo.json Ring click:Texture 'dialog:Select Texture' click:Cancel --shot panel-torus.png
plughost panel demo.json Ring 'type:Major radius=1.2' --shot plughost-panel-ring.png -o demo2.json
plughost edit demo.json Ring click:Texture 'dialog:Select Texture' click:Cancel --shot edit-picker.png
plughost edit demo.json Ring 'type:Major radius=1.5' 'uncheck:Sturm root solver' --shot plughost-edit.png -o demo3.json
# The torus before and after Ruby was chosen in its picker.
plughost panel demo.json Ring click:Texture 'dialog:Select Texture' select:3=Ruby click:OK -o ruby.json
plughost render demo.json -o render-torus-gold.png "${small[@]}"
plughost render ruby.json -o render-torus-ruby.png "${small[@]}"
# Verbatim and Annex.
plughost render "$root/examples/scenes/verbatim_annex.json" -o verbatim-annex-scene.png
plughost panel demo.json Sky click:Verbatim dialog:Verbatim type:1011=@sky.txt click:OK --shot verbatim-panel.png \
  -o typed.json
plughost render typed.json -o verbatim-typed-sky.png "${small[@]}"
plughost panel demo.json Lighthouse click:Browse --browse beacon.inc --shot annex-panel.png
plughost panel demo.json Lighthouse click:Advanced 'dialog:Annex Advanced Settings' click:OK --shot annex.png
# The live workbench: the render pane while a render after a panel edit
# runs; after a reload and with a broken script, the live editor test's own
# pictures.
plughost edit demo.json Ring --live wait:render 'type:Major radius=1.2' shot:plughost-live-render.png
echo "python3 tests/live_e2e.py (its pictures)"
python3 "$root/tests/live_e2e.py" "$root/build/win/dist" "$work/live" >log.txt 2>&1 || { cat log.txt; exit 1; }
cp live/live-reloaded.png plughost-live-reloaded.png
cp live/live-broken.png plughost-live-broken.png

for made in panel-terrain panel-spring panel-star panel-beads panel-vase panel-torus plughost-panel-ring \
            plughost-edit render-torus-gold render-torus-ruby verbatim-annex-scene verbatim-panel \
            verbatim-typed-sky annex-panel plughost-live-render plughost-live-reloaded plughost-live-broken; do
  cp "$made.png" "$pictures/$made.png"
done
cp edit-picker.dialog1.screen.png "$pictures/plughost-edit-picker.png"   # the picker over the editor
cp verbatim-panel.dialog1.end.png "$pictures/verbatim-editor.png"        # the editor with the sky typed in
cp annex.dialog1.png "$pictures/annex-advanced.png"                      # the settings as they open
echo "doc_pictures: wrote the pictures of $pictures"
