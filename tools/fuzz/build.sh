#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer, address and undefined-behaviour sanitizers.
# Kept apart from the CMake (GCC) build and from ctest. Needs the Debian packages clang and
# libclang-rt-14-dev.
#
#   tools/fuzz/build.sh [OUT_DIR]          (default: build-fuzz/fuzzers)
#   tools/fuzz/run.sh scene|script SECONDS  runs one target with its seeds and dictionary
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-$repo/build-fuzz/fuzzers}
cxx=${CXX_FUZZ:-clang++}
jobs=${JOBS:-8}
mkdir -p "$out/obj"

flags=(-std=c++20 -g -O1 -fno-omit-frame-pointer -Wall -Wextra
       -fsanitize=address,undefined -fno-sanitize-recover=undefined
       -I"$repo" -DTIPTOE_CONTENT_DIR="\"$repo/content\"")

# The game's code is instrumented for coverage; only the targets get libFuzzer's main.
sources=("$repo"/engine/core/*.cpp "$repo"/engine/platform/*.cpp "$repo"/app/ScriptRunner.cpp)
newest_header=$(ls -t "$repo"/engine/core/*.h "$repo"/engine/platform/*.h "$repo"/app/ScriptRunner.h | head -1)
objs=()
for src in "${sources[@]}"; do
    obj="$out/obj/$(realpath --relative-to="$repo" "$src" | tr '/' '_').o"
    objs+=("$obj")
    if [ -f "$obj" ] && [ "$obj" -nt "$src" ] && [ "$obj" -nt "$newest_header" ]; then continue; fi
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
    echo "compiling $src"
    rm -f "$obj"
    "$cxx" "${flags[@]}" -fsanitize=fuzzer-no-link -c "$src" -o "$obj" &
done
while [ "$(jobs -rp | wc -l)" -gt 0 ]; do wait -n; done
for obj in "${objs[@]}"; do [ -f "$obj" ] || { echo "error: $obj was not built" >&2; exit 1; }; done

for target in fuzz_scene fuzz_script; do
    echo "linking $out/$target"
    "$cxx" "${flags[@]}" -fsanitize=fuzzer "$repo/tools/fuzz/$target.cpp" "${objs[@]}" -lsqlite3 -lpthread \
        -o "$out/$target"
done
