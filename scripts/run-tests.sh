#!/usr/bin/env bash
# README command 2: installs the dependencies, builds everything and runs the whole
# test suite under CTest.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${PULSOTROPE_BUILD_DIR:-$root/build}"

"$root/scripts/install-dependencies.sh"
"$root/scripts/build.sh"
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 900
