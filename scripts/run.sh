#!/usr/bin/env bash
# Builds Kovalin pointed at a loopback demo service that stands in for the Kovalin web app, and
# starts it. Without a display it runs under Xvfb, saves a screenshot and closes the window.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

scripts/install-packages.sh

port=47810
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=Release -DKOVALIN_BUILD_TESTS=OFF \
  -DKOVALIN_SERVICE_URL="http://kovalin.localhost:${port}/" \
  -DKOVALIN_APP_IDENTIFIER=localhost.kovalin.demo >/dev/null
cmake --build build-run -j2 --target kovalin

pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap cleanup EXIT

python3 scripts/demo/service.py "$port" &
pids+=($!)
sleep 0.5
if ! kill -0 "${pids[-1]}" 2>/dev/null; then
  echo "run.sh: the demo service could not start (is port ${port} in use?)" >&2
  exit 1
fi

if [ -n "${DISPLAY:-}" ]; then
  build-run/kovalin
  exit $?
fi

# No display: a virtual one with a small window manager, and a screenshot to look at.
number=90
while [ -e "/tmp/.X${number}-lock" ] || [ -e "/tmp/.X11-unix/X${number}" ]; do number=$((number + 1)); done
Xvfb ":${number}" -screen 0 1400x1000x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=":${number}"
for _ in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
pids+=($!)

WEBKIT_DISABLE_COMPOSITING_MODE=1 GSETTINGS_BACKEND=memory build-run/kovalin &
app=$!
window=""
for _ in $(seq 1 50); do
  window=$(xdotool search --name '^Kovalin$' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.2
done
sleep 3  # let the page finish painting
import -window root "$root/build-run/screenshot.png"
echo "Screenshot: $root/build-run/screenshot.png"
# Close the window as a user would (the window manager's Alt+F4); Kovalin then exits.
if [ -n "$window" ]; then
  xdotool windowactivate --sync "$window" key alt+F4 || true
fi
for _ in $(seq 1 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill "$app" 2>/dev/null || true
wait "$app"
