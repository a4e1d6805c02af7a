#!/usr/bin/env bash
# Sets everything up, builds, and runs every test: unit, scene and render tests with ctest, then the
# web version built and played in headless Chromium (scripts/web/test.sh; its libraries are built once
# into ~/.cache/tiptoe-web). TIPTOE_WEB_TEST=0 leaves the browser test out.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
(cd "${TIPTOE_BUILD_DIR:-build}" && ctest --output-on-failure -j"$(nproc)" "$@")
if [ $# -eq 0 ] && [ "${TIPTOE_WEB_TEST:-1}" != 0 ]; then
  ./scripts/web/test.sh
fi
