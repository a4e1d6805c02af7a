#!/usr/bin/env bash
# Sets everything up, builds, and runs every test (unit, scene and render tests) with ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
cd "${TIPTOE_BUILD_DIR:-build}"
ctest --output-on-failure -j"$(nproc)" "$@"
