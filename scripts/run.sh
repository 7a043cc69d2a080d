#!/usr/bin/env bash
# Sets up the machine, builds everything and starts the program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
build="${VELMO_BUILD_DIR:-$root/build}"
if [ -x "$build/app/VelmaroscanPro" ]; then
  exec "$build/app/VelmaroscanPro" "$@"
fi
echo "Compilación terminada. La ventana del programa todavía no existe: por ahora se"
echo "construyen y prueban los motores (modelo, documento de proyecto, geodesia)."
