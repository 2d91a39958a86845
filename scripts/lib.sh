# Shared by the project's commands: the build, an X display for wine, and the
# wine prefix. Source it; it defines functions and exports wine's settings.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# Absolute, since wine wants it so and the end of a run compares it.
WINEPREFIX=$(realpath -m "${WINEPREFIX:-$root/build/wineprefix}")
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export WINEARCH=win32
# Marks what this run starts: wine hands the environment on to the Windows
# programs and to the wineserver they start, so that the end of the run can
# tell its own processes on the prefix from another run's. A command that a run
# starts (the demo calling scripts/plughost) keeps the run's mark.
# Only the command that made the mark ends the run's wine (stop_wine): a
# command the run started (a test calling scripts/plughost with a display of
# its own) must not stop what the run's other programs still use.
if [ -z "${PROJECT_WINE_RUN:-}" ]; then
  export PROJECT_WINE_RUN="$$.$(date +%s%N)"
  _wine_run_owner=1
else
  _wine_run_owner=0
fi
win_build="${BUILD_DIR:-$root/build/win}"
native_build="${NATIVE_BUILD_DIR:-$root/build/native}"
wine_wait=20   # seconds the end of a run waits for the prefix's wine to finish

build_all() {
  local jobs; jobs=$(nproc)
  [ -f "$win_build/build.ninja" ] || cmake --preset windows -B "$win_build" >/dev/null
  cmake --build "$win_build" -j "$jobs"
  [ -f "$native_build/build.ninja" ] || cmake --preset native -B "$native_build" >/dev/null
  cmake --build "$native_build" -j "$jobs"
}

# A display kept running between commands (scripts/plughost display): its
# number and the Xvfb's process id, one line (PLUGHOST_DISPLAY_FILE: another file).
kept_display_file="${PLUGHOST_DISPLAY_FILE:-$root/build/display}"

# The kept display's number when its Xvfb still runs, else nothing.
kept_display() {
  local n pid
  [ -f "$kept_display_file" ] || return 0
  read -r n pid <"$kept_display_file" || return 0
  [ -n "$pid" ] && [[ $(readlink "/proc/$pid/exe" 2>/dev/null) = */Xvfb ]] && [ -e "/tmp/.X11-unix/X$n" ] && echo "$n"
  return 0
}

# Starts an Xvfb on a free display; sets _xvfb_pid and DISPLAY.
_start_xvfb() {
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    "$@" Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    _xvfb_pid=$!
    for _ in $(seq 1 50); do
      [ -e "/tmp/.X11-unix/X$n" ] && { export DISPLAY=":$n"; return 0; }
      kill -0 "$_xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
  done
  echo "could not start Xvfb" >&2; return 1
}

# Starts Xvfb on a free display unless DISPLAY already names a live one or a
# display is kept running.
_xvfb_pid=""
start_display() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo_ok; then return 0; fi
  local kept; kept=$(kept_display)
  if [ -n "$kept" ]; then export DISPLAY=":$kept"; return 0; fi
  _start_xvfb
}

# Starts a display that outlives this command, for the commands after it
# (each then starts in a fraction of a second); says which.
keep_display() {
  local kept; kept=$(kept_display)
  if [ -z "$kept" ]; then
    mkdir -p "$(dirname "$kept_display_file")"
    _start_xvfb setsid || return 1
    echo "${DISPLAY#:} $_xvfb_pid" >"$kept_display_file"
    _xvfb_pid=""   # not this command's to stop
    kept=${DISPLAY#:}
  fi
  echo "display :$kept is kept running for plughost (scripts/plughost display stop ends it)"
}

# Ends the kept display, if this project's file names a live one.
drop_display() {
  local kept pid; kept=$(kept_display)
  if [ -n "$kept" ]; then
    read -r _ pid <"$kept_display_file"
    kill "$pid" 2>/dev/null || true
    echo "display :$kept stopped"
  else
    echo "no display is kept running"
  fi
  rm -f "$kept_display_file"
}
xdpyinfo_ok() { [ -e "/tmp/.X11-unix/X${DISPLAY#:}" ]; }

# Stops what start_display started: first the prefix's wine, as far as it is
# this run's (stop_wine), then the Xvfb.
stop_display() {
  if [ -n "$_xvfb_pid" ]; then
    stop_wine
    kill "$_xvfb_pid" 2>/dev/null || true
    wait "$_xvfb_pid" 2>/dev/null || true
    _xvfb_pid=""
  fi
}

# By now every program this run started under wine has ended; what is left on
# the prefix (the wineserver and wine's own services) ends by itself a few
# seconds after the last program of any run. Waits for that, so that a run
# leaves nothing behind, but never stops what another run uses: with another
# run's process on the prefix it returns at once, and it kills the server only
# when, after the wait, everything left on the prefix is this run's (something
# of ours hung).
stop_wine() {
  [ "$_wine_run_owner" = 1 ] || return 0   # the run's own end does it
  wineserver -k0 2>/dev/null || return 0   # no server: nothing is left
  _prefix_used_by_others && return 0
  timeout "$wine_wait" wineserver -w 2>/dev/null && return 0
  _prefix_used_by_others && return 0
  echo "stopping the wine processes this run left on $WINEPREFIX" >&2
  wineserver -k 2>/dev/null || true
}

# Whether another run's wine works with this prefix: a wine program or server
# (of this user) whose WINEPREFIX names the same folder and that lacks this
# run's mark.
_prefix_used_by_others() {
  local file pid value
  for file in $(grep -lsz '^WINEPREFIX=' /proc/[0-9]*/environ); do
    pid=${file#/proc/}; pid=${pid%/environ}
    [[ $(readlink "/proc/$pid/exe" 2>/dev/null) = */wine* ]] || continue
    grep -qsxzF "PROJECT_WINE_RUN=$PROJECT_WINE_RUN" "$file" && continue
    value=$(grep -sz '^WINEPREFIX=' "$file" | tr -d '\0'); value=${value#WINEPREFIX=}
    [[ $value = /* ]] || value="$(readlink "/proc/$pid/cwd" 2>/dev/null)/$value"
    [ "$(realpath -m "$value")" = "$WINEPREFIX" ] && return 0
  done
  return 1
}

# Creates the wine prefix once; later runs find it ready. The waits for the
# wineserver to write the prefix out are bounded, since on a prefix that
# another run is using it ends only when that run does.
ensure_wineprefix() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "setting up the wine prefix in $WINEPREFIX"
    mkdir -p "$(dirname "$WINEPREFIX")"
    wineboot -i >/dev/null 2>&1 || true
    timeout 120 wineserver -w || true
  fi
  # Xvfb runs no window manager: with managed windows wine waits 2 s for one
  # whenever a window closes (every message box a test catches).
  if ! grep -q '"Managed"="N"' "$WINEPREFIX/user.reg" 2>/dev/null; then
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N >/dev/null 2>&1 || true
    timeout "$wine_wait" wineserver -w || true
  fi
  # The title bars' buttons are glyphs of wine's Marlett font; without it in
  # the prefix's Fonts folder wine draws them as the letters "0 1 r".
  local marlett=/usr/share/wine/fonts/marlett.ttf
  if [ -f "$marlett" ] && [ ! -f "$WINEPREFIX/drive_c/windows/Fonts/marlett.ttf" ]; then
    mkdir -p "$WINEPREFIX/drive_c/windows/Fonts" && cp "$marlett" "$WINEPREFIX/drive_c/windows/Fonts/"
  fi
  # A program that crashes starts the debugger, which here waits for ever and
  # holds the test run with it; without one the program ends with an error.
  if ! grep -q '^"Debugger"=""' "$WINEPREFIX/system.reg" 2>/dev/null; then
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /t REG_SZ /d '' /f \
      >/dev/null 2>&1 || true
    timeout "$wine_wait" wineserver -w || true
  fi
}
