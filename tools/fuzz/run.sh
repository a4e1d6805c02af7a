#!/usr/bin/env bash
# Runs one fuzz target built by build.sh on its seeds and dictionary.
#   tools/fuzz/run.sh TARGET SECONDS [more libFuzzer flags, e.g. -jobs=4 -workers=4]
# TARGET: scene, script, level, catalogue or picture. The growing corpus and any crash, leak or
# timeout files go to build-fuzz/fuzz-work/TARGET/ (FUZZ_BUILD names another build folder). A crash
# found and fixed is kept in tools/fuzz/regress/TARGET/, where ctest's fuzz.TARGET replays it.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=${FUZZ_BUILD:-$repo/build-fuzz}
which=$1
seconds=$2
shift 2
work="$build/fuzz-work/$which"
mkdir -p "$work/corpus" "$work/artifacts"
# Seeds: the shipped content of the kind, the hand-made seeds, and every crash kept so far.
shopt -s nullglob
case "$which" in
    scene) seeds=("$repo"/content/scenes/*.json) ;;
    script) seeds=("$repo"/tests/scene/*.tts) ;;
    level) seeds=("$repo"/content/levels/*.json "$repo"/content/levels/*/*.json) ;;
    catalogue) seeds=("$repo"/content/levels/*index.json "$repo"/content/prefabs/mission_objectives.json) ;;
    picture) seeds=("$repo"/content/textures/items/*.png) ;;
    *) echo "usage: $0 scene|script|level|catalogue|picture SECONDS [libFuzzer flags]" >&2; exit 2 ;;
esac
seeds+=("$repo"/tools/fuzz/seeds/"$which"/* "$repo"/tools/fuzz/regress/"$which"/*)
# Distinct names: two seeds may share a file name (index.json of different folders).
for seed in "${seeds[@]}"; do cp "$seed" "$work/corpus/seed-$(sha1sum "$seed" | cut -c1-12)-$(basename "$seed")"; done
dict=()
[ -f "$repo/tools/fuzz/$which.dict" ] && dict=(-dict="$repo/tools/fuzz/$which.dict")
cd "$work"
exec "$build/tools/fuzz/fuzz_$which" -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=20 -max_len=32768 \
    "${dict[@]}" -artifact_prefix="$work/artifacts/" -print_final_stats=1 "$@" "$work/corpus"
