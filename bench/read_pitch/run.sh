#!/usr/bin/env bash
# lenvra-read-pitch on the pitch reader's table of simulated photo cases (the
# tests' table, support/photo/pitch_cases.h) shot as 12-Mpx phone photos
# (4000 x 3000 JPEG): per case the truth, the reading (--json), its error and
# stated uncertainty, wall time and peak memory (maximum resident set) on
# two cores; then a summary line: cases read and refused, the median and
# 90th percentile of |error| over the read ones, the share whose uncertainty
# covers the error, the worst time and the worst peak memory. Last, photos it
# must refuse (a blank page, noise, another job's pattern), timed the same.
#
#   bash bench/read_pitch/run.sh [BUILD_DIR]
#
# BUILD_DIR defaults to build/ (configure and build it first, Release, with
# the lenvra-read-pitch and read_pitch_photos targets). The photos are made
# in a temporary folder by read_pitch_photos (up to eight at once; about 20 s
# with eight cores free) and removed afterwards. Hard cases have "_hard_" in
# their names. The reading is given to 0.001 lpi, so an error of up to
# 0.0005 lpi is its rounding. Targets: every case within its tolerance (a
# tenth of a label step, at least 0.005 lpi) or refused, and under 3 s and
# 300 MiB per photo. Needs /usr/bin/time (package "time") and taskset
# (util-linux). CORES picks the two cores (default 0,1).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
cores=${CORES:-0,1}
exe="$build/app/pattern_readpitch_cli/lenvra-read-pitch"
maker="$build/bench/read_pitch/read_pitch_photos"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The value of one number field of the reader's JSON object.
json_number() { grep -o "\"$1\": *[-0-9.eE+]*" | sed 's/.*: *//'; }

"$maker" "$work"
results="$work/results.txt"
printf '%-42s %9s %9s %8s %7s %8s %4s %8s %9s\n' case truth read error "+-" tolerance "" seconds "peak MiB"
while read -r name truth tolerance; do
    stats="$work/$name.time"
    status=0
    json=$(taskset -c "$cores" /usr/bin/time -f '%e %M' -o "$stats" \
        "$exe" "$work/$name.jpg" --job "$work/$name.txt" --json 2>"$work/$name.err") || status=$?
    read -r seconds kib < <(tail -n 1 "$stats")
    mib=$((kib / 1024))
    if [[ $status -eq 0 ]]; then
        lpi=$(json_number lpi <<<"$json")
        uncertainty=$(json_number uncertainty <<<"$json")
        read -r error verdict < <(awk -v a="$lpi" -v b="$truth" -v t="$tolerance" \
            'BEGIN { e = a - b; printf "%+.4f %s\n", e, (e < 0 ? -e : e) <= t ? "ok" : "OFF" }')
        printf '%-42s %9s %9s %8s %7s %8s %4s %8s %9d\n' \
            "$name" "$truth" "$lpi" "$error" "$uncertainty" "$tolerance" "$verdict" "$seconds" "$mib"
        echo "read $error $uncertainty $seconds $mib" >>"$results"
    else
        printf '%-42s %9s %9s %8s %7s %8s %4s %8s %9d  %s\n' \
            "$name" "$truth" refused - - "$tolerance" "" "$seconds" "$mib" "$(tail -n 1 "$work/$name.err")"
        echo "refused - - $seconds $mib" >>"$results"
    fi
done <"$work/truth.txt"

# Quantiles as the tests take them: the sorted value at q (n - 1), rounded.
awk '
    { seconds = $4 + 0; mib = $5 + 0
      if (seconds > worst_s) worst_s = seconds
      if (mib > worst_mib) worst_mib = mib
      if ($1 == "refused") { ++refused; next }
      e = $2 < 0 ? -$2 : $2
      errors[++n] = e
      covered += e <= $3 + 0 }
    END {
      for (i = 2; i <= n; ++i) for (j = i; j > 1 && errors[j - 1] > errors[j]; --j) {
          t = errors[j]; errors[j] = errors[j - 1]; errors[j - 1] = t }
      median = n ? errors[int(0.5 * (n - 1) + 0.5) + 1] : 0
      p90 = n ? errors[int(0.9 * (n - 1) + 0.5) + 1] : 0
      printf "\nread %d, refused %d of %d; |error| median %.4f lpi, 90th percentile %.4f lpi; " \
             "uncertainty covers the error in %d of %d (%.0f %%); worst %.2f s, worst peak %d MiB\n",
             n, refused, n + refused, median, p90, covered, n, n ? 100 * covered / n : 0, worst_s, worst_mib }
' "$results"

# Photos of something else, read with the first case's job file.
first=$(sed -n '1{s/ .*//;p}' "$work/truth.txt")
other=$(grep -m 1 -o '^p720_60_center_bright_[^ ]*' "$work/truth.txt")
printf '\n%-64s %8s %9s  %s\n' "refused photo" seconds "peak MiB" message
for photo in blank noise "$other"; do
    stats="$work/$photo.refused.time"
    message=$(taskset -c "$cores" /usr/bin/time -f '%e %M' -o "$stats" \
        "$exe" "$work/$photo.jpg" --job "$work/$first.txt" 2>&1 || true)
    read -r seconds kib < <(tail -n 1 "$stats")
    printf '%-64s %8s %9d  %s\n' "$photo.jpg with $first.txt" "$seconds" $((kib / 1024)) "$message"
done
