#!/usr/bin/env bash
# Installs what the project needs and builds everything into build/ (or $TIPTOE_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
build_dir=${TIPTOE_BUILD_DIR:-build}
# TIPTOE_WERROR=ON (as CI sets it) makes every warning an error.
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=${TIPTOE_BUILD_TYPE:-RelWithDebInfo} -DTIPTOE_WERROR=${TIPTOE_WERROR:-OFF} > /dev/null
cmake --build "$build_dir" -j"$(nproc)" "$@"
