#!/usr/bin/env bash
# Serves the sample skin with the reference service and takes the two skin screenshots of the
# README: the standard control (docs/skin-standard.png) and the drop zone (docs/skin-dropzone.png).
# Needs a build (bash scripts/test.sh or scripts/setup.sh). PORT (12430) must be free.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${BUILD_DIR:-build}/bin
port=${PORT:-12430}
work=$(mktemp -d)
trap 'kill "$service" 2>/dev/null || true; wait "$service" 2>/dev/null || true; rm -rf "$work"' EXIT

"$bin/make-sample-skin" "$work/skin"
"$bin/upload-service" --port "$port" --root "$work/uploads" --skins "$work/skin" &
service=$!
for _ in $(seq 50); do
  curl -sf "http://127.0.0.1:$port/stats" >/dev/null && break
  sleep 0.1
done

# The skin files arrive in the background; the page waits a moment before the picture is taken.
echo 'host.wait(1500);' > "$work/wait.js"
export QT_QPA_PLATFORM=offscreen
"$bin/upload-host" --param BitmapPath=http://localhost:$port/skins/ --size 680x480 \
  --script "$work/wait.js" --screenshot docs/skin-standard.png
"$bin/upload-host" --param BitmapPath=http://localhost:$port/skins/ --param ControlType=2 \
  --size 520x38 --script "$work/wait.js" --screenshot docs/skin-dropzone.png
echo "docs/skin-standard.png and docs/skin-dropzone.png written"
