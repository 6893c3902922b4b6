#!/usr/bin/env bash
# Installs what is missing, builds, starts the reference upload service and opens the host with
# the standard control. The service stops when the host window is closed.
#
# On a machine without a display (no DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM) it runs the
# demo page instead: sample photos and files (made at the first run) are gathered, converted to
# "Max. 640x480", checked and uploaded to the service, and a screenshot of the control is
# written at each stage. QT_QPA_PLATFORM=vnc:size=1024x768 shows the live window to a VNC
# viewer on port 5900 instead.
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

headless=0
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  headless=1
fi

service_pid=
stop_service() {
  if [ -n "$service_pid" ]; then
    kill "$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || true
    service_pid=
  fi
}
trap stop_service EXIT
start_service() {
  "$bin/upload-service" --port 12430 --root "$data/uploads" --skins "$data/skins" &
  service_pid=$!
}

if [ "$headless" = 0 ]; then
  if [ -x "$bin/upload-service" ]; then
    start_service
  fi
  "$bin/upload-host" "$@"
  exit
fi

# --- the demo page, for a machine without a display ---------------------------------------
files=$data/Beispieldateien
shots=$data/demo-screenshots
log=$data/upload-service.log
mkdir -p "$shots"
if [ ! -e "$files/Liesmich.txt" ]; then
  echo "Making the sample photos and files in $files"
  "$bin/make-demo-files" "$files"
fi
start_service >"$log" 2>&1
for _ in $(seq 1 100); do
  grep -q "listening on" "$log" 2>/dev/null && break
  kill -0 "$service_pid" 2>/dev/null || break
  sleep 0.1
done
if ! grep -q "listening on" "$log"; then
  echo "upload-service did not start (is port 12430 taken?); its log: $log" >&2
  cat "$log" >&2
  exit 1
fi

echo "No display: running the demo page with the standard control (offscreen)."
status=0
output=$(UPLOAD_DEMO_FILES="$files" UPLOAD_DEMO_SHOTS="$shots" QT_QPA_PLATFORM=offscreen \
  "$bin/upload-host" --param Server=http://127.0.0.1:12430/ --size 680x480 \
  --script host/demo/demo-page.js "$@" 2> >(grep -v '^QStandardPaths: ' >&2)) || status=$?
echo "$output"
stop_service
session=$(printf '%s\n' "$output" | sed -n 's/^SID=//p')
if [ "$status" = 0 ] && [ -n "$session" ]; then
  echo
  echo "The service stored the files in $data/uploads/$session/:"
  (cd "$data/uploads/$session" && find "$(basename "$files")" -type f -printf '  %p  (%s bytes)\n' | sort)
  echo "Screenshots of each stage: $shots/"
  echo "Service log: $log"
fi
echo
echo "To see the live window on this machine, run the main job on Qt's VNC platform and connect"
echo "a VNC viewer to port 5900 (e.g. vncviewer localhost:5900, or ssh -L 5900:localhost:5900):"
echo "    QT_QPA_PLATFORM=vnc:size=1024x768 bash scripts/main.sh"
exit "$status"
