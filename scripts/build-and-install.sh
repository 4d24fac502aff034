#!/usr/bin/env bash
# README command 1: installs the dependencies, builds in Release and installs the
# modules into ~/.vst3 and ~/.clap.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${PULSOTROPE_BUILD_DIR:-$root/build}"

"$root/scripts/install-dependencies.sh"
"$root/scripts/build.sh"
cmake --install "$build" --prefix "$HOME"

echo "Installed Pulsotrope.vst3 into $HOME/.vst3 and Pulsotrope.clap into $HOME/.clap"
