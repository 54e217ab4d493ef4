#!/usr/bin/env bash
# Cross-compiles the layers that need no image library and no window toolkit
# (numbers, files, paths, platform, job files) and their tests for 64-bit
# Windows with mingw-w64, and runs the tests under Wine.
#
# The Qt program, the image and font libraries and spdlog are not built here.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh windows

wine=$(command -v wine64 || true)
[[ -n $wine ]] || wine=/usr/lib/wine/wine64
[[ -x $wine ]] || { echo "windows-check: wine64 not found" >&2; exit 1; }

launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi

build=build-windows
cmake -S . -B "$build" -G Ninja --toolchain windows/mingw-w64.cmake \
      -DCMAKE_BUILD_TYPE=Release -DLENVRA_PORTABLE_LAYERS_ONLY=ON -DLENVRA_BUILD_BENCH=OFF \
      -DCMAKE_CROSSCOMPILING_EMULATOR="$wine" "${launcher[@]}"
cmake --build "$build"

# A Wine prefix of its own, without a display, Mono or Gecko. Wine gives
# Windows file names to Linux in the Linux locale's character set, so that
# must be UTF-8; under C.UTF-8 the Windows side gets the Western ANSI code
# page (1252), which cannot hold the tests' Greek, Cyrillic and Japanese names.
prefix=$(mktemp -d)
wineserver=$(dirname "$wine")/wineserver
trap 'WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null || true; rm -rf "$prefix"' EXIT
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LANG=C.UTF-8 LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
"$wine" wineboot --init >/dev/null 2>&1 || true
ctest --test-dir "$build" --output-on-failure
