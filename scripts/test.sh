#!/usr/bin/env bash
# Installs the dependencies, builds, and runs the whole test suite.
# Usage: scripts/test.sh [--sanitize]   (--sanitize: AddressSanitizer + UBSan build in build-asan/)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh"
if [ "${1:-}" = "--sanitize" ]; then
  build=$here/build-asan
  bash "$here/scripts/build.sh" "$build" -DMESAFLUX_SANITIZE=ON -DMESAFLUX_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
else
  build=$here/build
  bash "$here/scripts/build.sh" "$build"
fi
ctest --test-dir "$build" --output-on-failure -j 2
