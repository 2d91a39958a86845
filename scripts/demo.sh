#!/usr/bin/env bash
# The demo: the three plug-ins doing their real job. Sets up what is missing,
# builds the plug-in folder (build/win/dist: nightjar.dll, verbatim.dll,
# annex.dll, plughost.exe, tamp.exe and the example object types in
# Plugins/), loads the plug-ins into plughost, loads the demo scene
# examples/scenes/demo.json (one object of each example type, textured, on a
# terrain, under a Verbatim sky, with an Annex lighthouse), exports it to
# POV-Ray, renders it and draws the four wireframe views; then says where
# the pictures are.
#   scripts/demo.sh              everything, as on a fresh machine
#   scripts/demo.sh --no-build   only the plughost and POV-Ray part, on a built tree
#   BUILD_DIR=dir   another Windows build tree;  DEMO_DIR=dir   where the pictures go
#                   (default: BUILD_DIR/demo)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$root"

build=1
for arg in "$@"; do
  case $arg in
    --no-build) build=0;;
    -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0;;
    *) echo "demo: unknown argument $arg (try --help)" >&2; exit 2;;
  esac
done

started=$SECONDS
win_build=$(realpath -m "$win_build")
out=$(realpath -m "${DEMO_DIR:-$win_build/demo}")
dist="$win_build/dist"

if [ "$build" = 1 ]; then
  bash scripts/setup.sh
fi
trap stop_display EXIT
start_display
ensure_wineprefix
if [ "$build" = 1 ]; then
  echo "demo: building the plug-in folder in $dist"
  [ -f "$win_build/build.ninja" ] || cmake --preset windows -B "$win_build" >/dev/null
  cmake --build "$win_build" --target dist -j "$(nproc)"
fi
[ -f "$dist/plughost.exe" ] || { echo "demo: $dist/plughost.exe is missing; run scripts/demo.sh without --no-build" >&2; exit 1; }

export PLUGHOST_EXE="$dist/plughost.exe"
mkdir -p "$out"
cp examples/scenes/demo.json "$out/demo.json"
cp examples/scenes/lighthouse.inc "$out/"   # the include file of the scene's Annex object

echo "demo: the object types Nightjar made of $dist/Plugins:"
scripts/plughost info | grep '^      type ' | sed 's/^      type /  /'
echo "demo: exporting and rendering $out/demo.json"
scripts/plughost render "$out/demo.json" -o "$out/demo.png" --width 800 --height 600
scripts/plughost views "$out/demo.json" -o "$out/demo.views.svg" --png

# Width x height of a PNG, from its header.
png_size() {
  od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%d x %d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'
}
kib() { echo "$(( ($(stat -c %s "$1") + 1023) / 1024 )) KiB"; }

echo
echo "The pictures (done in $((SECONDS - started)) s):"
echo "  render          $out/demo.png  ($(png_size "$out/demo.png"), $(kib "$out/demo.png"))"
echo "  wireframe views $out/demo.views.png  ($(png_size "$out/demo.views.png"), $(kib "$out/demo.views.png"))"
echo "                  $out/demo.views.svg  ($(kib "$out/demo.views.svg"))"
echo "  POV-Ray scene   $out/demo.pov"
