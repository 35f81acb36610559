#!/usr/bin/env bash
# The demo: installs what is missing and builds. With a display (DISPLAY or WAYLAND_DISPLAY set)
# it starts the operator's program, Kestrin (or Dovelin with --single), on a simulated writer
# seeded with the sample parameter file, setting and demo image, so EPV can be pressed at once;
# the simulator stops when the program ends. Without a display it drives a gang writer from the
# command line — registers a sample parameter file, sends a sample setting file, downloads a
# sample image and runs an EPV on all sockets, showing the per-socket table. A real writer is
# used when one is attached; otherwise a simulated one (writer-sim) is started for the demo and
# stopped at the end.
source "$(dirname "$0")/scripts/common.sh"
cd "$QEL_ROOT"
qel_install_dependencies
qel_build build
source "$QEL_ROOT/scripts/demo_writer.sh"

VARIANT=gang
for arg in "$@"; do
  case "$arg" in
    --single) VARIANT=single ;;
    *) echo "usage: ./run.sh [--single]" >&2; exit 2 ;;
  esac
done

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  if [ "$VARIANT" = gang ]; then GUI=Kestrin; CLI_NAME=kestrin-cli; else GUI=Dovelin; CLI_NAME=dovelin-cli; fi
  trap qel_stop_writer EXIT
  # An attached USB writer of this kind is used as it is; otherwise a simulated one.
  if "$QEL_ROOT/build/bin/$CLI_NAME" --json list | grep '"kind":"usb"' | grep -q '"usable":true'; then
    echo "== $GUI on the attached writer =="
    "$QEL_ROOT/build/bin/$GUI"
  else
    qel_start_writer "$VARIANT" "demo-$VARIANT" "$QEL_ROOT/build/demo" --speed 2
    qel_seed_writer "$VARIANT" "demo-$VARIANT"
    echo "== $GUI on a simulated $VARIANT writer (state in build/demo/state-$VARIANT) =="
    "$QEL_ROOT/build/bin/$GUI" --writer "demo-$VARIANT"
  fi
  exit $?
fi
if [ "$VARIANT" = single ]; then
  echo "--single starts Dovelin, which needs a display (DISPLAY or WAYLAND_DISPLAY)." >&2
  echo "Without one: xvfb-run ./run.sh --single, or build/bin/dovelin-cli for the command line." >&2
  exit 2
fi
echo "No display: running the command-line demo. On a desktop, ./run.sh starts Kestrin" \
  "(./run.sh --single: Dovelin)."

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
