#!/usr/bin/env bash
# Both desktop programs for Windows, each driven through one whole job under Wine
# in Xvfb (with xdotool, as a user would: clicks and typed text), their TIFF
# compared byte for byte with the Linux command-line program's for the same
# job, date and font file.
#
# Builds Qt statically the first time (scripts/windows-deps.sh qt-static:
# about 12 minutes on two cores, kept for later runs). Without a window
# manager Wine places every window itself: the main window centred (300 x 500
# on a 1280 x 1024 screen) and its file dialogs at its top left corner, so the
# clicks are offsets from the main window's corner.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh windows
log() { echo "windows-desktop-check: $*"; }

t0=$SECONDS
build=$(bash scripts/windows-build.sh --qt static | tail -1)
log "built in $((SECONDS - t0)) s"
linux=$root/build
if [[ ! -x $linux/app/pattern_cli/lenvra-pattern || ! -x $linux/app/interlace_cli/lenvra-interlace ]]; then
  cmake -S . -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$linux" --target lenvra-pattern lenvra-interlace
fi

source "$root/windows/wine-session.sh"
wine_session 200
wine() { "$root/windows/wine.sh" "$@"; }
wine wineboot --init >/dev/null 2>&1 || true
"$wineserver" -w  # the new prefix is ready only when its set-up processes have ended

# The same font file on both sides (as in scripts/windows-check.sh).
source "$root/windows/same-font.sh"
same_label_font "$work" "$WINEPREFIX"

# Waits until a visible window's name matches and prints its id.
window() {
  local id
  for _ in $(seq 240); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1 || true)
    [[ -n $id ]] && { sleep 0.5; echo "$id"; return; }
    sleep 0.25
  done
  log "no window \"$1\" appeared" >&2; cat "$work"/*.out >&2 2>/dev/null || true; return 1
}
# Clicks at an offset from the main window's top left corner. Wine takes a
# press and a release only with a pause between them.
main_x=0 main_y=0
click() {
  xdotool mousemove $((main_x + $1)) $((main_y + $2)); sleep 0.2
  xdotool mousedown 1; sleep 0.15; xdotool mouseup 1; sleep 0.3
}
# Replaces the text of the field under the pointer (Wine's edit fields know
# no Ctrl+A).
type_into() { click "$1" "$2"; xdotool key --delay 30 End shift+Home Delete; xdotool type --delay 30 "$3"; }
# A file dialog's name field, then Enter.
# Then waits until the dialog is gone and the window below has had its turn.
answer_file_dialog() {
  window "$1" >/dev/null
  type_into 377 410 "$2"
  xdotool key --delay 100 Return
  for _ in $(seq 80); do xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || break; sleep 0.25; done
  sleep 1.5
}

# The preview screen between a finished image and its save dialog: Return
# presses its default button, Save. Then waits until it is gone.
answer_preview() {
  window '^Preview$' >/dev/null
  xdotool key --delay 100 Return
  for _ in $(seq 80); do xdotool search --onlyvisible --name '^Preview$' >/dev/null 2>&1 || break; sleep 0.25; done
  sleep 1
}

jobs=$work/jobs
mkdir -p "$jobs"
cp examples/pattern_job.txt "$jobs/"
winpath() { local p=${1//\//\\}; echo "Z:$p"; }

# --- Lenvra: the example job, typed into the form ----------------------------
t1=$SECONDS
wine "$build/app/pattern_desktop/lenvra.exe" >"$work/lenvra.out" 2>&1 &
program=$!
main=$(window '^Lenvra$')
eval "$(xdotool getwindowgeometry --shell "$main" | sed -n 's/^X=/main_x=/p; s/^Y=/main_y=/p')"
answer_file_dialog "Open settings file" "$(winpath "$jobs/pattern_job.txt")"
row=0
for value in 720.0 150.0 60.0 5.0 60.0 0.05; do
  type_into 237 $((134 + 30 * row)) "$value"; row=$((row + 1))
done
click 247 472   # Submit
answer_preview
answer_file_dialog "Save calibration pattern" "$(winpath "$work/desktop.tif")"
data="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Orvanta/Lenvra"
for _ in $(seq 240); do grep -qs " Job completed" "$data/Lenvra.log" && break; sleep 0.25; done
grep -qs " Job completed" "$data/Lenvra.log" || { log "Lenvra did not complete its job"; cat "$data/Lenvra.log" || true; exit 1; }
sleep 1
click 47 477    # Quit
for _ in $(seq 40); do kill -0 "$program" 2>/dev/null || break; sleep 0.25; done
kill -0 "$program" 2>/dev/null && { log "Lenvra did not end after Quit"; exit 1; }
grep -q '^out?' "$data/Lenvra_paths.txt" || { log "no paths file in %APPDATA%\\Orvanta\\Lenvra"; exit 1; }

# The header carries the day of the run: the command line makes that day's.
"$linux/app/pattern_cli/lenvra-pattern" "$jobs/pattern_job.txt" -o "$work/cli.tif" \
    --date "$(date +%d/%m/%Y)" --compress none --quiet
if ! cmp -s "$work/cli.tif" "$work/desktop.tif"; then
  log "DIFFERENT: Lenvra's TIFF and lenvra-pattern's"; exit 1
fi
log "same bytes: Lenvra's TIFF and lenvra-pattern's ($(stat -c %s "$work/desktop.tif") bytes, $((SECONDS - t1)) s)"

# --- Lenvra Interlace: the example job file, as loaded ----------------------
t2=$SECONDS
cp examples/interlace_job.txt "$jobs/"
cp -r examples/sequence "$jobs/"
wine "$build/app/interlace_desktop/lenvra-interlace-gui.exe" >"$work/interlace.out" 2>&1 &
program=$!
main=$(window '^Lenvra Interlace$')
eval "$(xdotool getwindowgeometry --shell "$main" | sed -n 's/^X=/main_x=/p; s/^Y=/main_y=/p')"
answer_file_dialog "Open interlacing job file" "$(winpath "$jobs/interlace_job.txt")"
click 417 752   # Submit, the job file's values unchanged (the window is 480 wide)
answer_file_dialog "Select Folder" "$(winpath "$jobs/sequence")"
answer_preview
answer_file_dialog "Save interlaced image" "$(winpath "$work/interlace-desktop.tif")"
for _ in $(seq 240); do grep -qs " Job completed" "$data/Lenvra_interlace.log" && break; sleep 0.25; done
grep -qs " Job completed" "$data/Lenvra_interlace.log" ||
  { log "Lenvra Interlace did not complete its job"; cat "$data/Lenvra_interlace.log" || true; exit 1; }
sleep 1
click 47 757    # Quit
for _ in $(seq 40); do kill -0 "$program" 2>/dev/null || break; sleep 0.25; done
kill -0 "$program" 2>/dev/null && { log "Lenvra Interlace did not end after Quit"; exit 1; }

"$linux/app/interlace_cli/lenvra-interlace" "$jobs/interlace_job.txt" -o "$work/interlace-cli.tif" --quiet
if ! cmp -s "$work/interlace-cli.tif" "$work/interlace-desktop.tif"; then
  log "DIFFERENT: Lenvra Interlace's TIFF and lenvra-interlace's"; exit 1
fi
log "same bytes: Lenvra Interlace's TIFF and lenvra-interlace's ($(stat -c %s "$work/interlace-desktop.tif") bytes, $((SECONDS - t2)) s)"
