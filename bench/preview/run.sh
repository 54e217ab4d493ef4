#!/usr/bin/env bash
# lenvra-preview on the interlacing benchmark's print (bench/interlace/run.sh:
# 24 RGB frames at 1440 ppi, 400 x 300 mm, 23168 x 17008 = 394 Mpx), made
# here: a view at 1200 pixels wide (of the TIFF uncompressed, and with Deflate
# strips), then the 24 views as an animation at 600 pixels wide, each on
# two cores (taskset and OMP_NUM_THREADS), with the wall time and the peak
# memory (maximum resident set); then one view at screen size (1280 wide)
# from the print held in memory, as the desktop preview's slider draws it.
#
#   bash bench/preview/run.sh [BUILD_DIR]
#
# BUILD_DIR defaults to build/ (Release, with the lenvra-interlace,
# lenvra-preview, lenvra-example-sequence and screen_view_bench targets).
# Writes a TIFF of about 1.2 GB to a temporary folder, removed afterwards;
# the last step holds the print in memory (1.2 GB). Needs /usr/bin/time and
# taskset.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}

interlace="$build/app/interlace_cli/lenvra-interlace"
preview="$build/app/preview_cli/lenvra-preview"
gen="$build/tools/example_sequence/lenvra-example-sequence"
screen="$build/bench/preview/screen_view_bench"
for f in "$interlace" "$preview" "$gen" "$screen"; do
    [ -x "$f" ] || { echo "no $f: build it first" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$gen" "$work/frames" 24 1600 1200 RGB 2>/dev/null
source bench/interlace/benchmark_job.sh
benchmark_job "$work/job.txt" frames png
"$interlace" "$work/job.txt" -o "$work/print.tif" --quiet
"$interlace" "$work/job.txt" -o "$work/deflate.tif" --quiet --compress deflate

two_cores() {
    local name=$1
    shift
    local start end
    start=$(date +%s.%N)
    OMP_NUM_THREADS=2 taskset -c 0,1 /usr/bin/time -v -o "$work/time.txt" "$@"
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" -v n="$name" -v kb="$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")" \
        'BEGIN { printf "%-22s %.2f s, peak memory %.0f MiB\n", n, b - a, kb / 1024 }'
}
two_cores "view at 1200 px" "$preview" "$work/print.tif" -o "$work/view.png" --view 12
two_cores "the same, Deflate TIFF" "$preview" "$work/deflate.tif" -o "$work/view.png" --view 12
two_cores "24 views animated" "$preview" "$work/print.tif" --animate "$work/views.webp" --width 600
OMP_NUM_THREADS=2 taskset -c 0,1 "$screen" "$work/print.tif" 60.12 24 1280
printf '%-22s %s\n' "load average" "$(cut -d' ' -f1-3 /proc/loadavg)"
