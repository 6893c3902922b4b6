#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with CTest (no display needed).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build_dir=${BUILD_DIR:-build}
export QT_QPA_PLATFORM=offscreen
# Under ThreadSanitizer, Qt's own (uninstrumented) threads are left out of the reports.
if [ "${TSAN:-0}" = 1 ]; then
  export TSAN_OPTIONS="suppressions=$PWD/tests/support/tsan.supp ${TSAN_OPTIONS:-}"
fi
cd "$build_dir"
ctest --output-on-failure -j"$(nproc)" "$@"
