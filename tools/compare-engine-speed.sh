#!/usr/bin/env bash
# Times the engine of this tree against the engine of an earlier commit in one run:
# builds the engine benchmark of both (the earlier one in a temporary worktree), then runs
# them in turns on one core and prints each round and the median ratio.
#
#   tools/compare-engine-speed.sh <earlier-commit> [rounds] [core]
#
# Run it on a quiet machine; the figures are time per stereo sample at 48 kHz in blocks
# of 64 (see benchmarks/EngineBenchmark.cpp).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
earlier="${1:?usage: $0 <earlier-commit> [rounds] [core]}"
rounds="${2:-5}"
core="${3:-0}"
build="${PULSOTROPE_BUILD_DIR:-$root/build}"
scratch="$(mktemp -d)"
trap 'git -C "$root" worktree remove --force "$scratch/tree" > /dev/null 2>&1 || true; rm -rf "$scratch"' EXIT

git -C "$root" worktree add --detach -q "$scratch/tree" "$earlier"
mkdir -p "$scratch/tree/resources/fonts"
cp "$root"/resources/fonts/*.ttf "$root"/resources/fonts/*.otf "$scratch/tree/resources/fonts/"

echo "building the engine benchmark of $earlier and of this tree"
cmake -S "$scratch/tree" -B "$scratch/build" -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$scratch/build" --parallel "$(nproc)" --target EngineBenchmark > /dev/null
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$build" --parallel "$(nproc)" --target EngineBenchmark > /dev/null

mkdir -p "$scratch/home"
filter='^(SaneMode|FafoWithOutputFilter)$'

# Prints "<benchmark> <ns per stereo sample>" lines.
measure()
{
    HOME="$scratch/home" taskset -c "$core" "$1" --benchmark_filter="$filter" --benchmark_min_time=1 2> /dev/null \
        | awk '/time_per_stereo_sample=/ { sub (/.*time_per_stereo_sample=/, "", $NF); sub (/ns$/, "", $NF); print $1, $NF }'
}

results="$scratch/results"
for round in $(seq "$rounds"); do
    measure "$scratch/build/benchmarks/EngineBenchmark" | sed "s/^/earlier /" >> "$results"
    measure "$build/benchmarks/EngineBenchmark" | sed "s/^/now /" >> "$results"
    echo "round $round of $rounds done"
done

python3 - "$results" "$earlier" <<'EOF'
import statistics, sys
rows = [line.split() for line in open(sys.argv[1])]
for name in ("SaneMode", "FafoWithOutputFilter"):
    earlier = [float(r[2]) for r in rows if r[0] == "earlier" and r[1] == name]
    now = [float(r[2]) for r in rows if r[0] == "now" and r[1] == name]
    print(f"{name:22} {sys.argv[2]}: {statistics.median(earlier):6.1f} ns   this tree: "
          f"{statistics.median(now):6.1f} ns   {statistics.median(earlier) / statistics.median(now):.2f} times as fast")
EOF
