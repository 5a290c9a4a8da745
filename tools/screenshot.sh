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
# The window remembers the type and file in its configuration folder: it gets a
# copy of the examples' folder, so that the repository does not change.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp -R "$root/examples/." "$scratch"
QT_QPA_PLATFORM=offscreen "$build/tools/quorvel_screenshot" "$scratch" Books \
    "$root/examples/books.csv" "$root/docs/screenshot.png"
echo "wrote $root/docs/screenshot.png"
