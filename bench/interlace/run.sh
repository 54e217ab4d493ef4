#!/usr/bin/env bash
# A whole interlacing job through lenvra-interlace: 24 RGB frames made here,
# interlaced at 1440 ppi for a frame of 400 x 300 mm under a measured pitch
# of 60.12 lpi, with hairline targets beside the frame. Prints the output
# size, the wall time and processor time, each per output pixel, and the
# peak memory (maximum resident set) per output pixel beside the job's own
# estimate. On a shared machine the wall time follows the load (printed);
# the processor time much less.
#
#   bash bench/interlace/run.sh [BUILD_DIR] [FRAME_WIDTH FRAME_HEIGHT]
#
# BUILD_DIR defaults to build/ (configured and built, Release, with the
# lenvra-interlace and lenvra-example-sequence targets). The frames are
# 1600 x 1200 pixels unless given. The job needs about 150 MB of memory and
# writes a TIFF of about 1.2 GB to a temporary folder, removed afterwards.
# Needs /usr/bin/time (package "time").
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
frame_w=${2:-1600}
frame_h=${3:-1200}

exe="$build/app/interlace_cli/lenvra-interlace"
gen="$build/tools/example_sequence/lenvra-example-sequence"
for f in "$exe" "$gen"; do
    [ -x "$f" ] || { echo "no $f: build the lenvra-interlace and lenvra-example-sequence targets first" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (package \"time\")" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$gen" "$work/frames" 24 "$frame_w" "$frame_h" RGB 2>/dev/null
source bench/interlace/benchmark_job.sh
benchmark_job "$work/job.txt" frames png

geometry=$("$exe" "$work/job.txt" --geometry)
width=$(sed -n 's/.*"final_width": \([0-9]*\).*/\1/p' <<<"$geometry")
height=$(sed -n 's/.*"final_height": \([0-9]*\).*/\1/p' <<<"$geometry")
estimate=$(sed -n 's/.*"peak_memory_bytes": \([0-9]*\).*/\1/p' <<<"$geometry")
pixels=$((width * height))

start=$(date +%s.%N)
/usr/bin/time -v -o "$work/time.txt" "$exe" "$work/job.txt" -o "$work/out.tif" --quiet
end=$(date +%s.%N)
wall=$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')
rss_kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
user_s=$(sed -n 's/.*User time (seconds): //p' "$work/time.txt")
sys_s=$(sed -n 's/.*System time (seconds): //p' "$work/time.txt")
load=$(cut -d' ' -f1-3 /proc/loadavg)

printf '%-22s %s x %s = %d pixels (RGB)\n' "output" "$width" "$height" "$pixels"
awk -v px="$pixels" -v w="$wall" -v kb="$rss_kb" -v est="$estimate" -v load="$load" -v us="$user_s" -v ss="$sys_s" 'BEGIN {
    printf "%-22s %.2f s\n", "wall time", w
    printf "%-22s %.2f ns\n", "per output pixel", w * 1e9 / px
    printf "%-22s %.2f s user + %.2f s system (%.2f ns per output pixel)\n", "processor time", us, ss, (us + ss) * 1e9 / px
    printf "%-22s %.0f MB (estimated %.0f MB)\n", "peak memory", kb / 1024, est / 1048576
    printf "%-22s %.2f bytes\n", "peak per output pixel", kb * 1024 / px
    printf "%-22s %s\n", "load average", load
}'
