#!/usr/bin/env bash
# Installs the Debian packages the web build and its browser test need (does nothing when present).
set -euo pipefail
packages=(emscripten ninja-build tcl chromium nodejs dpkg-dev)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
# Source packages: deb-src entries for the same mirrors and suites as the binary ones, plus
# unstable for recastnavigation (bookworm's source of it is gone from the mirror).
src_list=/etc/apt/sources.list.d/tiptoe-web-src.sources
if [ ! -f "$src_list" ] && [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -e 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > /tmp/tiptoe-src.$$
    awk 'BEGIN{RS="";ORS="\n\n"} /Suites: bookworm bookworm-updates/ {sub(/Suites: bookworm bookworm-updates/,"Suites: unstable"); print}' /tmp/tiptoe-src.$$ >> /tmp/tiptoe-src.$$.u
    cat /tmp/tiptoe-src.$$ /tmp/tiptoe-src.$$.u | "${sudo_cmd[@]}" tee "$src_list" > /dev/null
    rm -f /tmp/tiptoe-src.$$ /tmp/tiptoe-src.$$.u
    missing+=(--update-sources)
fi
[ ${#missing[@]} -eq 0 ] && exit 0
"${sudo_cmd[@]}" apt-get update -qq -o DPkg::Lock::Timeout=180
pk=("${missing[@]/--update-sources}")
pk=($(printf '%s\n' "${pk[@]}" | grep -v '^$' || true))
[ ${#pk[@]} -eq 0 ] || DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=180 "${pk[@]}"
