#!/bin/bash
# The kitchen, the stairs and the bedroom at each quality level, one montage per place: the four
# pictures, then a part with edges enlarged 2.5 times, and the same part from an earlier run when one is
# given (the pictures of a build before a change, taken by this script into another folder).
#   tools/shots/render_quality_montage.sh BUILD_DIR OUT_DIR [EARLIER_OUT_DIR]
# Needs xvfb-run and ImageMagick. Writes OUT_DIR/q0..q3/*.png and OUT_DIR/render_quality_PLACE.jpg.
set -euo pipefail
build=$(realpath "$1")
out=$(realpath -m "$2")
earlier=${3:+$(realpath "$3")}
here=$(dirname "$(realpath "$0")")
names=(Fastest Low Medium High)
declare -A part=([kitchen]=160x120+690+440 [stairs]=160x120+600+190 [bedroom]=160x120+470+330)

for q in 0 1 2 3; do
    mkdir -p "$out/q$q"
    data=$(mktemp -d)
    (cd "$out/q$q" && xvfb-run -a -s "-screen 0 1280x720x24" "$build/tiptoe" --quality $q --data-dir "$data" \
        --script "$here/render_quality.tts" >/dev/null 2>&1)
    rm -rf "$data"
done

tiles=$(mktemp -d)
for place in kitchen stairs bedroom; do
    files=()
    for q in 0 1 2 3; do
        convert "$out/q$q/quality_$place.png" -resize 400x225 -set label "${names[$q]} now" "$tiles/${place}_a$q.png"
        files+=("$tiles/${place}_a$q.png")
    done
    for q in 0 1 2 3; do
        convert "$out/q$q/quality_$place.png" -crop "${part[$place]}" +repage -filter point -resize 250% \
            -set label "${names[$q]} now, edges x2.5" "$tiles/${place}_b$q.png"
        files+=("$tiles/${place}_b$q.png")
    done
    rows=2
    if [[ -n "$earlier" ]]; then
        rows=3
        for q in 0 1 2 3; do
            convert "$earlier/q$q/quality_$place.png" -crop "${part[$place]}" +repage -filter point -resize 250% \
                -set label "${names[$q]} before, edges x2.5" "$tiles/${place}_c$q.png"
            files+=("$tiles/${place}_c$q.png")
        done
    fi
    montage "${files[@]}" -tile 4x$rows -geometry +3+3 -pointsize 14 -quality 82 "$out/render_quality_$place.jpg"
done
rm -rf "$tiles"
ls -l "$out"/render_quality_*.jpg
