#!/usr/bin/env bash
# The sampling and compression choices of lenvra-interlace side by side, on
# the job of run.sh (24 RGB frames of 1600 x 1200, 1440 ppi, 400 x 300 mm,
# 60.12 lpi, targets beside the frame) and its CMYK variant (the same frames
# as separated CMYK TIFFs, printed in inks), with a reference build's program on
# the same frames in the same run: one line per case with the wall time, the
# processor time and the peak memory (maximum resident set), each per output
# pixel, and the file's size. The reference runs only the cases it knows
# (a build without sampling or --compress: bicubic, none; RGB only). The
# output has the same pixels in both modes, so the per-pixel figures of a
# CMYK line against its RGB line are the cost of the fourth ink. Each case runs
# REPEAT times (default 2; the first run of all also warms the file cache),
# and its fastest run is shown.
#
#   bash bench/interlace/variants.sh [REFERENCE_BUILD_DIR] [BUILD_DIR]
#
# BUILD_DIR defaults to build/, REFERENCE_BUILD_DIR to /work/baseline/build
# (either with lenvra-interlace; BUILD_DIR also with lenvra-example-sequence).
# Each case writes a TIFF of up to 1.2 GB to a temporary folder, removed
# before the next. Needs /usr/bin/time (package "time").
set -euo pipefail
cd "$(dirname "$0")/../.."
reference=${1:-/work/baseline/build}
build=${2:-build}

find_exe() { find "$1" -name lenvra-interlace -type f -perm -u+x | head -n 1; }
exe=$(find_exe "$build")
ref_exe=$(find_exe "$reference")
gen="$build/tools/example_sequence/lenvra-example-sequence"
for f in "$exe" "$ref_exe" "$gen"; do
    [ -n "$f" ] && [ -x "$f" ] || { echo "missing lenvra-interlace or lenvra-example-sequence in $build or $reference" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (package \"time\")" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$gen" "$work/frames" 24 1600 1200 RGB 2>/dev/null
"$gen" "$work/cmyk" 24 1600 1200 CMYK 2>/dev/null
source bench/interlace/benchmark_job.sh
benchmark_job "$work/bicubic.txt" frames png
benchmark_job "$work/nearest.txt" frames png 'sampling:nearest\n'
benchmark_job "$work/cmyk_bicubic.txt" cmyk tif
benchmark_job "$work/cmyk_nearest.txt" cmyk tif 'sampling:nearest\n'

geometry=$("$exe" "$work/bicubic.txt" --geometry)
width=$(sed -n 's/.*"final_width": \([0-9]*\).*/\1/p' <<<"$geometry")
height=$(sed -n 's/.*"final_height": \([0-9]*\).*/\1/p' <<<"$geometry")
pixels=$((width * height))
printf 'output %s x %s = %d pixels (RGB); load average %s\n' "$width" "$height" "$pixels" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-34s %8s %10s %12s %14s %10s\n' case "wall s" "wall ns/px" "cpu ns/px" "peak bytes/px" "file MB"

one() {  # name, program, job file, extra arguments...
    local name=$1 program=$2 jobfile=$3
    shift 3
    local best="" r
    for ((r = 0; r < ${REPEAT:-2}; r++)); do
        local start end kb us ss size
        start=$(date +%s.%N)
        /usr/bin/time -v -o "$work/time.txt" "$program" "$work/$jobfile" -o "$work/out.tif" --quiet "$@"
        end=$(date +%s.%N)
        kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
        us=$(sed -n 's/.*User time (seconds): //p' "$work/time.txt")
        ss=$(sed -n 's/.*System time (seconds): //p' "$work/time.txt")
        size=$(stat -c %s "$work/out.tif")
        rm -f "$work/out.tif"
        local line
        line=$(awk -v n="$name" -v px="$pixels" -v a="$start" -v b="$end" -v kb="$kb" -v us="$us" -v ss="$ss" -v sz="$size" 'BEGIN {
            w = b - a
            printf "%-34s %8.2f %10.2f %12.2f %14.2f %10.0f\n", n, w, w * 1e9 / px, (us + ss) * 1e9 / px, kb * 1024 / px, sz / 1e6
        }')
        if [ -z "$best" ] || awk -v a="$(awk '{ print $(NF-4) }' <<<"$line")" -v b="$(awk '{ print $(NF-4) }' <<<"$best")" 'BEGIN { exit !(a < b) }'; then
            best=$line
        fi
    done
    echo "$best"
}

one "reference: bicubic, none" "$ref_exe" bicubic.txt
one "bicubic, none" "$exe" bicubic.txt
one "nearest, none" "$exe" nearest.txt
one "bicubic, deflate" "$exe" bicubic.txt --compress deflate
one "nearest, deflate" "$exe" nearest.txt --compress deflate
one "CMYK bicubic, none" "$exe" cmyk_bicubic.txt
one "CMYK nearest, none" "$exe" cmyk_nearest.txt
one "CMYK bicubic, deflate" "$exe" cmyk_bicubic.txt --compress deflate
one "CMYK nearest, deflate" "$exe" cmyk_nearest.txt --compress deflate
