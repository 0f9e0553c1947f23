#!/usr/bin/env bash
# Builds Kovalin and runs every test: unit, end-to-end (real window under Xvfb), and the unit
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh

# The URL differential test compares with the URL Standard's reference implementation.
if [ -f tests/url-diff/package-lock.json ]; then
  (cd tests/url-diff && npm ci --no-audit --no-fund --loglevel=error)
fi

cmake --preset debug
cmake --build --preset debug
ctest --preset debug

cmake --preset asan
cmake --build --preset asan --target kovalin-unit-tests
ctest --preset asan
