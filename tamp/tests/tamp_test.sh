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

# An output that is no regular file (a link to a device) is refused, and
# neither the link nor the device is touched.
printf 'v = 1\n' > full.lua; ln -s /dev/full full.tamp
run full
check "device as output" same "$err|$rc" "ERROR: file full.tamp could not be created.|1"
check "the link is left" test -L full.tamp
check "/dev/full is still there" [ -c /dev/full ]

# An output that is the input itself (a link to it, or another name of it)
# is refused; the script is left as it was.
for link in "ln -s same1.lua same1.tamp" "ln same2.lua same2.tamp"; do
  name=${link##* }; name=${name%.tamp}
  printf 'keep = 1\n' > "$name.lua"; $link
  run "$name"
  check "output is the input ($link)" same "$err|$rc|$(cat "$name.lua")" \
    "ERROR: file $name.tamp could not be created: it is the input file $name.lua itself.|1|keep = 1"
done

# Only a regular file is read: a device or a pipe is refused as not found,
# at once (a pipe nobody writes would be read for ever).
mkfifo pipe.lua; ln -s /dev/zero zero.lua
for name in pipe zero; do
  $runner "$bin" "$name" >out.txt 2>err.txt & pid=$!
  for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  if kill -0 $pid 2>/dev/null; then kill $pid; wait $pid; rc=hung; else wait $pid; rc=$?; fi
  err=$(tr -d '\r' <err.txt)
  check "$name.lua is no regular file" same "$err|$rc|$(ls $name.tamp* 2>/dev/null)" "ERROR: file $name.lua not found.|1|"
done
if [ -n "$runner" ]; then
  # The Windows device names, which name a device in any folder and with any extension.
  for name in nul com1 NUL; do
    run $name
    check "device $name" same "$err|$rc|$(ls -- $name.* 2>/dev/null)" "ERROR: file $name.lua not found.|1|"
  done
fi

# A write that fails (a full disk, here a file size limit) is an error; no
# temporary file is left and an older output stays as it was.
if [ -z "$runner" ]; then
  cp big.tamp kept.tamp; cp big.tamp before.tamp; cp big.lua kept.lua; printf 'more' >> kept.lua
  ( trap '' XFSZ; ulimit -f 64; exec "$bin" kept ) >out.txt 2>err.txt; rc=$?; err=$(tr -d '\r' <err.txt)
  check "write error" same "$err|$rc" "ERROR: file kept.tamp could not be written.|1"
  check "the older output is kept" cmp -s kept.tamp before.tamp
fi
check "no temporary file is left" same "$(ls ./*.tmp* 2>/dev/null)" ""

# A folder is no regular file either: refused as not found, as Windows
# refuses to open it.
mkdir folder.lua
run folder
check "a folder as input" same "$err|$rc|$(ls folder.tamp 2>/dev/null)" "ERROR: file folder.lua not found.|1|"

echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
