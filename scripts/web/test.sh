#!/usr/bin/env bash
# Builds the web version and plays it in headless Chromium (tests/web/browser_test.mjs).
# Screenshots and the console go to build-web/browser-test/. TIPTOE_WEB_COMPARE=OLD_SITE_DIR also measures
# the level's frame rates of an older build's site folder in the same run, turn about with this one.
set -euo pipefail
cd "$(dirname "$0")/../.."
./scripts/web/install-web-tools.sh
site=$(./scripts/web/build.sh | tail -n 1)
out="${TIPTOE_WEB_BUILD_DIR:-build-web}/browser-test"
echo "Playing the web build in headless Chromium (screenshots in $out)"
node --experimental-websocket tests/web/browser_test.mjs "$site" "$out" ${TIPTOE_WEB_COMPARE:+--compare "$TIPTOE_WEB_COMPARE"}
