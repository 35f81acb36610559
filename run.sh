#!/usr/bin/env bash
# The demo: installs what is missing, builds, and drives a gang writer from the command line —
# registers a sample parameter file, sends a sample setting file, downloads a sample image and
# runs an EPV on all sockets, showing the per-socket table. A real writer is used when one is
# attached; otherwise a simulated one (writer-sim) is started for the demo and stopped at the end.
source "$(dirname "$0")/scripts/common.sh"
cd "$QEL_ROOT"
qel_install_dependencies
qel_build build

BIN="$QEL_ROOT/build/bin"
CLI="$BIN/kestrin-cli"
DEMO="$QEL_ROOT/build/demo"
IMAGE="$QEL_ROOT/cli/demo/demo-image.hex"
SIM_PID=""

stop_simulator() {
  if [ -n "$SIM_PID" ]; then
    kill "$SIM_PID" 2>/dev/null || true
    wait "$SIM_PID" 2>/dev/null || true
    SIM_PID=""
  fi
}
trap stop_simulator EXIT

# A USB writer that kestrin-cli drives, if exactly one is attached.
usb_writer() {
  "$CLI" --json list | grep '"kind":"usb"' | grep '"usable":true' |
    sed -n 's/.*"name":"\([^"]*\)".*/\1/p'
}

WRITER="$(usb_writer || true)"
if [ "$(printf '%s' "$WRITER" | grep -c .)" -eq 1 ]; then
  echo "== Using the attached writer $WRITER (its slot 1 and default setting are replaced) =="
  WRITER_OPTION=(--writer "$WRITER")
else
  # The demo's own writer directory keeps other virtual writers out of the demo.
  mkdir -p "$DEMO/state" "$DEMO/writers"
  export QEL_WRITER_DIR="$DEMO/writers"
  rm -f "$DEMO/writers"/demo-gang.*
  "$BIN/writer-sim" --variant gang --name demo-gang --state "$DEMO/state" --speed 2 \
    >"$DEMO/writer-sim.log" 2>&1 &
  SIM_PID=$!
  for _ in $(seq 1 100); do
    [ -S "$DEMO/writers/demo-gang.sock" ] && break
    kill -0 "$SIM_PID" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -S "$DEMO/writers/demo-gang.sock" ]; then
    echo "writer-sim did not start; see $DEMO/writer-sim.log" >&2
    exit 3
  fi
  echo "== Simulated gang writer (eight sockets), state in $DEMO/state =="
  WRITER_OPTION=(--writer demo-gang)
fi

step() {
  echo "== kestrin-cli $* =="
  "$CLI" "${WRITER_OPTION[@]}" "$@"
}

step prm register samples/family1.prs
step set send samples/family1.set --slot 1 --default
step image download "$IMAGE"
step epv
