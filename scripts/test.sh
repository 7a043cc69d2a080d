#!/usr/bin/env bash
# Sets up the machine, checks the tree's formatting, builds everything (tests and
# benchmarks included) with warnings as errors and runs every test. Exits non-zero
# when any of it fails.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/check-format.sh"
"$root/scripts/build.sh" -DVELMO_WERROR=ON
build="${VELMO_BUILD_DIR:-$root/build}"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --no-tests=error
