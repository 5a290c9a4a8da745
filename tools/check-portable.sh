#!/usr/bin/env bash
# The code that processors other than x86 get: every source of src/core and
# src/platform is checked by clang for arm64 (aarch64-linux-gnu), so that an x86
# intrinsic outside "#if QUORVEL_X86" shows at once; then the whole program is
# built with the plain C++ level alone (-DQUORVEL_PORTABLE=ON) and the test
# suite runs on it. Installs the arm64 C and C++ headers it needs when missing.
#   tools/check-portable.sh
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(clang-14 libc6-dev-arm64-cross libstdc++-12-dev-arm64-cross)
tools/install-packages.sh "${packages[@]}"

qt=$(dirname "$(find /usr/include -maxdepth 3 -type d -name QtCore -path '*qt6*' | head -1)")
failed=0
for source in src/platform/*.cpp src/core/*/*.cpp; do
    if ! clang++-14 --target=aarch64-linux-gnu -std=c++20 -fsyntax-only -Isrc -I"$qt" \
        -I"$qt/QtCore" "$source"; then
        echo "not portable: $source" >&2
        failed=1
    fi
done
((failed == 0)) || exit 1
echo "arm64: every source of src/core and src/platform compiles"

cmake -S . -B build-portable -DCMAKE_BUILD_TYPE=Release -DQUORVEL_PORTABLE=ON \
    -DQUORVEL_BUILD_BENCH=OFF -DQUORVEL_BUILD_TOOLS=OFF >/dev/null
cmake --build build-portable -j"$(nproc)"
cd build-portable
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
