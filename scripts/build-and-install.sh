#!/usr/bin/env bash
# README command 1: installs the dependencies, builds in Release, installs the modules
# into ~/.vst3 and ~/.clap and plays the built-in test piece through the installed VST3
# module, so the result can be heard and seen at once.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${PULSOTROPE_BUILD_DIR:-$root/build}"

"$root/scripts/install-dependencies.sh"
"$root/scripts/build.sh"
cmake --install "$build" --prefix "$HOME"

echo "Installed Pulsotrope.vst3 into $HOME/.vst3 and Pulsotrope.clap into $HOME/.clap"

demo="$build/demo"
mkdir -p "$demo" # the render tool writes only into a folder that exists
"$build/bin/pulsotrope-render" --module "$HOME/.vst3/Pulsotrope.vst3" --output "$demo/pulsotrope-demo.wav"

echo
echo "Played the built-in test piece through the installed plug-in:"
echo "  hear it:   $demo/pulsotrope-demo.wav"
echo "  see it:    $demo/pulsotrope-demo.png"
echo "  summary:   $demo/pulsotrope-demo.txt"
