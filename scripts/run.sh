#!/usr/bin/env bash
# Installs the dependencies, builds Quarlen and runs it with the arguments given.
#   scripts/run.sh session="/path/emp.uld" logfile="/path/emp.log"
#   scripts/run.sh --demo [--keep]   a first run on stand-ins (scripts/demo.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ "${1:-}" = "--demo" ] && exec "$root/scripts/demo.sh" "${@:2}"
"$root/scripts/install_deps.sh"
"$root/scripts/build.sh" -DQUARLEN_BUILD_TESTS=OFF
exec "${QUARLEN_BUILD_DIR:-$root/build}/quarlen" "$@"
