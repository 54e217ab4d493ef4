#!/usr/bin/env bash
# The Windows check (CI runs it; a few minutes): cross-builds the
# command-line programs and the test programs for 64-bit Windows, runs the
# pattern and interlacing programs under Wine on the example jobs and on a
# 100-Mpx pattern, comparing every TIFF byte for byte with the Linux build's
# (build/, as scripts/test.sh leaves it) for the same job, date and font
# file, and lenvra-preview on the interlaced print (its views as PNG, its
# animation, its ghosting report) likewise. Jobs and outputs sit in a
# folder named outside every ANSI code page, so the wide command line and
# UTF-8 paths are exercised. Then the test programs run under Wine.
#
# `--compress deflate` under Wine is the whole-job test that caught a Deflate
# kernel breaking the win64 calling convention: ISA-L 2.30's AVX2 and AVX-512
# kernels saved xmm6-xmm15 at half their size, and every Deflate TIFF crashed
# once the caller kept a value there across the call. Whether it does depends
# on the compiler's register choice, so the test program deflate_registers_test
# checks the registers themselves (8 of the 10 came back changed before the
# fix in scripts/windows-deps.sh). Keep both.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh windows
log() { echo "windows-check: $*"; }

t0=$SECONDS
build=$(bash scripts/windows-build.sh | tail -1)
t_build=$((SECONDS - t0))

# The Linux programs to compare with.
linux=$root/build
if [[ ! -x $linux/app/pattern_cli/lenvra-pattern || ! -x $linux/app/interlace_cli/lenvra-interlace ||
      ! -x $linux/app/preview_cli/lenvra-preview ]]; then
  cmake -S . -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$linux" --target lenvra-pattern lenvra-interlace lenvra-preview
fi

source "$root/windows/wine-session.sh"
wine_session
wine() { "$root/windows/wine.sh" "$@"; }
wine cmd /c exit 0

# The same font file on both sides: Liberation Sans as Windows' Arial, and a
# fontconfig that knows only that file, as Arial's alias.
source "$root/windows/same-font.sh"
same_label_font "$work" "$WINEPREFIX"

t2=$SECONDS
jobs="$work/Δοκιμή тест 試験"
mkdir -p "$jobs"
cp examples/pattern_job.txt examples/interlace_job.txt "$jobs/"
cp -r examples/sequence "$jobs/"
# 12544 x 8000 pixels at 700 ppi.
cat >"$jobs/pattern_100mpx.txt" <<EOF
ppi:700.0
fw:400.0
fh:275.0
marginh:5.0
lpic:25.0
scale:0.1
comment:a pattern of 100 megapixels
Mode:edge
Theme:bright
EOF
windows_path() { local p=${1//\//\\}; echo "Z:$p"; }

failures=0
compare() {  # name, Linux TIFF, Windows TIFF
  if cmp -s "$2" "$3"; then
    log "same bytes: $1 ($(stat -c %s "$2") bytes)"
  else
    log "DIFFERENT: $1"; failures=$((failures + 1))
  fi
}
date=02/01/2027
for job in pattern_job pattern_100mpx; do
  for compress in none deflate lzw; do
    out=$jobs/$job-$compress
    "$linux/app/pattern_cli/lenvra-pattern" "$jobs/$job.txt" -o "$out-linux.tif" \
        --date $date --compress $compress --quiet
    wine "$build/app/pattern_cli/lenvra-pattern.exe" "$(windows_path "$jobs/$job.txt")" \
        -o "$(windows_path "$out-windows.tif")" --date $date --compress $compress --quiet ||
      { log "FAILED under Wine: lenvra-pattern $job --compress $compress"; failures=$((failures + 1)); }
    compare "lenvra-pattern $job --compress $compress" "$out-linux.tif" "$out-windows.tif"
    rm -f "$out-linux.tif" "$out-windows.tif"
  done
done
"$linux/app/interlace_cli/lenvra-interlace" "$jobs/interlace_job.txt" -o "$jobs/interlace-linux.tif" --quiet
wine "$build/app/interlace_cli/lenvra-interlace.exe" "$(windows_path "$jobs/interlace_job.txt")" \
    -o "$(windows_path "$jobs/interlace-windows.tif")" --quiet ||
  { log "FAILED under Wine: lenvra-interlace"; failures=$((failures + 1)); }
compare "lenvra-interlace interlace_job" "$jobs/interlace-linux.tif" "$jobs/interlace-windows.tif"

# Each side's lenvra-preview on its own interlaced print: a view through
# the lenses with the ghosting report, and a near viewer's view from aside
# with the animation of every view.
preview=$jobs/preview
mkdir -p "$preview"
preview_linux() { "$linux/app/preview_cli/lenvra-preview" "$jobs/interlace-linux.tif" "$@"; }
preview_windows() {
  wine "$build/app/preview_cli/lenvra-preview.exe" "$(windows_path "$jobs/interlace-windows.tif")" "$@" ||
    { log "FAILED under Wine: lenvra-preview $*"; failures=$((failures + 1)); }
}
preview_linux -o "$preview/view-linux.png" --view 3 --report >"$preview/report-linux.txt"
preview_windows -o "$(windows_path "$preview/view-windows.png")" --view 3 --report >"$preview/report-windows.txt"
compare "lenvra-preview --view 3" "$preview/view-linux.png" "$preview/view-windows.png"
# Standard output is text on Windows: its lines end in CR LF.
sed 's/\r$//' "$preview/report-windows.txt" >"$preview/report-windows-lf.txt"
grep -q '^worst: view ' "$preview/report-linux.txt" ||
  { log "DIFFERENT: the Linux build's report names no worst view"; failures=$((failures + 1)); }
compare "lenvra-preview --report" "$preview/report-linux.txt" "$preview/report-windows-lf.txt"
preview_linux -o "$preview/near-linux.png" --angle 7.5 --distance 350 --width 600 \
    --animate "$preview/views-linux.webp"
preview_windows -o "$(windows_path "$preview/near-windows.png")" --angle 7.5 --distance 350 --width 600 \
    --animate "$(windows_path "$preview/views-windows.webp")"
compare "lenvra-preview --angle 7.5 --distance 350" "$preview/near-linux.png" "$preview/near-windows.png"
compare "lenvra-preview --animate" "$preview/views-linux.webp" "$preview/views-windows.webp"

# A message names the file as given: the folder's name comes back whole.
message=$(wine "$build/app/pattern_cli/lenvra-pattern.exe" "$(windows_path "$jobs/no_such_job.txt")" \
          -o "$(windows_path "$jobs/out.tif")" 2>&1 >/dev/null || true)
if [[ $message == *"Δοκιμή тест 試験"* ]]; then
  log "the folder's name reaches the program and its message whole"
else
  log "DIFFERENT: the folder's name in a message: $message"; failures=$((failures + 1))
fi
t_jobs=$((SECONDS - t2))

# The unit tests under Wine.
t1=$SECONDS
# A program that hangs after its last test under Wine runs again.
ctest --test-dir "$build" --output-on-failure -j4 --repeat after-timeout:3 || failures=$((failures + 1))
t_tests=$((SECONDS - t1))

log "build $t_build s, whole jobs $t_jobs s, tests under Wine $t_tests s"
if (( failures )); then log "$failures failed"; exit 1; fi
log "every Windows output is the Linux build's"
