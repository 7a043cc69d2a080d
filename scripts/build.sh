#!/usr/bin/env bash
# Configures and builds everything into ./build with Ninja. Arguments are passed to
# the configure step (which then runs again, cheaply); without any, the build folder
# keeps its earlier settings.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VELMO_BUILD_DIR:-$root/build}"
if [ ! -f "$build/build.ninja" ] || [ $# -gt 0 ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
fi
cmake --build "$build" --parallel "$(nproc)"
