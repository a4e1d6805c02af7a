#!/usr/bin/env bash
# Builds the web version of the game into build-web/ (or $TIPTOE_WEB_BUILD_DIR) and lays out the page
# in its site/ folder: index.html, tiptoe.js, tiptoe.wasm, tiptoe.data. Prints the site folder.
set -euo pipefail
cd "$(dirname "$0")/../.."
prefix=$(./scripts/web/build-deps.sh | tail -n 1)
export NODE_PATH=/usr/share/nodejs  # emcc needs Debian's node modules (acorn)
build=${TIPTOE_WEB_BUILD_DIR:-build-web}
mkdir -p "$build"
emcmake cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTIPTOE_WEB_PREFIX="$prefix" > "$build/configure.log" 2>&1 \
  || { tail -30 "$build/configure.log" >&2; echo "error: configuring the web build failed" >&2; exit 1; }
cmake --build "$build" --target tiptoe -j"${TIPTOE_WEB_JOBS:-4}" >&2
site="$build/site"
mkdir -p "$site"
cp app/web/index.html app/web/tiptoe-page.js app/web/favicon.svg "$site/"
cp "$build"/tiptoe.js "$build"/tiptoe.wasm "$build"/tiptoe.data "$build"/tiptoe.worker.js "$site/"
echo "$(cd "$site" && pwd)"
