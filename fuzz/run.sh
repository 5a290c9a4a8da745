#!/usr/bin/env bash
# Builds the fuzz targets with clang in a build directory of their own and runs
# each of them in turn for the given number of seconds (60 by default), one at
# a time. Prints the executions and findings of every target; exits 1 when
# there is a finding. Findings are kept in <build>/fuzz/findings/<target>/.
#   fuzz/run.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
source=$PWD
seconds=${1:-60}
shift || true
build=$(realpath -m "${QUORVEL_FUZZ_BUILD:-build-fuzz}")
# The targets write small files all the time: memory-backed storage spares the disk.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++-14 "${launcher[@]}" -DQUORVEL_FUZZ=ON \
    -DQUORVEL_BUILD_TESTS=OFF -DQUORVEL_BUILD_BENCH=OFF -DQUORVEL_BUILD_TOOLS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzzers

targets=("$@")
if ((${#targets[@]} == 0)); then
    for file in fuzz/fuzz_*.cpp; do
        targets+=("$(basename "$file" .cpp)")
    done
fi

failed=0
total=0
for target in "${targets[@]}"; do
    work="$build/fuzz/work/$target"
    findings="$build/fuzz/findings/$target"
    log="$build/fuzz/$target.log"
    mkdir -p "$work" "$findings"
    # New inputs go to the work corpus; the committed seeds are only read.
    status=0
    ASAN_OPTIONS=detect_leaks=1 "$build/fuzz/$target" -max_total_time="$seconds" \
        -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$findings/" "$work" "$source/fuzz/corpus/$target" >"$log" 2>&1 || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    # A unit that only ran slowly (a busy disk syncing a save) is no finding.
    found=$(find "$findings" -type f ! -name 'slow-unit-*' | wc -l)
    total=$((total + ${runs:-0}))
    printf '%-18s %12s executions  %s findings\n' "$target" "${runs:-?}" "$found"
    if ((status != 0 || found != 0)); then
        failed=1
        grep -E "ERROR|check failed|SUMMARY" "$log" | head -5 || true
        echo "  log: $log; findings: $findings"
    fi
done
printf '%-18s %12s executions\n' total "$total"
exit "$failed"
