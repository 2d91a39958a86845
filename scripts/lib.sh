# Shared by the project's commands: the build, an X display for wine, and the
# wine prefix. Source it; it defines functions and changes nothing by itself.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX="${WINEPREFIX:-$root/build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export WINEARCH=win32
win_build="${BUILD_DIR:-$root/build/win}"
native_build="${NATIVE_BUILD_DIR:-$root/build/native}"

build_all() {
  local jobs; jobs=$(nproc)
  [ -f "$win_build/build.ninja" ] || cmake --preset windows -B "$win_build" >/dev/null
  cmake --build "$win_build" -j "$jobs"
  [ -f "$native_build/build.ninja" ] || cmake --preset native -B "$native_build" >/dev/null
  cmake --build "$native_build" -j "$jobs"
}

# Starts Xvfb on a free display unless DISPLAY already names a live one.
_xvfb_pid=""
start_display() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo_ok; then return 0; fi
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    _xvfb_pid=$!
    for _ in $(seq 1 50); do
      [ -e "/tmp/.X11-unix/X$n" ] && { export DISPLAY=":$n"; return 0; }
      kill -0 "$_xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
  done
  echo "could not start Xvfb" >&2; return 1
}
xdpyinfo_ok() { [ -e "/tmp/.X11-unix/X${DISPLAY#:}" ]; }

stop_display() {
  if [ -n "$_xvfb_pid" ]; then
    wineserver -k >/dev/null 2>&1 || true
    kill "$_xvfb_pid" 2>/dev/null || true
    wait "$_xvfb_pid" 2>/dev/null || true
    _xvfb_pid=""
  fi
}

# Creates the wine prefix once; later runs find it ready.
ensure_wineprefix() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "setting up the wine prefix in $WINEPREFIX"
    mkdir -p "$(dirname "$WINEPREFIX")"
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w || true
  fi
  # Xvfb runs no window manager: with managed windows wine waits 2 s for one
  # whenever a window closes (every message box a test catches).
  if ! grep -q '"Managed"="N"' "$WINEPREFIX/user.reg" 2>/dev/null; then
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N >/dev/null 2>&1 || true
    wineserver -w || true
  fi
}
