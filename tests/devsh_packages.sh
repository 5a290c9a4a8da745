#!/usr/bin/env bash
# "./dev.sh run" installs what building and running need, and not the tests'
# tools (clang, the fuzzing runtime, the packaging checks); "./dev.sh test"
# installs those too. Runs dev.sh in a scratch copy where the installer, cmake
# and the program only note how they were called.
#   devsh_packages.sh SOURCE_DIR SCRATCH_DIR
set -euo pipefail
source_dir=$1
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch/tools" "$scratch/bin" "$scratch/examples" "$scratch/build/src"
cp "$source_dir/dev.sh" "$scratch/"
log=$scratch/installed.txt
printf '#!/bin/sh\necho "$@" >> "%s"\n' "$log" > "$scratch/tools/install-packages.sh"
printf '#!/bin/sh\nexit 0\n' > "$scratch/bin/cmake"
printf '#!/bin/sh\nexit 0\n' > "$scratch/build/src/quorvel"
chmod +x "$scratch/tools/install-packages.sh" "$scratch/bin/cmake" "$scratch/build/src/quorvel"
# "test" goes on to ctest in build-test: a stub that passes.
printf '#!/bin/sh\nexit 0\n' > "$scratch/bin/ctest"
chmod +x "$scratch/bin/ctest"
mkdir -p "$scratch/build-test"

fail() { echo "FAIL: $*" >&2; exit 1; }

PATH="$scratch/bin:$PATH" "$scratch/dev.sh" run > /dev/null
run=$(cat "$log")
for needed in cmake g++ qt6-base-dev qt6-base-dev-tools libgl-dev libicu-dev fonts-dejavu-core; do
    grep -qw -- "$needed" <<<"$run" || fail "run does not install $needed: $run"
done
for unneeded in clang-14 libclang-rt-14-dev appstream desktop-file-utils dpkg-dev file; do
    ! grep -qw -- "$unneeded" <<<"$run" || fail "run installs $unneeded: $run"
done

: > "$log"
PATH="$scratch/bin:$PATH" "$scratch/dev.sh" test > /dev/null
tests=$(cat "$log")
for needed in cmake g++ qt6-base-dev clang-14 libclang-rt-14-dev appstream desktop-file-utils \
    dpkg-dev file; do
    grep -qw -- "$needed" <<<"$tests" || fail "test does not install $needed: $tests"
done
echo "dev.sh installs for run: $run"
