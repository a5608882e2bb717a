#!/usr/bin/env bash
# Runs the engine benchmark of an earlier commit and of the current build one
# after the other on the same machine and prints the time ratios.
#
# Usage: engine/bench/compare_with.sh COMMIT [BENCHMARK FILTER]
# The earlier engine is built in a scratch folder with today's benchmark
# sources, so both run the same benchmarks (the large chapter included).
# Needs the default preset built (build/default).
set -euo pipefail

commit=${1:?usage: compare_with.sh COMMIT [FILTER]}
filter=${2:-BM_Page1000}
root=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
now="$root/build/default/engine/bench/kivo_engine_bench"
[ -x "$now" ] || { echo "build the default preset first" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
git -C "$root" archive "$commit" engine | tar -x -C "$scratch"
cp "$root"/engine/bench/*.cpp "$root"/engine/bench/CMakeLists.txt "$root"/engine/bench/large.kvo "$scratch/engine/bench/"
ln -s "$root/books" "$scratch/books"
cat > "$scratch/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(kivo_engine_before CXX)
set(CMAKE_CXX_STANDARD 20)
find_package(benchmark REQUIRED)
set(KIVO_BUILD_BENCHMARKS ON)
add_subdirectory(engine)
EOF
cmake -S "$scratch" -B "$scratch/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$scratch/build" -j3 --target kivo_engine_bench > /dev/null

for side in before after; do
    bench=$([ $side = before ] && echo "$scratch/build/engine/bench/kivo_engine_bench" || echo "$now")
    "$bench" --benchmark_filter="$filter" --benchmark_out="$scratch/$side.json" --benchmark_out_format=json > /dev/null 2>&1
done
python3 - "$scratch/before.json" "$scratch/after.json" "$commit" <<'EOF'
import json, sys
def times(path):
    return {b["name"]: (b["real_time"], b["time_unit"]) for b in json.load(open(path))["benchmarks"]}
before, after = times(sys.argv[1]), times(sys.argv[2])
print(f"{'benchmark':40} {'before (' + sys.argv[3][:10] + ')':>22} {'after':>14} {'ratio':>7}")
for name, (t, unit) in before.items():
    if name in after:
        a = after[name][0]
        print(f"{name:40} {t:18.3f} {unit:3} {a:10.3f} {unit:3} {t / a:7.2f}")
EOF
