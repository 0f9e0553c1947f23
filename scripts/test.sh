#!/usr/bin/env bash
# Builds Kovalin and runs every test: unit, URL differential, page scripts, end-to-end (real
# window under Xvfb), the fuzzers briefly, and the unit tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh

# JavaScript packages of the tests: the URL Standard's reference implementation for the URL
# differential test, and jsdom for the page-script tests.
for dir in tests/url-diff tests/scripts; do
  (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
done

cmake --preset debug
cmake --build --preset debug
ctest --preset debug

# The readers of outside input (bridge requests, channel messages, grant patterns, URLs) under
# libFuzzer with ASan and UBSan, briefly; run longer by hand with fuzz/run.sh SECONDS.
fuzz/run.sh 20

cmake --preset asan
cmake --build --preset asan --target kovalin-unit-tests url-diff-probe
ctest --preset asan
