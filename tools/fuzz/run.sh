#!/usr/bin/env bash
# Runs one fuzz target built by build.sh on its seeds and dictionary.
#   tools/fuzz/run.sh scene|script SECONDS [more libFuzzer flags, e.g. -jobs=4 -workers=4]
# Its growing corpus and any crash, leak or timeout files go to build-fuzz/fuzzers/<target>/.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
bin=${FUZZ_OUT:-$repo/build-fuzz/fuzzers}
which=$1
seconds=$2
shift 2
work="$bin/$which"
mkdir -p "$work/corpus" "$work/artifacts"
case "$which" in
    scene) seeds=("$repo"/content/scenes/*.json "$repo"/tools/fuzz/seeds/scene/*) ;;
    script) seeds=("$repo"/tests/scene/*.tts "$repo"/tools/fuzz/seeds/script/*) ;;
    *) echo "usage: $0 scene|script SECONDS [libFuzzer flags]" >&2; exit 2 ;;
esac
cp -n "${seeds[@]}" "$work/corpus/"
cd "$work"
exec "$bin/fuzz_$which" -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=10 -max_len=8192 \
    -dict="$repo/tools/fuzz/$which.dict" -artifact_prefix="$work/artifacts/" -print_final_stats=1 \
    "$@" "$work/corpus"
