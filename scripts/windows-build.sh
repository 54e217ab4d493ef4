#!/usr/bin/env bash
# Cross-builds Lenvra for 64-bit Windows with mingw-w64: the command-line
# programs and the non-window test programs, and with --qt also the desktop
# programs. Prints the build folder on its last line of standard output.
#
#   windows-build.sh                 lenvra-pattern.exe, lenvra-interlace.exe, lenvra-preview.exe, the tests
#   windows-build.sh --qt static     also lenvra.exe and lenvra-interlace-gui.exe, Qt linked in
#   windows-build.sh --qt shared     the same with Qt's DLLs (what the installer ships)
#
# The libraries come from scripts/windows-deps.sh (built once, then reused),
# libwebp from a prefix of its own (windows/mingw-w64-programs.cmake).
# Everything but the Qt DLLs is linked statically, so the programs need no
# compiler DLLs. Build folders: build-windows, build-windows-qt-static,
# build-windows-qt-shared ($LENVRA_WINDOWS_BUILD names another).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
qt=none
while (( $# )); do
  case $1 in
    --qt) qt=${2:-}; shift 2 ;;
    *) echo "windows-build: unknown argument \"$1\" (--qt static|shared)" >&2; exit 2 ;;
  esac
done
case $qt in none|static|shared) ;; *)
  echo "windows-build: --qt takes static or shared" >&2; exit 2 ;;
esac
log() { echo "windows-build: $*" >&2; }

t0=$SECONDS
if [[ $qt == none ]]; then
  prefix=$(bash scripts/windows-deps.sh | tail -1)
  build=${LENVRA_WINDOWS_BUILD:-build-windows}
  options=(-DLENVRA_BUILD_GUI=OFF -DLENVRA_BUILD_TESTS=ON)
else
  # Qt's prefix holds the libraries' prefix path in a file beside it.
  qt_prefix=$(bash scripts/windows-deps.sh "qt-$qt" | tail -1)
  prefix=$(cat "$qt_prefix/libs-prefix.txt")
  build=${LENVRA_WINDOWS_BUILD:-build-windows-qt-$qt}
  options=(-DLENVRA_BUILD_GUI=ON -DLENVRA_BUILD_TESTS=OFF -DLENVRA_PACKAGED=ON
           "-DLENVRA_WINDOWS_QT_PREFIX=$qt_prefix"
           # Qt's build tools (moc, uic, rcc) are the machine's own.
           -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake)
fi
emulator=$root/windows/wine.sh
if [[ $qt == shared ]]; then
  options+=(-DLENVRA_WINDOWS_SHARED=ON)
  # Programs run at build time (the icon drawing) find the compiler's DLLs.
  emulator="$emulator;--compiler-dlls"
fi
webp_prefix=$(bash scripts/windows-deps.sh webp | tail -1)
t_deps=$((SECONDS - t0))

launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
# Libraries in a new prefix: what the last configure found is out of date.
fresh=()
prefixes="$prefix $webp_prefix"
if [[ -e $build/CMakeCache.txt && $(cat "$build/lenvra-prefix.txt" 2>/dev/null) != "$prefixes" ]]; then
  fresh=(--fresh)
fi
t1=$SECONDS
cmake "${fresh[@]}" -S . -B "$build" -G Ninja --toolchain windows/mingw-w64-programs.cmake -DCMAKE_BUILD_TYPE=Release \
      -DLENVRA_WINDOWS_PREFIX="$prefix" -DLENVRA_WINDOWS_WEBP_PREFIX="$webp_prefix" -DLENVRA_BUILD_BENCH=OFF \
      -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator" "${options[@]}" "${launcher[@]}" >&2
echo "$prefixes" >"$build/lenvra-prefix.txt"
cmake --build "$build" >&2
log "libraries $t_deps s, programs $((SECONDS - t1)) s, in $build"
echo "$root/$build"
