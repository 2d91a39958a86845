#!/usr/bin/env bash
# Fuzzes the stored data of every object type of the assembled plug-in folder
# (build/win/dist: Nightjar's example types, Verbatim, Annex) with
# `plughost fuzz`, in chunks of cases run side by side, and adds the figures
# up: objects per type, crashes, hangs, wrong results, refusals, wall time,
# and what a million objects of each type would take.
#
#   scripts/fuzz.sh [--count N] [--seed S] [--jobs J] [--chunk C] [-o FOLDER] [--plugins DIR] [TYPE...]
#
# --count: objects of each type (default 10000); --chunk: cases per plughost
# run (default 10000, at most 100000); --jobs: runs at a time (default 6);
# -o: where failing cases and each run's output go (default fuzz-cases);
# --plugins: another plug-in folder (PLUGHOST_EXE picks another plughost.exe).
# A run that crashes (exit 3) or hangs (exit 4) leaves its case as a scene
# file and the chunk goes on after it. Exit 1 when anything was wrong.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
count=10000 seed=1 jobs=6 chunk=10000 folder=fuzz-cases types=() plugins=()
while [ $# -gt 0 ]; do
  case "$1" in
    --count) count=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --chunk) chunk=$2; shift 2 ;;
    -o) folder=$2; shift 2 ;;
    --plugins) plugins=(--plugins "$2"); shift 2 ;;
    -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
    *) types+=("$1"); shift ;;
  esac
done
[ "$chunk" -le 100000 ] || { echo "fuzz.sh: --chunk is at most 100000" >&2; exit 2; }
mkdir -p "$folder/runs"
folder=$(realpath "$folder")
plughost="$root/scripts/plughost"
plughost_args="${plugins[*]+${plugins[*]}}"
trap stop_display EXIT
start_display
export DISPLAY

if [ ${#types[@]} -eq 0 ]; then
  # Every type whose operations include fnLoad and fnSave, as plughost fuzz takes them.
  mapfile -t types < <("$plughost" ${plughost_args} info 2>/dev/null | awk '
    /^      type "/ { match($0, /type "[^"]*"/); name = substr($0, RSTART + 6, RLENGTH - 7); next }
    name != "" && /fnLoad/ && /fnSave/ { print name } { if ($0 !~ /^      type "/) name = "" }')
fi
[ ${#types[@]} -gt 0 ] || { echo "fuzz.sh: no object type found" >&2; exit 1; }

# One chunk: cases FROM to FROM+N-1 of TYPE; after a crash or a hang it goes
# on with the case after it. Writes runs/INDEX.out (plughost's outputs) and
# runs/INDEX.events (one "crash" or "hang" line per case that ended a run).
run_chunk() {
  local index=$1 type=$2 from=$3 n=$4
  local end=$((from + n)) out="$folder/runs/$index.out" events="$folder/runs/$index.events"
  : >"$out"; : >"$events"
  while [ "$from" -lt "$end" ]; do
    local status=0 err
    err=$(mktemp)
    "$plughost" ${plughost_args} fuzz "$type" --seed "$seed" --from "$from" --count $((end - from)) -o "$folder" >>"$out" 2>"$err" || status=$?
    # 3 and 4 are a crash and a hang; any other code above 2 is a run that
    # ended some other way: the case it names, if any, is where it stopped.
    if [ "$status" -gt 2 ]; then
      local case
      case=$(sed -n 's/.* case \([0-9]*\) (seed .*/\1/p' "$err" | tail -1)
      grep -h "plughost: fuzz:\|plughost: error" "$err" >>"$events" || true
      [ -n "$case" ] || { echo "no case named: $(tail -3 "$err")" >>"$events"; rm -f "$err"; break; }
      from=$((case + 1))
    else
      grep -v "^\[message box\]\|^plughost: warning" "$err" | head -20 >>"$out" || true
      from=$end
    fi
    rm -f "$err"
  done
}
export -f run_chunk
export folder seed plughost plughost_args

started=$(date +%s.%N)
index=0
for type in "${types[@]}"; do
  for ((from = 0; from < count; from += chunk)); do
    n=$((count - from < chunk ? count - from : chunk))
    printf '%s\t%s\t%s\t%s\n' "$index" "$type" "$from" "$n"
    index=$((index + 1))
  done
done | xargs -P "$jobs" -d '\n' -n 1 bash -c 'IFS=$'"'"'\t'"'"' read -r i t f n <<<"$1"; run_chunk "$i" "$t" "$f" "$n"' _
ended=$(date +%s.%N)

# The figures, added up over the runs.
python3 - "$folder" "$seed" "$count" "$jobs" "$started" "$ended" "${types[@]}" <<'PY'
import glob, re, sys
folder, seed, count, jobs, started, ended, types = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), \
    float(sys.argv[5]), float(sys.argv[6]), sys.argv[7:]
outs = "".join(open(f, errors="replace").read() for f in sorted(glob.glob(folder + "/runs/*.out")))
events = "".join(open(f, errors="replace").read() for f in sorted(glob.glob(folder + "/runs/*.events")))
line = re.compile(r"^fuzz: (.*): (\d+) objects \(.*?(\d+) wrong, (\d+) refused by .*; ([0-9.]+) s, ", re.M)
print(f"fuzz.sh: seed {seed}, {count} objects of each type, {jobs} runs at a time")
bad = 0
core_seconds = 0.0  # for a million objects of each type
for t in types:
    runs = [m for m in line.finditer(outs) if m.group(1) == t]
    objects = sum(int(m.group(2)) for m in runs)
    wrong = sum(int(m.group(3)) for m in runs)
    refused = sum(int(m.group(4)) for m in runs)
    seconds = sum(float(m.group(5)) for m in runs)
    crashes = events.count(f"crash in {t} case ")
    hangs = len(re.findall(r"hang .* in " + re.escape(t) + " case ", events))
    objects += crashes + hangs
    rate = objects / seconds if seconds else 0
    core_seconds += 1e6 / rate if rate else 0
    bad += crashes + hangs + wrong + (objects < count)
    print(f"  {t:12} {objects:8} objects, {crashes} crashes, {hangs} hangs, {wrong} wrong, {refused} refused; "
          f"{rate:.0f} objects/s in one run")
print(f"fuzz.sh: wall time {ended - started:.0f} s; a million objects of each type: {core_seconds / 60:.0f} min of "
      f"one core, {core_seconds / 60 / jobs:.0f} min with {jobs} runs at a time")
for text in re.findall(r"^  wrong: .*$", outs, re.M)[:20]:
    print(text)
for text in events.splitlines()[:20]:
    print("  " + text)
sys.exit(1 if bad else 0)
PY
