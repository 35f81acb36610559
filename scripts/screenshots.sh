#!/usr/bin/env bash
# Screenshots for the README: the operator's window of both programs, in English and Japanese,
# after an EPV on a simulated gang writer and after the start on a simulated single writer, their
# About boxes, the serial-number dialogs (gang: also the window after a serial-number EPV), the
# stored-setting list (gang), the log history (single, with a log kept by the writer), the
# program-file chooser with its security box and the socket choice for reading (gang).
# Runs the window under xvfb-run against writer-sim; writes docs/*.png.
source "$(dirname "$0")/common.sh"
cd "$QEL_ROOT"
qel_install_dependencies
qel_build build
source "$QEL_ROOT/scripts/demo_writer.sh"

WORK="$(mktemp -d)"
cleanup() {
  qel_stop_writer
  rm -rf "$WORK"
}
trap cleanup EXIT
mkdir -p docs

# The setup dialog is photographed on each sample family's setting: the gang writer also holds
# the family 2 and 3 samples (slots 2 and 3), the single writer its own family 1 sample.
seed_setup_samples() {
  local cli="$QEL_ROOT/build/bin/kestrin-cli" family
  for family in 2 3; do
    "$cli" --writer shots-gang prm register "$QEL_ROOT/samples/family$family.prs" >/dev/null
    "$cli" --writer shots-gang set send "$QEL_ROOT/samples/family$family.set" --slot "$family" >/dev/null
  done
}

# shot VARIANT PROGRAM LANGUAGE-LOCALE SUFFIX [driver options...]
shot() {
  local variant="$1" program="$2" locale="$3" suffix="$4"; shift 4
  qel_start_writer "$variant" "shots-$variant" "$WORK" --speed 20
  qel_seed_writer "$variant" "shots-$variant"
  if [ "$variant" = gang ]; then seed_setup_samples; fi
  LC_ALL="$locale" LANG="$locale" xvfb-run -a -s "-screen 0 1366x768x24" \
    "build/bin/$program" --writer "shots-$variant" --prefix "docs/${variant}-${suffix}" "$@"
  qel_stop_writer
}

GANG_SETUPS=1=family1,2=family2,3=family3
shot gang kestrin-screens en_US.UTF-8 en --epv --serial --setup "$GANG_SETUPS" --transfers
shot gang kestrin-screens ja_JP.UTF-8 ja --epv --serial --setup "$GANG_SETUPS" --transfers
shot single dovelin-screens en_US.UTF-8 en --serial --setup 1=family1-single
shot single dovelin-screens ja_JP.UTF-8 ja --serial --setup 1=family1-single
shot gang kestrin-screens en_US.UTF-8 en --files
shot gang kestrin-screens ja_JP.UTF-8 ja --files
# The single writer's log as it reads it at start: OK and NG counts and its last 31 NG results.
history="$(for i in $(seq 1 31); do echo $((40 + i % 6)); done | paste -sd,)"
mkdir -p "$WORK/state-single"
printf 'ok=1250\nng=34\nhistory=%s\n' "$history" >"$WORK/state-single/log"
shot single dovelin-screens en_US.UTF-8 en --files
shot single dovelin-screens ja_JP.UTF-8 ja --files
ls -l docs/*.png
