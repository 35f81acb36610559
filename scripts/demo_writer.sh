# A simulated writer seeded for the demo: the sample parameter file, a sample setting file in
# slot 1 as the default, and the demo image. Sourced by run.sh and scripts/screenshots.sh after
# scripts/common.sh. Sets SIM_PID; the caller stops it with qel_stop_writer.

SIM_PID=""

qel_stop_writer() {
  if [ -n "$SIM_PID" ]; then
    kill "$SIM_PID" 2>/dev/null || true
    wait "$SIM_PID" 2>/dev/null || true
    SIM_PID=""
  fi
}

# qel_start_writer VARIANT NAME DIR [writer-sim options...]
# Serves the virtual writer NAME (gang or single) in DIR/writers, storage in DIR/state.
qel_start_writer() {
  local variant="$1" name="$2" dir="$3"; shift 3
  mkdir -p "$dir/state-$variant" "$dir/writers"
  export QEL_WRITER_DIR="$dir/writers"
  rm -f "$dir/writers/$name".*
  # A single writer with current firmware: the programs warn about firmware older than 2.03.
  local version=()
  [ "$variant" = single ] && version=(--writer-version 2.05)
  "$QEL_ROOT/build/bin/writer-sim" --variant "$variant" --name "$name" \
    --state "$dir/state-$variant" "${version[@]}" "$@" >"$dir/writer-sim-$name.log" 2>&1 &
  SIM_PID=$!
  for _ in $(seq 1 100); do
    [ -S "$dir/writers/$name.sock" ] && return 0
    kill -0 "$SIM_PID" 2>/dev/null || break
    sleep 0.1
  done
  echo "writer-sim did not start; see $dir/writer-sim-$name.log" >&2
  return 3
}

# qel_seed_writer VARIANT NAME: the files a new user needs to run an EPV at once.
qel_seed_writer() {
  local variant="$1" name="$2" cli setting
  if [ "$variant" = gang ]; then
    cli="$QEL_ROOT/build/bin/kestrin-cli"; setting="$QEL_ROOT/samples/family1.set"
  else
    cli="$QEL_ROOT/build/bin/dovelin-cli"; setting="$QEL_ROOT/samples/family1-single.set"
  fi
  "$cli" --writer "$name" prm register "$QEL_ROOT/samples/family1.prs" >/dev/null
  "$cli" --writer "$name" set send "$setting" --slot 1 --default >/dev/null
  "$cli" --writer "$name" image download "$QEL_ROOT/cli/demo/demo-image.hex" >/dev/null
}
