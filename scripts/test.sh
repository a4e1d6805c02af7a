#!/usr/bin/env bash
# Sets everything up, builds, and runs every test: unit, scene and render tests with ctest, then the
# web build in headless Chromium (skipped when ctest arguments narrow the run, or TIPTOE_SKIP_WEB=1).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
(cd "${TIPTOE_BUILD_DIR:-build}" && ctest --output-on-failure -j"$(nproc)" "$@")
if [ $# -eq 0 ] && [ "${TIPTOE_SKIP_WEB:-0}" != 1 ]; then
  ./scripts/web/test.sh
fi
