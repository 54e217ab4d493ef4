#!/usr/bin/env bash
# Makes the Windows installer (NSIS, 64-bit) and checks it under Wine, then
# prints the installer's path on its last line of standard output.
#
# The release links Qt as DLLs (Qt is LGPL: a user may replace them); the
# rest is linked statically. The check: a silent install into a new Wine
# prefix, the installed command-line programs run on the installed examples
# (the pattern's TIFF byte for byte the Linux build's, lenvra-preview's view
# and report of the interlaced print), both desktop programs started under
# Xvfb until their window shows, and a silent uninstall that leaves neither
# file, folder, shortcut nor registry key.
#
# The Qt build (scripts/windows-deps.sh qt-shared) takes about 12 minutes on
# two cores the first time; it is kept and reused after that.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh windows
log() { echo "windows-package: $*" >&2; }
t0=$SECONDS

build=$(bash scripts/windows-build.sh --qt shared | tail -1)
qt_prefix=$(bash scripts/windows-deps.sh qt-shared | tail -1)
prefix=$(cat "$qt_prefix/libs-prefix.txt")
webp_prefix=$(bash scripts/windows-deps.sh webp | tail -1)
version=$(sed -n 's/^project(Lenvra VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
t_build=$((SECONDS - t0))

# --- The files, as they are installed ---------------------------------------
stage=$build/installer/stage
rm -rf "$stage"
mkdir -p "$stage/platforms" "$stage/styles" "$stage/examples" "$stage/licenses"
cp "$build/app/pattern_desktop/lenvra.exe" "$build/app/interlace_desktop/lenvra-interlace-gui.exe" \
   "$build/app/pattern_cli/lenvra-pattern.exe" "$build/app/pattern_readpitch_cli/lenvra-read-pitch.exe" \
   "$build/app/interlace_cli/lenvra-interlace.exe" "$build/app/preview_cli/lenvra-preview.exe" "$stage/"
x86_64-w64-mingw32-strip "$stage"/*.exe
cp "$qt_prefix"/bin/Qt6{Core,Gui,Widgets}.dll "$stage/"
cp "$qt_prefix/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$qt_prefix/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"
gcc_dlls=/usr/lib/gcc/x86_64-w64-mingw32/12-posix
cp "$gcc_dlls/libstdc++-6.dll" "$gcc_dlls/libgcc_s_seh-1.dll" /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll "$stage/"
cp examples/pattern_job.txt examples/interlace_job.txt "$stage/examples/"
cp -r examples/sequence "$stage/examples/"
cp "$build/windows/lenvra.ico" "$stage/"
# Text files in Windows line ends, so Notepad shows their lines.
crlf() { sed 's/\r*$/\r/' "$1" >"$2"; }
crlf README.md "$stage/README.txt"
crlf packaging/debian/copyright "$stage/licenses/lenvra-copyright.txt"
for f in "$prefix"/licenses/* "$webp_prefix"/licenses/* "$qt_prefix"/licenses/*; do
  crlf "$f" "$stage/licenses/$(basename "${f%.*}").txt"
done
cat >"$stage/licenses/README.txt" <<EOF
Lenvra $version for 64-bit Windows, by Orvanta.

Lenvra makes pitch-test patterns for lenticular lens sheets and interlaces
image sequences for them. It bundles these libraries, each under its own
licence, whose texts are in this folder:

  Qt $(sed -n 's/^qt6-base_\([^+-]*\).*/\1/p' "$qt_prefix/sources.txt") (Core, Gui, Widgets) as DLLs, under the LGPL 3 (qt-LGPL-3.0.txt):
  you may replace Qt6Core.dll, Qt6Gui.dll, Qt6Widgets.dll and the plugins.
  libtiff, libpng, libjpeg-turbo, zlib, FreeType, ISA-L, libwebp, fmt and
  spdlog, linked into the programs; the GCC runtime DLLs (libstdc++, libgcc,
  winpthreads) under the GCC runtime library exception.

The sources are Debian's: $(sort -u "$prefix/sources.txt" "$webp_prefix/sources.txt" "$qt_prefix/sources.txt" | paste -sd' ')
EOF
sed -i 's/\r*$/\r/' "$stage/licenses/README.txt"

# The install and uninstall lists: the uninstaller removes exactly these.
files=$build/installer/files.nsh
unfiles=$build/installer/uninstall_files.nsh
: >"$files"; : >"$unfiles"
(cd "$stage" && find . -type d | sort) | while read -r d; do
  d=${d#./}; w=${d//\//\\}
  [[ $d == . ]] && w=""
  echo "SetOutPath \"\$INSTDIR${w:+\\$w}\"" >>"$files"
  (cd "$stage/$d" && find . -maxdepth 1 -type f | sort) | while read -r f; do
    f=${f#./}
    echo "File \"$stage/${d#.}/$f\"" | sed 's|//|/|g' >>"$files"
    echo "Delete \"\$INSTDIR${w:+\\$w}\\$f\"" >>"$unfiles"
  done
done
# Folders deepest first, each only if empty.
(cd "$stage" && find . -mindepth 1 -type d | sort -r) | while read -r d; do
  d=${d#./}; echo "RMDir \"\$INSTDIR\\${d//\//\\}\"" >>"$unfiles"
done

installer=$root/out/Lenvra-$version-setup.exe
mkdir -p out
makensis -V2 -NOCD -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$installer" \
         "-X!addincludedir $build/installer" windows/lenvra.nsi >&2
log "installer $(du -h "$installer" | cut -f1), made in $((SECONDS - t0)) s (build $t_build s)"

# --- The check under Wine ---------------------------------------------------
t1=$SECONDS
source "$root/windows/wine-session.sh"
wine_session 90
wine() { "$root/windows/wine.sh" "$@"; }
wine wineboot --init >/dev/null 2>&1 || true
"$wineserver" -w  # the new prefix is ready only when its set-up processes have ended
mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
cp /usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf "$WINEPREFIX/drive_c/windows/Fonts/arial.ttf"
before=$work/before.txt
(cd "$WINEPREFIX/drive_c" && find . | sort) >"$before"

wine "$installer" /S
installed="$WINEPREFIX/drive_c/Program Files/Lenvra"
[[ -x $installed/lenvra.exe ]] || { log "the silent install put no lenvra.exe in $installed"; exit 1; }
[[ -e "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Lenvra/Lenvra.lnk" ]] ||
  { log "no Start-menu entry for all users"; exit 1; }

# The installed command-line programs on the installed examples.
out=$work/out; mkdir -p "$out"
W='C:\Program Files\Lenvra'
wine "$installed/lenvra-pattern.exe" "$W\\examples\\pattern_job.txt" -o 'Z:'"${out//\//\\}"'\pattern.tif' \
     --date 02/01/2027 --compress deflate --quiet
# The Linux build's program with the same font file (as in windows-check.sh).
linux=$root/build
if [[ ! -x $linux/app/pattern_cli/lenvra-pattern ]]; then
  cmake -S . -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$linux" --target lenvra-pattern >&2
fi
source "$root/windows/same-font.sh"
(same_label_font "$work" && "$linux/app/pattern_cli/lenvra-pattern" examples/pattern_job.txt \
    -o "$out/pattern-linux.tif" --date 02/01/2027 --compress deflate --quiet)
cmp -s "$out/pattern.tif" "$out/pattern-linux.tif" ||
  { log "the installed lenvra-pattern's TIFF is not the Linux build's"; exit 1; }
wine "$installed/lenvra-interlace.exe" "$W\\examples\\interlace_job.txt" -o 'Z:'"${out//\//\\}"'\interlace.tif' --quiet
[[ -s $out/interlace.tif ]] || { log "the installed lenvra-interlace wrote nothing"; exit 1; }
wine "$installed/lenvra-preview.exe" 'Z:'"${out//\//\\}"'\interlace.tif' -o 'Z:'"${out//\//\\}"'\view.png' --view 3 \
     --report >"$out/report.txt"
[[ -s $out/view.png ]] && grep -q '^worst: view ' "$out/report.txt" ||
  { log "the installed lenvra-preview showed no view or report of the interlaced print"; exit 1; }
log "the installed command-line programs ran the installed examples"

# Each desktop program starts and shows its window.
for program in lenvra lenvra-interlace-gui; do
  wine "$installed/$program.exe" >/dev/null 2>&1 &
  pid=$!
  shown=
  for _ in $(seq 60); do
    if xdotool search --onlyvisible --name "Lenvra" >/dev/null 2>&1; then shown=yes; break; fi
    sleep 0.5
  done
  "$wineserver" -k 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [[ -n $shown ]] || { log "$program.exe showed no window"; exit 1; }
  log "$program.exe started and showed its window"
done

wine "$installed/uninstall.exe" /S
# The uninstaller copies itself to the temporary folder and runs from there.
for _ in $(seq 40); do [[ -e $installed ]] || break; sleep 0.25; done
"$wineserver" -w 2>/dev/null || true
after=$work/after.txt
(cd "$WINEPREFIX/drive_c" && find . | sort) >"$after"
left=$(comm -13 "$before" "$after" | grep -v -e '^./users/' -e '^./windows/' -e '^./ProgramData/Orvanta' || true)
if [[ -n $left ]]; then log "the uninstall left: $left"; exit 1; fi
if wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lenvra' >/dev/null 2>&1; then
  log "the uninstall left its registry key"; exit 1
fi
log "installed, ran and uninstalled cleanly under Wine in $((SECONDS - t1)) s"
echo "$installer"
