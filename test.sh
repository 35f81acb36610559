#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite twice: as built, and again
# under AddressSanitizer + UndefinedBehaviorSanitizer; then the library's tests under
# ThreadSanitizer (scripts/tsan.sh).
source "$(dirname "$0")/scripts/common.sh"
cd "$QEL_ROOT"
qel_install_dependencies

qel_build build
qel_build build-asan -DQEL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug

status=0
echo "== tests =="
ctest --test-dir build --output-on-failure -j "$QEL_JOBS" --timeout 300 || status=1
echo "== tests under AddressSanitizer + UndefinedBehaviorSanitizer =="
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$QEL_JOBS" --timeout 600 || status=1
echo "== library tests under ThreadSanitizer =="
"$QEL_ROOT/scripts/tsan.sh" || status=1
exit $status
