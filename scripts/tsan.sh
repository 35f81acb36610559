#!/usr/bin/env bash
# Builds the library's tests with ThreadSanitizer (in build-tsan) and runs them all. Among them
# are the tests whose threads share memory: the worker and its queue, the session exports, the
# progress ring and its notifications, the image loader, and the fault-injection tables (close
# while running, slow receiver, dropped links, silent writers). Any data race fails the run.
#
#   scripts/tsan.sh                         build and run every library test
#   QEL_TSAN_FILTER='Worker*' scripts/tsan.sh   only the tests a GoogleTest filter names
source "$(dirname "$0")/common.sh"
cd "$QEL_ROOT"
qel_install_dependencies

QEL_TSAN_FILTER="${QEL_TSAN_FILTER:-*}"

if [ ! -f build-tsan/CMakeCache.txt ]; then
  cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
    -DCMAKE_C_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
    -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread \
    -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread >/dev/null
fi
cmake --build build-tsan -j "$QEL_JOBS" --target tarrow_tests ostrel_tests

status=0
for lib in tarrow ostrel; do
  echo "== ${lib} tests under ThreadSanitizer =="
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    QEL_SAMPLES_DIR="$QEL_ROOT/samples" QEL_BIN_DIR="$QEL_ROOT/build-tsan/bin" \
    "build-tsan/bin/${lib}_tests" --gtest_filter="$QEL_TSAN_FILTER" --gtest_brief=1 || status=1
done
exit $status
