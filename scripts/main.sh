#!/usr/bin/env bash
# Installs what is missing, builds, starts the reference upload service and opens the host with
# the standard control. The service stops when the host window is closed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bin=${BUILD_DIR:-build}/bin
data=${XDG_DATA_HOME:-$HOME/.local/share}/QUENTO/UploadService
mkdir -p "$data/uploads" "$data/skins"
# The sample skin, for --param BitmapPath=http://localhost:12430/skins/kupfer/
if [ -x "$bin/make-sample-skin" ] && [ ! -e "$data/skins/kupfer" ]; then
  "$bin/make-sample-skin" "$data/skins/kupfer" >/dev/null
fi
service_pid=
if [ -x "$bin/upload-service" ]; then
  "$bin/upload-service" --port 12430 --root "$data/uploads" --skins "$data/skins" &
  service_pid=$!
  trap '[ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null' EXIT
fi
"$bin/upload-host" "$@"
