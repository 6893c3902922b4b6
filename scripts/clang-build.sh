#!/usr/bin/env bash
# Builds everything (tests included, nothing run) with Clang in Debug, warnings as errors, in a
# build folder of its own: the second compiler and build type CI keeps clean. Installs Clang when
# missing; the project's other packages come from scripts/setup.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

dpkg-query -W -f='${Status}' qt6-base-dev 2>/dev/null | grep -q "install ok installed" ||
  bash scripts/setup.sh
if ! dpkg-query -W -f='${Status}' clang 2>/dev/null | grep -q "install ok installed"; then
  echo "Installing: clang"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends clang
fi

build_dir=${CLANG_BUILD_DIR:-build-clang-debug}
CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DUPLOAD_WERROR=ON >/dev/null
cmake --build "$build_dir" -j"$(nproc)"
