#!/usr/bin/env bash
# The README's picture of lenvra-read-pitch: a simulated 12-Mpx photo of the
# 300 ppi, 60 lpi pitch test under a sheet, read with --debug-image and
# scaled to 800 pixels across (ImageMagick's convert) as
# docs/read_pitch_example.jpg; the reading is printed.
#
#   bash scripts/make-read-pitch-example.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/read_pitch/read_pitch_photos" "$work" 2>/dev/null
grep p300_60_edge_bright "$work/truth.txt"
"$build/app/pattern_readpitch_cli/lenvra-read-pitch" "$work/p300_60_edge_bright.jpg" \
    --job "$work/p300_60_edge_bright.txt" --debug-image "$work/debug.png"
convert "$work/debug.png" -crop 3400x2300+300+350 -resize 800x -quality 85 docs/read_pitch_example.jpg
