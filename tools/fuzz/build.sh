#!/usr/bin/env bash
# Builds the fuzz targets (tools/fuzz/fuzz_*.cpp) with clang and libFuzzer, and the whole game under
# them instrumented for coverage with the address and undefined-behaviour sanitizers. A CMake build
# folder of its own, apart from the GCC build and from ctest. Needs the Debian packages clang and
# libclang-rt-14-dev.
#
#   tools/fuzz/build.sh [BUILD_DIR]           (default: build-fuzz; JOBS=8)
#   tools/fuzz/run.sh TARGET SECONDS           runs one target with its seeds and dictionary
#
# The programs land in BUILD_DIR/tools/fuzz/fuzz_TARGET (TARGET: scene script level catalogue picture).
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$repo/build-fuzz}
jobs=${JOBS:-8}
# -fno-sanitize=function: clang 14 cannot emit that check together with the coverage tables in some of
# the game's coroutines ("Cannot represent a difference across sections"); the rest of UBSan stays.
flags="-g -O1 -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize=function -fno-sanitize-recover=undefined -fsanitize=fuzzer-no-link"

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=None -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DTIPTOE_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
targets=()
for src in "$repo"/tools/fuzz/fuzz_*.cpp; do targets+=("$(basename "$src" .cpp)"); done
cmake --build "$build" -j"$jobs" --target "${targets[@]}"
