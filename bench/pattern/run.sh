#!/usr/bin/env bash
# Whole pattern jobs, end to end through lenvra-pattern: wall time, time per
# output pixel, peak memory (maximum resident set) per output pixel, and the
# time of each stage.
#
#   bash bench/pattern/run.sh [BUILD_DIR | PROGRAM] [JOB...]
#
# BUILD_DIR defaults to build/ (configure and build it first, Release, with
# the lenvra-pattern target); a PROGRAM path runs that lenvra-pattern instead
# (an older build kept for a before/after comparison). Options for every run
# go in LENVRA_PATTERN_ARGS (LENVRA_PATTERN_ARGS="--compress deflate").
# JOB is any of a, b, c, d (default all):
#   a  the worked example: 700 ppi, 400 x 10 mm, 25 lpi, scale 0.1
#   b  1440 ppi, 300 x 200 mm, 40 lpi, scale 0.1
#   c  2880 ppi, 400 x 100 mm, 60 lpi, scale 0.05
#   d  1440 ppi, 200 x 100 mm, 60 lpi, scale 0.1
#   m  2880 ppi, 1000 x 150 mm, 40 lpi, scale 0.05: a strip a metre wide
#      (about 1.9 G pixels; run it by name, it is not in the default set)
# The desktop program's in-memory path (the whole image held until its save
# dialog) is measured by build/bench/pattern/pattern_in_memory_peak JOB.
# The patterns are written to a temporary folder and removed afterwards; job
# c writes about 0.6 GB, m about 1.9 GB. Needs /usr/bin/time (package "time").
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
shift || true
jobs=("$@")
[ ${#jobs[@]} -eq 0 ] && jobs=(a b c d)

exe="$build/app/pattern_cli/lenvra-pattern"
[ -f "$build" ] && exe=$build
read -r -a extra <<<"${LENVRA_PATTERN_ARGS:-}"
[ -x "$exe" ] || { echo "no $exe: build the lenvra-pattern target first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (package \"time\")" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

job_values() {
    case $1 in
        a) echo "700 400 10 25 0.1" ;;
        b) echo "1440 300 200 40 0.1" ;;
        c) echo "2880 400 100 60 0.05" ;;
        d) echo "1440 200 100 60 0.1" ;;
        m) echo "2880 1000 150 40 0.05" ;;
        *) echo "unknown job $1" >&2; exit 1 ;;
    esac
}

printf '%-4s %14s %10s %10s %12s %12s\n' job "output px" "wall s" "ns/px" "peak MB" "peak B/px"
for j in "${jobs[@]}"; do
    read -r ppi fw fh lpic scale <<<"$(job_values "$j")"
    job="$work/job_$j.txt"
    printf 'ppi:%s\nfw:%s\nfh:%s\nmarginh:5.0\nlpic:%s\nscale:%s\ncomment:\nMode:edge\nTheme:bright\n' \
        "$ppi" "$fw" "$fh" "$lpic" "$scale" >"$job"
    geometry=$("$exe" "$job" --geometry --date 05/03/2024)
    width=$(sed -n 's/.*"final_width": \([0-9]*\).*/\1/p' <<<"$geometry")
    height=$(sed -n 's/.*"final_height": \([0-9]*\).*/\1/p' <<<"$geometry")
    pixels=$((width * height))

    start=$(date +%s.%N)
    /usr/bin/time -v -o "$work/time_$j.txt" "$exe" "$job" -o "$work/pattern_$j.tif" --quiet --timings \
        ${extra[@]+"${extra[@]}"} --date 05/03/2024 2>"$work/stages_$j.txt"
    end=$(date +%s.%N)
    wall=$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')
    rss_kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time_$j.txt")
    awk -v j="$j" -v px="$pixels" -v w="$wall" -v kb="$rss_kb" 'BEGIN {
        printf "%-4s %14.0f %10.3f %10.2f %12.1f %12.2f\n", j, px, w, w * 1e9 / px, kb / 1024, kb * 1024 / px }'
    sed 's/^/       /' "$work/stages_$j.txt"
    rm -f "$work/pattern_$j.tif"
done
