#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (Debian's clang-14 and
# libclang-rt-14-dev, installed by scripts/install_deps.sh), everything
# under AddressSanitizer and UndefinedBehaviorSanitizer, into ${1:-build-fuzz}.
# Only the libraries the targets link are compiled.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-fuzz}
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja "${launcher[@]}" \
  -DCMAKE_C_COMPILER="${CC_FUZZ:-clang-14}" -DCMAKE_CXX_COMPILER="${CXX_FUZZ:-clang++-14}" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARLEN_BUILD_FUZZ=ON -DQUARLEN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target quarlen_fuzz
