#!/usr/bin/env bash
# Installs everything Quarlen needs to build and to run its tests on Debian 12.
# Safe to run again: packages already present are left alone.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  ccache  # rebuilds of another checkout reuse the objects of an earlier one
  qt6-base-dev qt6-base-dev-tools  # the windows (Qt 6 Widgets) and Qt Test
  xvfb  # a display for the screenshots of the windows
  libpcre2-dev libssl-dev libssh-dev libsqlite3-dev libgtest-dev
  libbson-dev libbenchmark-dev
  libmongoc-dev  # the libmongoc side of the insert benchmark (bench/, -DQUARLEN_BUILD_BENCH=ON)
  libicu-dev  # SASLprep of SCRAM-SHA-256 passwords (ICU's stringprep profiles)
  socat  # the TLS-terminating stand-in of the MongoDB TLS tests
  python3 python3-pymongo python3-mockupdb
  python3-yaml  # the test that reads the cluster manifests of docs/scale_out.md
  openssh-server  # the SSH peer of the tunnel tests (sshd started per test)
  locales  # locale sources, compiled by the date-locale tests with localedef
  clang-14 libclang-rt-14-dev  # libFuzzer and the sanitizers of the fuzz targets (tests/fuzz/)
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
