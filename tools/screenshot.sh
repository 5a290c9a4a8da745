#!/bin/sh
# Renders the main window offscreen with the books example loaded into
# docs/screenshot.png. Set QUORVEL_TOOLS_BUILD to build somewhere other than
# build-tools/.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORVEL_TOOLS_BUILD:-$root/build-tools}
cmake -S "$root" -B "$build" -DQUORVEL_BUILD_TESTS=OFF -DQUORVEL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target quorvel_screenshot
mkdir -p "$root/docs"
QT_QPA_PLATFORM=offscreen "$build/tools/quorvel_screenshot" "$root/examples" Books \
    "$root/examples/books.csv" "$root/docs/screenshot.png"
echo "wrote $root/docs/screenshot.png"
