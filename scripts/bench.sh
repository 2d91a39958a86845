#!/usr/bin/env bash
# Runs the benchmarks and prints their figures: Nightjar's start-up against
# plain Lua loading, the script classes' native methods against a bare call,
# the host-handle lookups, plughost's scene operations at 1,000 and
# 10,000 objects, and the live editor's reload and render pane. Figures only: nothing here passes or fails on a time.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$root"
bash scripts/setup.sh >/dev/null
build_all >/dev/null
trap stop_display EXIT
start_display
ensure_wineprefix
for bench in nightjar/bench/startup/startup_bench.exe nightjar/bench/script_bench.exe \
             nightjar/bench/bridge_bench.exe plughost/tests/plughost_bench.exe; do
  echo "== ${bench##*/}"
  "$root/scripts/wine-run" "$win_build/$bench"
done
# The live editor on the demo scene, with a scratch copy of the scripts it rewrites.
echo "== live_bench.exe"
live_scripts=$(mktemp -d)
trap 'rm -rf "$live_scripts"; stop_display' EXIT
cp -r "$win_build/dist/Plugins/." "$live_scripts/"
PLUGHOST_POVRAY=${PLUGHOST_POVRAY:-$(command -v povray)} \
  "$root/scripts/wine-run" "$win_build/plughost/tests/live_bench.exe" "Z:$win_build/dist" \
  "Z:$root/examples/scenes/demo.json" "Z:$live_scripts"
