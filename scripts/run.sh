#!/usr/bin/env bash
# Sets up the machine, builds everything and starts the program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
build="${VELMO_BUILD_DIR:-$root/build}"
program="$build/app/VelmaroscanPro"
if [ ! -x "$program" ]; then
  echo "No se encontró el programa compilado: $program" >&2
  exit 1
fi
exec "$program" "$@"
