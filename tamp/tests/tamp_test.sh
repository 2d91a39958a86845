#!/usr/bin/env bash
# Behaviour of tamp, checked with a real gzip reader.
# Usage: tamp_test.sh TAMP [RUNNER]   (RUNNER is the wine wrapper for tamp.exe)
set -u
tamp=$1; runner=${2:-}
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$tamp" ./tamp-under-test$( [ -n "$runner" ] && echo .exe )
bin=./tamp-under-test$( [ -n "$runner" ] && echo .exe )
pass=0; fail=0

run() {  # run tamp with the given arguments; sets out, err, rc (CR LF folded)
  $runner "$bin" "$@" >out.txt 2>err.txt; rc=$?
  out=$(tr -d '\r' <out.txt); err=$(tr -d '\r' <err.txt)
}
check() {  # check NAME CONDITION...
  local name=$1; shift
  if "$@"; then pass=$((pass+1)); else fail=$((fail+1)); echo "FAIL: $name"; echo "  stderr: $err"; fi
}
same() { [ "$1" = "$2" ]; }
unpacks_to() { gzip -t "$1" 2>/dev/null && cmp -s <(gzip -dc "$1") "$2"; }

usage_text=$'USAGE: tamp filename[.lua]\n       this will create a compressed filename.tamp\n       which can be used with Nightjar.'

for args in "" "a b"; do
  run $args
  check "usage for [$args]" same "$err|$rc|$out" "$usage_text|2|"
done
for args in --help -h; do
  run $args
  check "help for $args" same "$err|$rc|$out|$(ls -- ./-*.tamp 2>/dev/null)" "$usage_text|0||"
done

printf 'print("hello")\nx = 1\n' > scene.lua
run scene
check "tamp scene" unpacks_to scene.tamp scene.lua
check "tamp scene is silent" same "$err$out|$rc" "|0"
rm -f scene.tamp
run scene.lua
check "tamp scene.lua" unpacks_to scene.tamp scene.lua
# level 9 is recorded in the gzip header's extra flags (byte 8 = 2)
check "maximum compression" same "$(od -An -tu1 -j8 -N1 scene.tamp | tr -d ' ')" 2

run missing
check "missing input" same "$err|$rc|$(ls missing* 2>/dev/null)" "ERROR: file missing.lua not found.|1|"

: > empty.lua
run empty
check "empty input" unpacks_to empty.tamp empty.lua

printf 'y = 2\n' > x.lua.bak.lua
run x.lua.bak
check "x.lua.bak reads x.lua.bak.lua" unpacks_to x.lua.bak.tamp x.lua.bak.lua
printf 'z = 3\n' > a.lua.lua.lua
run a.lua.lua
check "a.lua.lua reads a.lua.lua.lua" unpacks_to a.lua.lua.tamp a.lua.lua.lua

head -c 300000 /dev/urandom > big.lua
run big
check "binary input over many reads" unpacks_to big.tamp big.lua

printf 'old\n' > repl.lua; run repl; printf 'new content\n' > repl.lua; run repl
check "existing output is replaced" unpacks_to repl.tamp repl.lua

printf 'w\n' > blocked.lua; mkdir blocked.tamp
run blocked
check "output not creatable" same "$err|$rc" "ERROR: file blocked.tamp could not be created.|1"

long=$(printf 'n%.0s' $(seq 1 1019))   # 1019 + ".tamp" = 1024 characters: one too many
run "$long"
check "long name refused" same "$rc|$(ls "$long"* 2>/dev/null | wc -l)" "1|0"
check "long name message" grep -q "too long" err.txt

# A write that fails (a full disk: the output is a link to /dev/full) is an
# error, and the damaged output is removed (the link, never what it names).
printf 'v = 1\n' > full.lua; ln -s /dev/full full.tamp
run full
check "write error" same "$err|$rc" "ERROR: file full.tamp could not be written.|1"
# (wine does not delete a link to a device; a real file it does)
[ -n "$runner" ] || check "the damaged output is removed" test ! -L full.tamp
check "/dev/full is still there" [ -c /dev/full ]

# A read that fails: the input is a folder, which the C library opens on
# Linux but cannot read (Windows refuses to open it: "not found").
mkdir folder.lua
run folder
if [ -z "$runner" ]; then
  check "read error" same "$err|$rc|$(ls folder.tamp 2>/dev/null)" "ERROR: file folder.lua could not be read.|1|"
else
  check "a folder as input" same "$rc|$(ls folder.tamp 2>/dev/null)" "1|"
fi

echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
