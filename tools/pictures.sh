#!/bin/sh
# Draws the button pictures and the window icon into resources/ again.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORVEL_TOOLS_BUILD:-$root/build-tools}
cmake -S "$root" -B "$build" -DQUORVEL_BUILD_TESTS=OFF -DQUORVEL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target quorvel_drawpictures
QT_QPA_PLATFORM=offscreen "$build/tools/quorvel_drawpictures" "$root/resources"
