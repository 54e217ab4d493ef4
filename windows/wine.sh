#!/usr/bin/env bash
# Runs a Windows program under Wine, quietly, in the Wine prefix named by
# $WINEPREFIX (default: one kept beside the cross-built libraries), which is
# made on first use. The cross build's emulator: it draws the icon files at
# build time and runs the tests.
#
#   wine.sh [--compiler-dlls] PROGRAM.exe ARGS...
#
# --compiler-dlls lets a program linked against the compiler's runtime DLLs
# (libstdc++, libgcc, winpthreads) find them where mingw-w64 keeps them.
set -euo pipefail
wine=$(command -v wine64 || true)
[[ -n $wine ]] || wine=/usr/lib/wine/wine64
[[ -x $wine ]] || { echo "wine.sh: wine64 not found (bash scripts/install-deps.sh windows)" >&2; exit 1; }
export WINEPREFIX=${WINEPREFIX:-${LENVRA_WINDOWS_CACHE:-$HOME/.cache/lenvra-windows}/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
# Wine gives Windows file names to Linux in the Linux locale's character
# set, so that must be UTF-8; under C.UTF-8 the Windows side gets the
# Western ANSI code page (1252), which cannot hold Greek, Cyrillic or
# Japanese names.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
if [[ ${1:-} == --compiler-dlls ]]; then
  shift
  export WINEPATH='Z:\usr\lib\gcc\x86_64-w64-mingw32\12-posix;Z:\usr\x86_64-w64-mingw32\lib'
fi
if [[ ! -e $WINEPREFIX/system.reg ]]; then
  mkdir -p "$WINEPREFIX"
  DISPLAY= "$wine" wineboot --init >/dev/null 2>&1 || true
fi
exec "$wine" "$@"
