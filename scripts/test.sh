#!/usr/bin/env bash
# Checks the layer order of src/, installs the dependencies, checks that each
# control name is written once, installs the test peers, builds Quarlen with
# its tests and runs every test, then replays the committed fuzz inputs under
# the sanitizers (a small clang build of the fuzz targets in build-fuzz/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/check_layers.sh"
"$root/scripts/install_deps.sh"
"$root/scripts/check_control_names.py"
"$root/scripts/install_peers.sh"
"$root/scripts/build.sh" -DQUARLEN_BUILD_TESTS=ON
(cd "${QUARLEN_BUILD_DIR:-$root/build}" && ctest --output-on-failure -j2)
"$root/tests/fuzz/replay.sh" "${QUARLEN_FUZZ_BUILD_DIR:-$root/build-fuzz}"
