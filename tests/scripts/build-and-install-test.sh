#!/usr/bin/env bash
# Runs scripts/build-and-install.sh on a finished build, with stand-ins for its set-up and
# build steps: it installs both modules with their help into a fresh home folder and plays
# the built-in piece through the installed VST3 into a demo folder that did not exist before.
set -euo pipefail

source_root="$1"
build="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/root/scripts" "$work/home"
cp "$source_root/scripts/build-and-install.sh" "$work/root/scripts/"
printf '#!/bin/sh\nexit 0\n' > "$work/root/scripts/install-dependencies.sh"
printf '#!/bin/sh\nexit 0\n' > "$work/root/scripts/build.sh"
chmod +x "$work/root/scripts/"*.sh

# A build folder of its own whose demo folder does not exist yet; the rest links to the build.
mkdir -p "$work/build"
for entry in "$build"/*; do
    [ "$(basename "$entry")" = demo ] || ln -s "$entry" "$work/build/"
done

HOME="$work/home" PULSOTROPE_BUILD_DIR="$work/build" bash "$work/root/scripts/build-and-install.sh"

test -f "$work/home/.vst3/Pulsotrope.vst3/Contents/x86_64-linux/Pulsotrope.so"
test -f "$work/home/.clap/Pulsotrope.clap"

# Each module brings its help: the page with the sections the help menu opens, and the
# page of each of them, which sends the browser on to it.
for help in "$work/home/.vst3/Pulsotrope.vst3/Contents/Resources/Pulsotrope-help" "$work/home/.clap/Pulsotrope-help"; do
    for section in about pulsotrope using-the-editor render-audio-through-the-plug-in feedback-and-bug-reports build-and-install; do
        grep -q "id=\"$section\"" "$help/index.html" || { echo "$help/index.html has no section $section"; exit 1; }
        grep -q "url=../index.html#$section\"" "$help/sections/$section.html" || { echo "$help has no page for $section"; exit 1; }
    done
done
for f in pulsotrope-demo.wav pulsotrope-demo.png pulsotrope-demo.txt; do
    test -s "$work/build/demo/$f" || { echo "missing $f"; exit 1; }
done
echo "installed both modules and played the demo"
