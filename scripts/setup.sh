#!/usr/bin/env bash
# Installs what the build and the tests need, once. A second run checks and
# returns quickly: packages already present are not asked for again, and the
# Lua source tarball is fetched only when the build tree lacks it.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
deps="$root/build/deps"
lua_tarball="lua5.1_5.1.5.orig.tar.gz"
lua_sha256="2640fc56a795f29d28ef15e13c34a47e223960b0240e8cb0a82d9b0738695333"

packages=(
  cmake ninja-build pkg-config dpkg-dev gzip python3 patch
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686
  libz-mingw-w64-dev zlib1g-dev googletest
  nlohmann-json3-dev libstb-dev
  wine wine32:i386 xvfb xauth
  fonts-wine
  povray
)

sudo_() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

updated=0
apt_update() {
  [ "$updated" -eq 1 ] && return 0
  echo "setup: reading the package lists (apt-get update)"
  sudo_ apt-get update -qq
  updated=1
}

# apt-get's own lines, cut to what shows progress: each package fetched and
# each one set up, numbered against the total.
progress() {
  awk -v total="$1" '
    /^Get:/ { got++; printf "setup: fetched %d: %s\n", got, $5; fflush() }
    /^Setting up / { done++; printf "setup: set up %d of about %d: %s\n", done, total, $3; fflush() }'
}

if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  echo "setup: on a fresh machine this takes some minutes (wine and the cross compiler are large); progress follows"
  dpkg --print-foreign-architectures | grep -qx i386 || sudo_ dpkg --add-architecture i386
  apt_update
  # With their dependencies: what apt-get would install, for the count.
  total=$(apt-get install -s --no-install-recommends "${missing[@]}" 2>/dev/null | grep -c '^Inst ' || true)
  sudo_ env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" |
    progress "${total:-${#missing[@]}}"
  echo "setup: packages installed"
fi

# Source packages need deb-src entries: derive them from the machine's own
# apt sources so that no registry address is written down by this project.
ensure_deb_src() {
  local out=/etc/apt/sources.list.d/project-deb-src.sources
  [ -f "$out" ] && return 0
  local src
  for src in /etc/apt/sources.list.d/*.sources; do
    [ -f "$src" ] || continue
    grep -q '^Types:.*deb-src' "$src" && return 0
  done
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -e 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | sudo_ tee "$out" >/dev/null
  elif [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed -e 's/^deb /deb-src /' | sudo_ tee /etc/apt/sources.list.d/project-deb-src.list >/dev/null
  fi
  updated=0
}

mkdir -p "$deps"
if [ ! -f "$deps/$lua_tarball" ] || ! echo "$lua_sha256  $deps/$lua_tarball" | sha256sum -c --status; then
  echo "setup: fetching the Lua 5.1.5 source (Debian's source package lua5.1)"
  ensure_deb_src
  apt_update
  tmp=$(mktemp -d)
  (cd "$tmp" && apt-get source --download-only -qq lua5.1 >/dev/null)
  echo "$lua_sha256  $tmp/$lua_tarball" | sha256sum -c --status || {
    echo "setup: $lua_tarball does not have the expected SHA-256" >&2; rm -rf "$tmp"; exit 1; }
  mv "$tmp/$lua_tarball" "$deps/$lua_tarball"
  rm -rf "$tmp"
fi
if [ ! -f "$deps/lua-5.1.5/src/lua.h" ]; then
  tar -xzf "$deps/$lua_tarball" -C "$deps"
fi
echo "setup: ready"
