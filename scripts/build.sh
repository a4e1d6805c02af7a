#!/usr/bin/env bash
# Installs what the project needs and builds everything into build/ (or $TIPTOE_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
build_dir=${TIPTOE_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=${TIPTOE_BUILD_TYPE:-RelWithDebInfo} > /dev/null
cmake --build "$build_dir" -j"$(nproc)" "$@"
