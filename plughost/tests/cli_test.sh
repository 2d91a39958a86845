#!/usr/bin/env bash
# plughost as a user runs it: the real program under wine, through the Linux
# wrapper for render, with POV-Ray rendering the export. Few runs, since each
# wine start costs seconds; the details are checked in-process by plughost_tests.
# Usage: cli_test.sh PLUGHOST_EXE PLUGIN_FOLDER WINE_RUN WRAPPER
set -u
exe=$1; plugins=$2; runner=$3; wrapper=$4
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cd "$work"
pass=0; fail=0

run() {  # run plughost.exe with the test plug-ins; sets out, err, rc
  "$runner" "$exe" --plugins "$plugins" "$@" >out.txt 2>err.txt; rc=$?
  out=$(cat out.txt); err=$(cat err.txt)
}
check() {  # check NAME CONDITION...
  local name=$1; shift
  if "$@"; then pass=$((pass+1)); else fail=$((fail+1)); echo "FAIL: $name"; echo "  out: $out"; echo "  err: $err"; fi
}
has() { grep -qF -- "$2" <<<"$1"; }
is_png() { [ "$(head -c 4 "$1" | od -An -c | tr -d ' ')" = "211PNG" ]; }

run info
check "info exits 0" [ "$rc" = 0 ]
check "info lists the types" has "$out" '      type "TestUnion"  id 74657374756e6932  names "Union%03d"  flags 0x0000101f'
check "info counts" has "$out" "4 object types from 1 plug-in"

run new scene.json TestBox TestUnion
check "new exits 0" [ "$rc" = 0 ]
check "new writes a scene" grep -q '"format": "plughost-scene-1"' scene.json

# The box writes its texture itself (control 109 picks the scene's first), the
# union leaves its block open for plughost: both as "material { Red }", which
# POV-Ray takes only for a texture declared as a material.
cat > textured.json <<'EOF'
{ "textures": [ { "name": "Red", "pov": "pigment { color rgb <1,0.2,0.2> }" } ],
  "objects": [ { "type": "TestBox", "values": { "109": 0 } },
               { "type": "TestUnion", "translate": [3, 0, 0], "texture": "Red" } ] }
EOF
PLUGHOST_EXE=$exe "$wrapper" --plugins "$plugins" render textured.json -o picture.png --width 64 --height 48 \
  --value TestBox1:103=1 >out.txt 2>err.txt; rc=$?; out=$(cat out.txt); err=$(cat err.txt)
check "render exits 0" [ "$rc" = 0 ]
check "render says what it wrote" has "$out" "render: wrote "
check "POV-Ray made a PNG" is_png picture.png
check "the export sits beside it" grep -q '^// phase 122 from the test plug-in$' picture.pov
check "the texture is declared as a material" \
  grep -qF '#declare Red = material { texture { pigment { color rgb <1,0.2,0.2> } } }' picture.pov
check "both objects wear it as one" [ "$(grep -c '^  material { Red }$' picture.pov)" = 2 ]
check "the message box was printed with what was running" has "$err" "[message box] during fnPrint of TestBox1: TestBox says: printing TestBox1"
check "and counted" has "$err" "plughost: 1 message box(es) were shown and closed"

run views scene.json --png
check "views exits 0" [ "$rc" = 0 ]
check "views counts segments" has "$out" "Union001 (TestUnion): 36 segments, no mesh"
check "the SVG is well-formed" python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' scene.views.svg
check "the PNG is one" is_png scene.views.png

run roundtrip scene.json --stats
check "roundtrip" has "$out" "roundtrip: the stored data of all 2 objects came back unchanged"
check "with the host services counted" has "$out" "stats: streamIO "

printf '{ "objects": [ ' > broken.json
run export broken.json
check "broken scene exits 1" [ "$rc" = 1 ]
check "with a message" has "$err" "plughost: error: broken.json: not valid JSON"
check "and no export" [ ! -e broken.pov ]

run export scene.json --value TestBox1:108=1 -o crashed.pov
check "a crashing plug-in ends the run with 3" [ "$rc" = 3 ]
check "naming the call" has "$err" "during fnPrint of TestBox1 (type TestBox) in testplugin.dll; stopped"
check "and writes no export" [ ! -e crashed.pov ]

# The fuzz script: a plain object whose data lost its version byte crashes
# in fnLoad; each crash leaves its case as a scene file, and the chunk goes
# on with the case after it, so that every case runs and is counted.
PLUGHOST_EXE=$exe bash "$(dirname "$wrapper")/fuzz.sh" --plugins "$plugins" --count 200 --chunk 100 --jobs 2 \
  -o cases TestPlain >out.txt 2>err.txt; rc=$?; out=$(cat out.txt); err=$(cat err.txt)
check "fuzz.sh fails on crashes" [ "$rc" = 1 ]
crashes=$(sed -n 's/^  TestPlain  *200 objects, \([0-9]*\) crashes, 0 hangs, .*/\1/p' <<<"$out")
check "every case ran, some crashed" [ "${crashes:-0}" -gt 0 ]
check "each crash is told with its case file" has "$out" "crash in TestPlain case "
case=$(sed -n 's/.*crash in TestPlain case [0-9]* (seed 1); the case is in \(.*\)$/\1/p' <<<"$out" | head -1)
check "the case file is there" [ -f "$case" ]
run roundtrip "$case"
check "and repeats the crash" [ "$rc" = 3 ]
check "in fnLoad" has "$err" "during fnLoad of Plain1 (type TestPlain) in testplugin.dll"

# A panel under the real program: its message box is caught by the batch
# mode's capture and reported among the host calls; pictures are PNG files.
run panel scene.json TestBox1 type:101=2 click:Message check:Redraw --shot panel.png -o changed.json
check "panel exits 0" [ "$rc" = 0 ]
check "the number reached the object" has "$out" "fnValueChanged(TestBox1, 101, 2) answered 17"
check "the message box is reported" has "$out" 'message box "TestBox panel": the panel of TestBox1'
check "the redraw is reported" has "$out" "fnObjectChanged(TestBox1, 12) (redraw)"
check "the panel's picture" is_png panel.png
check "the changed scene" has "$(cat changed.json)" '"name": "TestBox1"'
run panel scene.json Union001 click:Nothing
check "a control that is not there exits 2" [ "$rc" = 2 ]
check "with a message" has "$err" 'click:Nothing: the panel of Union001 has no control "Nothing"'

echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
