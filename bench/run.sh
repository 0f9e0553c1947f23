#!/usr/bin/env bash
# Measures the page bridge's round trip in the real window: CALLS sequential invoke calls that
# the access table refuses, over the custom protocol and over the message channel, beside the
# same number of bare fetch calls to a no-op custom-scheme handler in the same engine (the
# floor). Runs ROUNDS rounds and prints every round and the medians.
#
#   bench/run.sh [CALLS] [ROUNDS]      (defaults 10000 and 3)
set -euo pipefail
cd "$(dirname "$0")/.."
calls="${1:-10000}"
rounds="${2:-3}"
port=47812

scripts/install-packages.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j2 --target kovalin-bench kovalin-bench-floor

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

number=90
while [ -e "/tmp/.X${number}-lock" ] || [ -e "/tmp/.X11-unix/X${number}" ]; do number=$((number + 1)); done
Xvfb ":${number}" -screen 0 1400x1000x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=":${number}" HOME="$work/home" XDG_DATA_HOME="$work/home/data"
export XDG_CACHE_HOME="$work/home/cache" GSETTINGS_BACKEND=memory WEBKIT_DISABLE_COMPOSITING_MODE=1
mkdir -p "$HOME"
for _ in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# Runs one program against a fresh service until the service has its reports.
measure() {
  local expect=$1
  shift
  python3 bench/service.py "$port" "$calls" "$expect" >>"$work/reports" &
  local service=$!
  sleep 0.3
  "$@" >/dev/null 2>&1 &
  local app=$!
  wait "$service"
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
}

for round in $(seq 1 "$rounds"); do
  measure 2 build-bench/bench/kovalin-bench
  measure 1 build-bench/bench/kovalin-bench-floor "http://kovalin.localhost:${port}/floor"
done

python3 - "$work/reports" "$calls" <<'PY'
import json, statistics, sys
rows = [json.loads(line) for line in open(sys.argv[1]) if line.strip()]
calls = int(sys.argv[2])
by_case = {}
for row in rows:
    by_case.setdefault(row["case"], []).append(row["ms"])
floor = statistics.median(by_case["floor"])
print(f"{calls} sequential calls, {len(by_case['floor'])} rounds (median; every round in brackets)")
print(f"{'case':<40} {'total ms':>10} {'µs/call':>9} {'vs floor':>9}")
names = {"floor": "fetch to a no-op custom scheme (floor)",
         "ipc": "invoke, refused, over the ipc protocol",
         "channel": "invoke, refused, over the message channel"}
for case in ("floor", "ipc", "channel"):
    ms = statistics.median(by_case[case])
    each = " ".join(f"{v:.0f}" for v in by_case[case])
    print(f"{names[case]:<40} {ms:>10.0f} {ms * 1000 / calls:>9.1f} {ms / floor:>9.2f}  [{each}]")
PY
