#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the host need (only what is missing),
# then configures and builds into build/ (incremental on later runs).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++ pkg-config
  libgraphicsmagick++1-dev graphicsmagick libcurl4-openssl-dev libssl-dev
  qt6-base-dev qt6-declarative-dev libgl-dev libsqlite3-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev libbenchmark-dev curl openssl ca-certificates)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build_dir=${BUILD_DIR:-build}
cmake_args=(-G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} -DUPLOAD_WERROR=ON)
[ "${SANITIZE:-0}" = 1 ] && cmake_args+=(-DUPLOAD_SANITIZE=ON)
[ "${TSAN:-0}" = 1 ] && cmake_args+=(-DUPLOAD_TSAN=ON)
cmake -S . -B "$build_dir" "${cmake_args[@]}" >/dev/null
cmake --build "$build_dir" -j"$(nproc)"
