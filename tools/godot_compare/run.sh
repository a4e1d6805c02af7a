#!/bin/bash
# The one-room scene (content/scenes/one_room.json) drawn by ours and by Godot 3.2 (Debian's godot3) at
# each of our quality levels, in the same 1280x720 window on the same software GL (Mesa llvmpipe under
# one Xvfb), vsync off. Runs of the two alternate, level by level, for several blocks (the side that goes
# first swaps every block), so a change of the machine's load falls on both. Each run gives the median
# frame after its warm-up, and the fragment shader's invocations per frame from the driver's own counter
# (Mesa's GALLIUM_HUD dumps its pipeline statistics to files, for any GL program alike).
#
#   tools/godot_compare/run.sh [--blocks N] [--frames N] [--warmup N] [--levels "0 1 2 3"] [--shots DIR]
#                              [--godot-setting SECTION/KEY=VALUE]...
#
# --shots DIR writes a screenshot of each side at each level into DIR (ours_qN.png, godot_qN.png).
# --godot-setting adds a project setting to Godot's side at every level ("rendering/quality/depth/hdr=false").
# Our side is build/tools/bench_one_room (BUILD=dir for another build folder). Exits 3 when godot3 is
# not installed: this is a tool to run by hand, not a test (CI has no Godot).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${BUILD:-$root/build}
bench=$build/tools/bench_one_room
scene=$root/content/scenes/one_room.json

all_args=("$@")
blocks=5 frames=200 warmup=60 levels="" shots="" extra=()
while [ $# -gt 0 ]; do
    case "$1" in
        --blocks) blocks=$2; shift 2 ;;
        --frames) frames=$2; shift 2 ;;
        --warmup) warmup=$2; shift 2 ;;
        --levels) levels=$2; shift 2 ;;
        --shots) shots=$2; shift 2 ;;
        --godot-setting) extra+=("$2"); shift 2 ;;
        *) echo "run.sh: unknown option '$1' (see the top of $0)" >&2; exit 2 ;;
    esac
done

if ! command -v godot3 >/dev/null 2>&1; then
    echo "run.sh: godot3 is not installed, so there is nothing to compare against (apt-get install -y godot3)" >&2
    exit 3
fi
if [ ! -x "$bench" ]; then
    echo "run.sh: $bench is missing: build it first (cmake --build build --target bench_one_room)" >&2
    exit 3
fi
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "run.sh: xvfb-run is missing (apt-get install -y xvfb)" >&2
    exit 3
fi
# Every run of both sides shares one virtual display of the window's size.
if [ -z "${GODOT_COMPARE_UNDER_XVFB:-}" ]; then
    export GODOT_COMPARE_UNDER_XVFB=1
    exec xvfb-run -a -s "-screen 0 1280x720x24" "$0" "${all_args[@]+"${all_args[@]}"}"
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Godot keeps its editor settings and logs in the user's folders: give it scratch ones.
export XDG_DATA_HOME=$scratch/xdg XDG_CONFIG_HOME=$scratch/xdg XDG_CACHE_HOME=$scratch/xdg
export LP_NUM_THREADS=${LP_NUM_THREADS:-4}
[ -n "$shots" ] && mkdir -p "$shots" && shots=$(cd "$shots" && pwd)

# Our quality table, read from the build, so that Godot's settings follow it when it changes.
declare -A scale msaa edge_filter shadow_map shadow_distance shadow_filter name
while read -r _ q n rest; do
    name[$q]=$n
    for kv in $rest; do
        v=${kv#*=}
        case "$kv" in
            render_scale=*) scale[$q]=$v ;;
            msaa=*) msaa[$q]=$v ;;
            edge_filter=*) edge_filter[$q]=$v ;;
            shadow_map=*) shadow_map[$q]=$v ;;
            shadow_distance=*) shadow_distance[$q]=$v ;;
            shadow_filter=*) shadow_filter[$q]=$v ;;
        esac
    done
done < <("$bench" --levels)
[ -z "$levels" ] && levels=$(printf '%s\n' "${!name[@]}" | sort -n | tr '\n' ' ')

# Godot's nearest settings for one of our levels, as an override.cfg (see docs/BENCHMARKS.md for why).
godot_settings() {
    local q=$1 w h m f
    echo "[display]"
    if [ "${scale[$q]}" != "1.00" ]; then
        # The 3D view drawn at the scale's size, then stretched into the 1280x720 window, as ours does.
        w=$(awk -v s="${scale[$q]}" 'BEGIN { printf "%d", 1280 * s + 0.5 }')
        h=$(awk -v s="${scale[$q]}" 'BEGIN { printf "%d", 720 * s + 0.5 }')
        printf 'window/size/width=%s\nwindow/size/height=%s\nwindow/size/test_width=1280\nwindow/size/test_height=720\n' "$w" "$h"
        printf 'window/stretch/mode="viewport"\nwindow/stretch/aspect="ignore"\n'
    fi
    case "${msaa[$q]}" in 0|1) m=0 ;; 2) m=1 ;; 4) m=2 ;; 8) m=3 ;; *) m=4 ;; esac
    # One tap is Godot's "Disabled"; our 3x3 block reaches a texel each way, as PCF5 does (PCF13 two).
    case "${shadow_filter[$q]}" in 1) f=0 ;; 2|3) f=1 ;; *) f=2 ;; esac
    echo "[rendering]"
    echo "quality/filters/msaa=$m"
    echo "quality/shadows/filter_mode=$f"
    [ "${shadow_map[$q]}" -gt 0 ] && echo "quality/directional_shadow/size=${shadow_map[$q]}"
    local s
    for s in "${extra[@]+"${extra[@]}"}"; do
        printf '[%s]\n%s\n' "${s%%/*}" "${s#*/}"
    done
}

# The median of the driver's per-frame counts over the second half of a run's dump (the first half
# holds the loading and the warm-up).
hud_median() {
    local n
    n=$(wc -l < "$1")
    tail -n $((n - n / 2)) "$1" | sort -g | awk '{ v[NR] = $1 } END { print NR ? v[int((NR + 1) / 2)] : -1 }'
}

hud_env() {
    rm -rf "$1" && mkdir -p "$1"
    echo "GALLIUM_HUD=simple,ps-invocations GALLIUM_HUD_VISIBLE=false GALLIUM_HUD_PERIOD=0.2 GALLIUM_HUD_DUMP_DIR=$1"
}

results=$scratch/results.tsv
: > "$results"
run_ours() {
    local q=$1 block=$2 out shot=()
    [ -n "$shots" ] && [ "$block" = 1 ] && shot=(--screenshot "$shots/ours_q$q.png")
    out=$(env $(hud_env "$scratch/hud") "$bench" --quality "$q" --frames "$frames" --warmup "$warmup" \
          --scene-file "$scene" "${shot[@]+"${shot[@]}"}" 2>"$scratch/ours.err") || {
        echo "run.sh: our side failed at quality $q:" >&2; cat "$scratch/ours.err" >&2; exit 1; }
    local ms
    ms=$(sed -n 's/.*median_ms=\([0-9.]*\).*/\1/p' <<<"$out")
    printf 'ours\t%s\t%s\t%s\t%s\n' "$q" "$block" "$ms" "$(hud_median "$scratch/hud/ps_invocations")" >> "$results"
}
run_godot() {
    local q=$1 block=$2 out project=$scratch/godot_q$q shot=() shadows=1
    if [ ! -d "$project" ]; then
        cp -r "$here/godot" "$project"
        godot_settings "$q" > "$project/override.cfg"
    fi
    [ "${shadow_map[$q]}" -gt 0 ] || shadows=0
    [ -n "$shots" ] && [ "$block" = 1 ] && shot=("screenshot=$shots/godot_q$q.png")
    out=$(env $(hud_env "$scratch/hud") godot3 --path "$project" "scene_file=$scene" "content_dir=$root/content" \
          "frames=$frames" "warmup=$warmup" "shadows=$shadows" "shadow_distance=${shadow_distance[$q]}" \
          "${shot[@]+"${shot[@]}"}" 2>"$scratch/godot.err") || {
        echo "run.sh: Godot's side failed at quality $q:" >&2; cat "$scratch/godot.err" >&2; exit 1; }
    local ms
    ms=$(sed -n 's/^godot median_ms=\([0-9.]*\).*/\1/p' <<<"$out")
    if [ -z "$ms" ]; then
        echo "run.sh: Godot printed no frame time at quality $q:" >&2; cat "$scratch/godot.err" >&2; exit 1
    fi
    printf 'godot\t%s\t%s\t%s\t%s\n' "$q" "$block" "$ms" "$(hud_median "$scratch/hud/ps_invocations")" >> "$results"
}

echo "one room, 1280x720, $blocks blocks of $frames frames after $warmup, LP_NUM_THREADS=$LP_NUM_THREADS, load: $(cut -d' ' -f1-3 /proc/loadavg)"
for q in $levels; do
    echo "  level $q ${name[$q]}: Godot gets $(godot_settings "$q" | grep -v '^\[' | tr '\n' ' ')"
    # Godot 3.2.3 has no post-process edge filter (no FXAA): that level's Godot side goes without.
    if [ "${edge_filter[$q]:-0}" = 1 ]; then
        echo "    (ours smooths edges with its filter here; Godot 3.2.3 has none to match)"
    fi
done
for ((block = 1; block <= blocks; block++)); do
    for q in $levels; do
        if ((block % 2)); then run_ours "$q" "$block"; run_godot "$q" "$block"
        else run_godot "$q" "$block"; run_ours "$q" "$block"; fi
    done
    echo "  block $block of $blocks done (load $(cut -d' ' -f1 /proc/loadavg))"
done

echo "runs (side, level, block, median frame ms, fragments per frame):"
sed 's/^/  /' "$results"
python3 - "$results" "$(declare -p name)" <<'EOF'
import statistics, sys, re
rows = [l.split("\t") for l in open(sys.argv[1]).read().splitlines()]
names = dict(re.findall(r'\[(\d+)\]="([^"]*)"', sys.argv[2]))
print("| quality | ours: frame | Godot: frame | ours / Godot, block by block | ours: fragments | Godot: fragments | per pixel, ours / Godot | ours at most half of Godot |")
print("|---|---|---|---|---|---|---|---|")
for q in sorted({r[1] for r in rows}, key=int):
    runs = lambda s: {r[2]: (float(r[3]), float(r[4])) for r in rows if r[0] == s and r[1] == q}
    ours, godot = runs("ours"), runs("godot")
    # A block's two runs are next to each other, so their ratio is the least touched by the load.
    ratios = [ours[b][0] / godot[b][0] for b in ours if b in godot]
    ratio = statistics.median(ratios)
    ms = lambda side: "%.2f ms (%.1f-%.1f)" % (statistics.median(v[0] for v in side.values()),
                                              min(v[0] for v in side.values()), max(v[0] for v in side.values()))
    fo, fg = statistics.median(v[1] for v in ours.values()), statistics.median(v[1] for v in godot.values())
    print("| %s %s | %s | %s | **%.2f** (%.2f-%.2f) | %s | %s | %.2f / %.2f | %s |" % (
        q, names.get(q, ""), ms(ours), ms(godot), ratio, min(ratios), max(ratios), format(int(fo), ","),
        format(int(fg), ","), fo / 921600, fg / 921600, "met" if ratio <= 0.5 else "not met"))
print("(frame: median of the runs' medians, their range in brackets; ours / Godot: the median of the blocks' ratios;")
print(" fragments: the driver's count per frame, per pixel of the 1280x720 window)")
EOF
