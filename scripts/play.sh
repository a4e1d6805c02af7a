#!/usr/bin/env bash
# Sets everything up and starts the game. Options go to the game (see --help), for example --headless.
set -euo pipefail
cd "$(dirname "$0")/.."
# --web [--host ADDRESS] [--port N]: build the browser version and serve it (127.0.0.1 unless an
# address is given, e.g. this machine's address on the local network for a phone).
if [ "${1:-}" = "--web" ]; then
  shift
  ./scripts/install-deps.sh
  site=$(./scripts/web/build.sh | tail -n 1)
  exec python3 ./scripts/web/serve.py "$site" "$@"
fi
./scripts/build.sh --target tiptoe
args=("$@")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [[ ! " ${args[*]:-} " =~ " --headless " ]]; then
  echo "No display found: starting headless (pass --headless yourself to silence this)." >&2
  args+=(--headless)
fi
exec "./${TIPTOE_BUILD_DIR:-build}/tiptoe" "${args[@]}"
