#!/usr/bin/env bash
# lenvra-read-pitch on simulated 12-Mpx phone photos (4000 x 3000 JPEG) of
# printed pitch tests: the reading against the truth, wall time and peak
# memory (maximum resident set) of each run, on two cores; then photos it
# must refuse (a blank page, noise, another job's pattern), timed the same.
#
#   bash bench/read_pitch/run.sh [BUILD_DIR]
#
# BUILD_DIR defaults to build/ (configure and build it first, Release, with
# the lenvra-read-pitch and read_pitch_photos targets). The photos are made
# in a temporary folder by read_pitch_photos and removed afterwards. Targets:
# under 3 s and 300 MiB per photo. Needs /usr/bin/time (package "time") and
# taskset (util-linux). CORES picks the two cores (default 0,1).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
cores=${CORES:-0,1}
exe="$build/app/pattern_readpitch_cli/lenvra-read-pitch"
maker="$build/bench/read_pitch/read_pitch_photos"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$maker" "$work" 2>/dev/null
printf '%-24s %10s %10s %8s %8s %9s\n' case truth read error seconds "peak MiB"
while read -r name truth tolerance; do
    stats="$work/$name.time"
    reading=$(taskset -c "$cores" /usr/bin/time -f '%e %M' -o "$stats" "$exe" "$work/$name.jpg" --job "$work/$name.txt" 2>&1 || true)
    read -r seconds kib < <(tail -n 1 "$stats")
    lpi=${reading%% *}
    if [[ $lpi =~ ^[0-9.]+$ ]]; then
        error=$(awk -v a="$lpi" -v b="$truth" 'BEGIN { printf "%+.4f", a - b }')
    else
        lpi=refused error="-"
    fi
    printf '%-24s %10s %10s %8s %8s %9d\n' "$name" "$truth" "$lpi" "$error" "$seconds" $((kib / 1024))
done <"$work/truth.txt"

printf '\n%-40s %8s %9s  %s\n' "refused photo" seconds "peak MiB" message
job="$work/p300_60_edge_bright.txt"
for photo in blank noise p720_60_center_bright; do
    stats="$work/$photo.refused.time"
    message=$(taskset -c "$cores" /usr/bin/time -f '%e %M' -o "$stats" "$exe" "$work/$photo.jpg" --job "$job" 2>&1 || true)
    read -r seconds kib < <(tail -n 1 "$stats")
    printf '%-40s %8s %9d  %s\n' "$photo.jpg with p300_60_edge_bright.txt" "$seconds" $((kib / 1024)) "$message"
done
