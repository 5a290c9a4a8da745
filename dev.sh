#!/usr/bin/env bash
# Quorvel's set-up on Debian 12: installs what is missing, builds, then either
# starts the viewer on the examples (./dev.sh run, which installs only what
# building and running need) or runs the whole test suite in a build with the
# address and undefined-behaviour sanitizers (./dev.sh test, which installs the
# tests' tools too). clang and its runtime are for the fuzz targets (fuzz/run.sh).
set -euo pipefail
cd "$(dirname "$0")"

# What building and running need; "run" installs these alone. libicu-dev: a text
# sort reads ICU's collation keys directly (the library Qt itself uses).
run_packages=(cmake make g++ qt6-base-dev qt6-base-dev-tools libgl-dev libicu-dev fonts-dejavu-core)
# What only the tests need besides: appstream, desktop-file-utils: the tests validate the
# installed AppStream file and desktop entry; dpkg-dev and file: the test of the Debian
# package (dpkg-shlibdeps, and cpack's check of the installed binaries); clang-14 and
# libclang-rt-14-dev: the fuzz targets. Checked by running "./dev.sh test" in a minimal
# Debian 12 (debootstrap --variant=minbase) where nothing else was installed.
test_packages=(appstream desktop-file-utils dpkg-dev file clang-14 libclang-rt-14-dev)

jobs=$(nproc)
command=${1:-}
shift || true
case "$command" in
run)
    tools/install-packages.sh "${run_packages[@]}"
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BUILD_TESTS=OFF -DQUORVEL_BUILD_BENCH=OFF
    cmake --build build -j"$jobs" --target quorvel
    # A fresh copy of the examples is the working directory (its type list) and
    # holds the descriptions, so that neither the user's own configuration nor the
    # repository changes: types described while trying go to the copy.
    rm -rf build/examples
    cp -R examples build/examples
    cd build/examples
    XDG_CONFIG_HOME="$PWD/config" exec ../src/quorvel "$@"
    ;;
test)
    tools/install-packages.sh "${run_packages[@]}" "${test_packages[@]}"
    cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_SANITIZE=ON
    cmake --build build-test -j"$jobs"
    cd build-test
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs"
    ;;
*)
    echo "usage: $0 run [quorvel's options and file] | $0 test" >&2
    exit 2
    ;;
esac
