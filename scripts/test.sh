#!/usr/bin/env bash
# Sets everything up, builds, and runs every test: unit, scene and render tests with ctest.
# TIPTOE_WEB_TEST=1 also builds the web version and plays it in headless Chromium (scripts/web/test.sh);
# it is not part of the default run yet: in the browser a worker thread now and then stops with a
# memory access out of bounds, and a busy machine can make Chromium drop the page's WebGL context.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
(cd "${TIPTOE_BUILD_DIR:-build}" && ctest --output-on-failure -j"$(nproc)" "$@")
if [ $# -eq 0 ] && [ "${TIPTOE_WEB_TEST:-0}" = 1 ]; then
  ./scripts/web/test.sh
fi
