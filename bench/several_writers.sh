#!/usr/bin/env bash
# One PC, several writers: the wall time of an EPV on N simulated gang writers at once
# (kestrin-cli --all epv) against the same EPV on one of them alone, and the CPU time the PC side
# spends on it. The simulators run their device operations at the given speed (1 = the writer's
# own timing), so the wall time is the writer's, and any growth with N is the PC's doing.
#   bench/several_writers.sh [BUILD-DIR]
# Settings: QEL_BENCH_WRITERS=4 QEL_BENCH_SPEED=1 QEL_BENCH_RUNS=5 QEL_BENCH_IMAGE=the demo image
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
WRITERS="${QEL_BENCH_WRITERS:-4}"
SPEED="${QEL_BENCH_SPEED:-1}"
RUNS="${QEL_BENCH_RUNS:-5}"
IMAGE="${QEL_BENCH_IMAGE:-$ROOT/cli/demo/demo-image.hex}"
CLI="$BUILD/bin/kestrin-cli"
SIM="$BUILD/bin/writer-sim"
command -v hyperfine >/dev/null || { echo "needs hyperfine (apt-get install hyperfine)" >&2; exit 4; }

WORK="$(mktemp -d)"
PIDS=()
cleanup() {
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT
export QEL_WRITER_DIR="$WORK/writers"
mkdir -p "$QEL_WRITER_DIR"

for i in $(seq 1 "$WRITERS"); do
  mkdir -p "$WORK/state$i"
  "$SIM" --variant gang --name "w$i" --serial "BENCH000$i" --state "$WORK/state$i" \
    --speed "$SPEED" >"$WORK/sim$i.log" 2>&1 &
  PIDS+=($!)
done
for i in $(seq 1 "$WRITERS"); do
  for _ in $(seq 1 100); do [ -S "$QEL_WRITER_DIR/w$i.sock" ] && break; sleep 0.1; done
  "$CLI" --writer "w$i" prm register "$ROOT/samples/family1.prs" >/dev/null
  "$CLI" --writer "w$i" set send "$ROOT/samples/family1.set" --slot 1 --default >/dev/null
  "$CLI" --writer "w$i" image download "$IMAGE" >/dev/null
done

hyperfine --runs "$RUNS" --warmup 1 --export-json "$WORK/times.json" \
  -n "one writer" "$CLI --writer w1 epv" \
  -n "$WRITERS writers" "$CLI --all epv"
python3 - "$WORK/times.json" "$WRITERS" <<'PY'
import json, statistics, sys
results = json.load(open(sys.argv[1]))["results"]
one, many = results
def figures(r):
    wall = statistics.median(r["times"])
    cpu = r["user"] + r["system"]  # hyperfine keeps their means
    return wall, cpu
w1, c1 = figures(one)
wn, cn = figures(many)
print(f"one writer: {w1:.3f} s wall, PC CPU {c1:.3f} s ({100*c1/w1:.1f} % of one core)")
print(f"{sys.argv[2]} writers: {wn:.3f} s wall, PC CPU {cn:.3f} s ({100*cn/wn:.1f} % of one core)")
print(f"ratio (many / one): {wn/w1:.2f}x  (goal: at most 1.2x)")
PY
