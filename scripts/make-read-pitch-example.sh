#!/usr/bin/env bash
# The README's picture of lenvra-read-pitch: a simulated 12-Mpx photo of the
# 300 ppi, 60 lpi pitch test under a sheet (the first case of the benchmark's
# table, seed 11), read with --debug-image, cropped to the print and scaled to
# 800 pixels across (ImageMagick's convert) as
# docs/read_pitch_example.jpg; the reading is printed.
#
#   bash scripts/make-read-pitch-example.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/read_pitch/read_pitch_photos" "$work" 2>/dev/null
photo=p300_60_edge_bright_s11
grep "^$photo " "$work/truth.txt"
"$build/app/pattern_readpitch_cli/lenvra-read-pitch" "$work/$photo.jpg" --job "$work/$photo.txt" \
    --debug-image "$work/debug.png"
convert "$work/debug.png" -crop 3500x2500+250+250 -resize 800x -quality 85 docs/read_pitch_example.jpg
