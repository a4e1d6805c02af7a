#!/usr/bin/env bash
# Sets everything up and starts the game. Options go to the game (see --help), for example --headless.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh --target tiptoe
args=("$@")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [[ ! " ${args[*]:-} " =~ " --headless " ]]; then
  echo "No display found: starting headless (pass --headless yourself to silence this)." >&2
  args+=(--headless)
fi
exec "./${TIPTOE_BUILD_DIR:-build}/tiptoe" "${args[@]}"
