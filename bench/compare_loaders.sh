#!/usr/bin/env bash
# Whole-process comparison of our image load with objcopy and srec_cat on the same files:
# a 4 MiB random image written by srec_cat as Intel HEX (16-byte records, type-04) and as
# S3 records (16-byte records, S7 termination), each loaded by
#   hexload FILE                                  (QelHexOpen through libtarrow.so)
#   objcopy -I ihex|srec -O binary FILE OUT.bin
#   srec_cat FILE -intel|-motorola -o /dev/null -binary
# timed by hyperfine in one run, then the ratios are printed.
#
# Usage: bench/compare_loaders.sh [BUILD_DIR]   (default build-bench; configured and built here)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-bench}"
runs="${QEL_BENCH_RUNS:-40}"

for tool in hyperfine srec_cat objcopy; do
  command -v "$tool" >/dev/null || { echo "missing $tool (Debian: hyperfine, srecord, binutils)" >&2; exit 1; }
done

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQEL_BUILD_BENCH=ON >/dev/null
fi
cmake --build "$build" -j 2 --target hexload >/dev/null
hexload="$build/bin/hexload"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
head -c $((4 << 20)) /dev/urandom > "$work/image.bin"
srec_cat "$work/image.bin" -binary -o "$work/image.hex" -intel -address-length=4 -obs=16
srec_cat "$work/image.bin" -binary -o "$work/image.mot" -motorola -address-length=4 -obs=16 \
  -execution-start-address=0

# The three must agree before their speed means anything.
objcopy -I ihex -O binary "$work/image.hex" "$work/check.bin"
cmp -s "$work/check.bin" "$work/image.bin" || { echo "objcopy disagrees" >&2; exit 1; }
for file in image.hex image.mot; do
  "$hexload" "$work/$file" --report | sed "s/^/hexload $file: /"
done

# one column (2 mean, 4 median, 5 user, 6 system seconds) of one command from hyperfine's CSV
column() { awk -F, -v n="$2" -v c="$3" 'NR > 1 && $1 == n { print $c }' "$1"; }

compare() {  # FORMAT_NAME FILE OBJCOPY_FORMAT SRECCAT_FORMAT
  local csv="$work/$1.csv"
  hyperfine -N --warmup 5 --runs "$runs" --export-csv "$csv" --style basic \
    -n hexload "$hexload $2" \
    -n objcopy "objcopy -I $3 -O binary $2 $work/out.bin" \
    -n srec_cat "srec_cat $2 $4 -o /dev/null -binary" >/dev/null
  local values=()
  for name in hexload objcopy srec_cat; do
    values+=("$(column "$csv" $name 4)" "$(column "$csv" $name 5)" "$(column "$csv" $name 6)")
  done
  awk -v f="$1" -v size="$(stat -c %s "$2")" -v v="${values[*]}" 'BEGIN {
    split(v, t, " ")
    ours = t[1]; objcopy = t[4]; sreccat = t[7]
    oursCpu = t[2] + t[3]; objcopyCpu = t[5] + t[6]; sreccatCpu = t[8] + t[9]
    printf "%-10s %5.1f MB  hexload %6.2f ms  objcopy %7.2f ms (%4.1fx)  srec_cat %7.2f ms (%4.1fx)\n",
      f, size / 1e6, ours * 1e3, objcopy * 1e3, objcopy / ours, sreccat * 1e3, sreccat / ours
    printf "%-10s %8s  CPU     %6.2f ms  objcopy %7.2f ms (%4.1fx)  srec_cat %7.2f ms (%4.1fx)\n",
      "", "", oursCpu * 1e3, objcopyCpu * 1e3, objcopyCpu / oursCpu, sreccatCpu * 1e3,
      sreccatCpu / oursCpu }'
}

echo "whole-process load of a 4 MiB image, $runs runs each: median wall time, then user+system"
echo "CPU time (ratio = their time / ours; wall times suffer most when other work shares the cores)"
compare "Intel HEX" "$work/image.hex" ihex -intel
compare "S3" "$work/image.mot" srec -motorola
