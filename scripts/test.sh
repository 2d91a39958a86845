#!/usr/bin/env bash
# Runs every test: installs what is missing, builds the Windows and the Linux
# trees, starts an X display for wine and runs CTest on both.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$root"
bash scripts/setup.sh
build_all
trap stop_display EXIT
start_display
ensure_wineprefix
status=0
echo "== native tests"
ctest --test-dir "$native_build" --output-on-failure || status=1
echo "== Windows tests (under wine)"
ctest --test-dir "$win_build" --output-on-failure -j "$(nproc)" "$@" || status=1
exit $status
