#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with Clang in a build folder of their own and runs each
# briefly on a seed corpus that fuzz-seeds writes (about a minute in all). Installs Clang and the
# fuzzer runtime when missing; the project's other packages come from scripts/setup.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(clang libclang-rt-dev)
dpkg-query -W -f='${Status}' qt6-base-dev 2>/dev/null | grep -q "install ok installed" ||
  bash scripts/setup.sh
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

build_dir=${FUZZ_BUILD_DIR:-build-fuzz}
seconds=${FUZZ_SECONDS:-10}
targets=(check-reply wire-name dib property-stream service-request)

CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DUPLOAD_FUZZ=ON -DUPLOAD_WERROR=ON >/dev/null
cmake --build "$build_dir" --target upload_fuzzers -j"$(nproc)"

corpus="$build_dir/fuzz-corpus"
rm -rf "$corpus"
"$build_dir/bin/fuzz-seeds" "$corpus/seeds"
for target in "${targets[@]}"; do
  mkdir -p "$corpus/$target"
  echo "fuzz-$target: ${seconds}s"
  # New inputs go to the first folder; a finding leaves its input in the build folder and fails.
  log="$build_dir/fuzz-$target.log"
  status=0
  "$build_dir/bin/fuzz-$target" -max_total_time="$seconds" -max_len=65536 -timeout=20 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build_dir/fuzz-$target-" \
    "$corpus/$target" "$corpus/seeds/$target" >"$log" 2>&1 || status=$?
  grep -E '^stat::number_of_executed_units' "$log" || true
  if [ "$status" -ne 0 ]; then
    grep -v '^INFO' "$log" | tail -40
    echo "fuzz-$target found a fault (exit $status); its input is $build_dir/fuzz-$target-*"
    exit "$status"
  fi
done
echo "fuzz: ${#targets[@]} passed, 0 failed"
