#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) and runs each one for a while on
# a scratch copy of its seed corpus. Stops at the first finding; the crashing input is kept
# under the build folder's artifacts/.
#
#   fuzz/run.sh [SECONDS_PER_TARGET]     (default 20)
#
# KOVALIN_FUZZ_BUILD names the build folder (default build-fuzz).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-20}"
build="${KOVALIN_FUZZ_BUILD:-build-fuzz}"

CC=clang-14 CXX=clang++-14 cmake -S fuzz -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j2

mkdir -p "$build/artifacts"
for target in ipc_request channel_message patterns url; do
  scratch="$(mktemp -d)"
  trap 'rm -rf "$scratch"' EXIT
  dict=()
  if [ -f "fuzz/$target.dict" ]; then dict=(-dict="fuzz/$target.dict"); fi
  echo "== $target: ${seconds}s"
  "$build/${target}_fuzzer" "${dict[@]}" \
    -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/artifacts/$target-" -print_final_stats=1 \
    "$scratch" "fuzz/corpus/$target"
  rm -rf "$scratch"
  trap - EXIT
done
echo "fuzz: every target ran ${seconds}s without a finding"
