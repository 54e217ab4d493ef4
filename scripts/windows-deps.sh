#!/usr/bin/env bash
# Builds the static libraries of the Windows cross build (and, when asked, Qt)
# from Debian's own source packages into a prefix outside the clone, and
# prints the prefix's path on its last line of standard output.
#
#   windows-deps.sh              libpng, libjpeg-turbo, libtiff, FreeType, ISA-L, fmt, spdlog
#   windows-deps.sh webp         libwebp alone, in a prefix of its own
#   windows-deps.sh qt-static    also Qt 6 (Core, Gui, Widgets) linked statically
#   windows-deps.sh qt-shared    also Qt 6 as DLLs (the installer's: Qt is LGPL)
#
# A prefix is named by a hash of its recipe (its build steps here, the
# toolchain file, the compiler's version), so a kept one is reused and a
# changed recipe builds a new one. Qt's name also holds the libraries'
# prefix path (it links their libpng), so a library that only the programs
# link (libwebp, for lenvra-preview's animations) has a prefix of its own,
# which the programs' toolchain file (windows/mingw-w64-programs.cmake) adds:
# it rebuilds neither the libraries nor Qt. Everything lives under
# $LENVRA_WINDOWS_CACHE (default ~/.cache/lenvra-windows);
# $LENVRA_WINDOWS_PREFIX names the libraries' prefix instead. No folder is
# required: a missing one is built.
#
# The sources come from Debian with a private apt state folder, so the
# machine's apt configuration is never changed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
what=${1:-libs}
case $what in libs|webp|qt-static|qt-shared) ;; *)
  echo "windows-deps: unknown part \"$what\" (libs, webp, qt-static, qt-shared)" >&2; exit 2 ;;
esac

jobs=${LENVRA_WINDOWS_JOBS:-$(nproc)}
cache=${LENVRA_WINDOWS_CACHE:-$HOME/.cache/lenvra-windows}
toolchain=$root/windows/mingw-w64.cmake
triple=x86_64-w64-mingw32
log() { echo "windows-deps: $*" >&2; }

# --- Debian source packages, through a private apt state folder ------------
sources=$cache/sources
fetch_sources() {
  local apt=$cache/apt
  mkdir -p "$apt/parts" "$apt/lists/partial" "$apt/cache/archives/partial" "$sources"
  # The machine's own Debian sources, with source packages added.
  sed 's/^Types: deb$/Types: deb deb-src/' /etc/apt/sources.list.d/debian.sources >"$apt/parts/src.sources"
  local o=(-o Dir::Etc::sourcelist=/dev/null -o Dir::Etc::sourceparts="$apt/parts"
           -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" -o APT::Sandbox::User=root)
  if [[ ! -e $apt/updated ]]; then
    apt-get "${o[@]}" -q update >&2
    touch "$apt/updated"
  fi
  local missing=() p
  for p in "$@"; do
    compgen -G "$sources/${p}_*.dsc" >/dev/null || missing+=("$p")
  done
  if (( ${#missing[@]} )); then
    log "fetching ${missing[*]}"
    (cd "$sources" && apt-get "${o[@]}" -q source --download-only "${missing[@]}" >&2)
  fi
}

# Unpacks a fetched source package (with Debian's patches) into $work and
# prints its folder.
unpack() {
  local dsc
  dsc=$(ls "$sources/${1}"_*.dsc | sort -V | tail -1)
  local dir=$work/$1
  rm -rf "$dir"
  dpkg-source --no-check -x "$dsc" "$dir" >&2
  echo "$dir"
}

cmake_lib() {  # source folder, then options
  local src=$1; shift
  cmake -S "$src" -B "$src/_build" -G Ninja --toolchain "$toolchain" \
        -DLENVRA_WINDOWS_PREFIX="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF "$@" >&2
  cmake --build "$src/_build" -j "$jobs" >&2
  cmake --install "$src/_build" >&2
}

build_libs() {
  fetch_sources tiff libpng1.6 libjpeg-turbo freetype libisal fmtlib spdlog
  rm -rf "$prefix"
  mkdir -p "$prefix"
  work=$(mktemp -d "$cache/work.XXXXXX")
  local zlib=(-DZLIB_LIBRARY=/usr/$triple/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/$triple/include)
  local src t0=$SECONDS

  src=$(unpack libpng1.6)
  cmake_lib "$src" "${zlib[@]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF

  src=$(unpack libjpeg-turbo)
  cmake_lib "$src" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DREQUIRE_SIMD=ON \
            -DCMAKE_ASM_NASM_COMPILER=nasm

  src=$(unpack tiff)
  cmake_lib "$src" "${zlib[@]}" -DJPEG_LIBRARY="$prefix/lib/libjpeg.a" -DJPEG_INCLUDE_DIR="$prefix/include" \
            -Dwebp=OFF -Dzstd=OFF -Dlzma=OFF -Djbig=OFF -Dlerc=OFF -Dlibdeflate=OFF -Djpeg12=OFF -Dcxx=OFF \
            -Djpeg=ON -Dzlib=ON -Dpixarlog=ON -Dold-jpeg=ON \
            -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF

  src=$(unpack freetype)
  cmake_lib "$src" "${zlib[@]}" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_HARFBUZZ=ON \
            -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON

  src=$(unpack libisal)
  # ISA-L 2.30's Deflate kernels for AVX2 and AVX-512 save the callee-saved
  # registers xmm6-xmm15 on win64 at an 8-byte stride though each needs 16
  # bytes, so every save overwrites half of the one before and the caller
  # gets corrupted registers back: every Deflate TIFF crashed on Windows.
  # Each register gets its own 16 bytes here.
  sed -i 's/\(xmm_save_mem_offset + [0-9]\)\*8\]/\1*16]/' \
      "$src/igzip/encode_df_04.asm" "$src/igzip/encode_df_06.asm"
  if grep -q 'xmm_save_mem_offset + [0-9]\*8\]' "$src/igzip/encode_df_04.asm" "$src/igzip/encode_df_06.asm"; then
    log "the ISA-L xmm save patch did not apply"; exit 1
  fi
  make -C "$src" -f Makefile.unx -j "$jobs" arch=mingw host_cpu=x86_64 AS=nasm \
       CC=$triple-gcc-posix AR=$triple-ar lib >&2
  mkdir -p "$prefix/include/isa-l" "$prefix/lib/pkgconfig"
  cp "$src/bin/isa-l.a" "$prefix/lib/libisal.a"
  cp "$src"/include/*.h "$prefix/include/isa-l/"
  cp "$src/isa-l.h" "$prefix/include/" 2>/dev/null || true
  local isal_version
  isal_version=$(ls "$sources"/libisal_*.dsc | sort -V | tail -1 | sed 's/.*libisal_\([0-9.]*\).*/\1/')
  cat >"$prefix/lib/pkgconfig/libisal.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: libisal
Description: Intel(R) Intelligent Storage Acceleration Library
Version: ${isal_version%.}
Libs: -L\${libdir} -lisal
Cflags: -I\${includedir}
EOF

  src=$(unpack fmtlib)
  cmake_lib "$src" -DFMT_DOC=OFF -DFMT_TEST=OFF
  src=$(unpack spdlog)
  # Wide file names, so the log opens under any user folder's name.
  cmake_lib "$src" -DSPDLOG_FMT_EXTERNAL=ON -DSPDLOG_BUILD_SHARED=OFF -DSPDLOG_WCHAR_FILENAMES=ON \
            -DSPDLOG_BUILD_EXAMPLE=OFF -DSPDLOG_BUILD_TESTS=OFF -Dfmt_DIR="$prefix/lib/cmake/fmt"

  # Header-only libraries are the machine's own (architecture-independent,
  # from install-deps); their CMake files find their headers relative to
  # themselves, so copies in the prefix serve.
  local h
  for h in CLI nlohmann eigen3; do cp -r "/usr/include/$h" "$prefix/include/"; done
  mkdir -p "$prefix/share/cmake" "$prefix/share/eigen3"
  cp -r /usr/share/cmake/CLI11 /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
  cp -r /usr/share/eigen3/cmake "$prefix/share/eigen3/"

  # What each library's licence says must travel with it, for the installer.
  mkdir -p "$prefix/licenses"
  cp "$work/libpng1.6/LICENSE" "$prefix/licenses/libpng.txt"
  cp "$work/libjpeg-turbo/LICENSE.md" "$prefix/licenses/libjpeg-turbo.md"
  cp "$work/tiff/LICENSE.md" "$prefix/licenses/libtiff.md" 2>/dev/null || cp "$work/tiff/COPYRIGHT" "$prefix/licenses/libtiff.txt"
  cp "$work/freetype/docs/FTL.TXT" "$prefix/licenses/freetype.txt"
  cp "$work/libisal/LICENSE" "$prefix/licenses/isa-l.txt"
  cp "$work/fmtlib/LICENSE.rst" "$prefix/licenses/fmt.rst"
  cp "$work/spdlog/LICENSE" "$prefix/licenses/spdlog.txt"
  cp /usr/share/doc/libz-mingw-w64-dev/copyright "$prefix/licenses/zlib.txt"
  cp /usr/share/doc/gcc-mingw-w64-base/copyright "$prefix/licenses/mingw-w64-gcc.txt" 2>/dev/null || true
  ls "$sources"/*.dsc | xargs -n1 basename >"$prefix/sources.txt"
  rm -rf "$work"
  touch "$prefix/.complete"
  # Prefixes of older recipes are not used again.
  [[ -n ${LENVRA_WINDOWS_PREFIX:-} ]] ||
    find "$cache" -maxdepth 1 -name 'libs-*' ! -path "$prefix" -exec rm -rf {} +
  log "libraries built in $((SECONDS - t0)) s into $prefix"
}

# A prefix's name is a hash of the recipe that builds it (the functions
# above, the toolchain file, the compiler), so a change to the Qt recipe
# leaves the libraries' prefix in place.
recipe() { { declare -f fetch_sources unpack cmake_lib "$@"; cat "$toolchain"; $triple-gcc-posix --version | head -1; } |
           sha256sum | cut -c1-12; }

# --- libwebp (lenvra-preview's animations), in a prefix of its own ---------
build_webp() {
  fetch_sources libwebp
  local prefix=$webp_prefix  # where cmake_lib installs
  rm -rf "$prefix"
  mkdir -p "$prefix"
  work=$(mktemp -d "$cache/work.XXXXXX")
  local src t0=$SECONDS
  src=$(unpack libwebp)
  # The libraries (libwebp, libwebpmux, libwebpdemux) without their tools.
  cmake_lib "$src" -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF \
            -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF \
            -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF -DWEBP_BUILD_LIBWEBPMUX=ON
  mkdir -p "$prefix/licenses"
  cp "$src/COPYING" "$prefix/licenses/libwebp.txt"
  cp "$src/PATENTS" "$prefix/licenses/libwebp-patents.txt"
  ls "$sources"/libwebp_*.dsc | xargs -n1 basename >"$prefix/sources.txt"
  rm -rf "$work"
  touch "$prefix/.complete"
  find "$cache" -maxdepth 1 -name 'webp-*' ! -path "$prefix" -exec rm -rf {} +
  log "libwebp built in $((SECONDS - t0)) s into $prefix"
}
if [[ $what == webp ]]; then
  webp_prefix=$cache/webp-$(recipe build_webp)
  if [[ -e $webp_prefix/.complete ]]; then
    log "libwebp: reusing $webp_prefix"
  else
    build_webp
  fi
  echo "$webp_prefix"
  exit 0
fi

prefix=${LENVRA_WINDOWS_PREFIX:-$cache/libs-$(recipe build_libs)}
if [[ -e $prefix/.complete ]]; then
  log "libraries: reusing $prefix"
else
  build_libs
fi
[[ $what == libs ]] && { echo "$prefix"; exit 0; }

# --- Qt 6 (Core, Gui, Widgets and the Windows platform plugin) -------------
kind=${what#qt-}
build_qt() {
  fetch_sources qt6-base
  rm -rf "$qt_prefix"
  work=$(mktemp -d "$cache/work.XXXXXX")
  local src t0=$SECONDS shared=OFF
  [[ $kind == shared ]] && shared=ON
  src=$(unpack qt6-base)
  # Only what the desktop programs use. Debian's source lacks the Wintab
  # headers (3rdparty/wintab), so no tablet events; with Direct2D off the
  # DirectWrite 3 font engine refers to a file that is not compiled.
  cmake -S "$src" -B "$src/_build" -G Ninja --toolchain "$toolchain" \
        -DLENVRA_WINDOWS_PREFIX="$prefix" -DLENVRA_WINDOWS_SHARED=$shared \
        -DCMAKE_INSTALL_PREFIX="$qt_prefix" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=$shared \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
        -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF -DINPUT_opengl=no \
        -DFEATURE_testlib=OFF -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
        -DFEATURE_vulkan=OFF -DFEATURE_direct2d=OFF -DFEATURE_freetype=OFF -DFEATURE_jpeg=OFF \
        -DFEATURE_tabletevent=OFF -DFEATURE_directwrite3=OFF \
        -DFEATURE_system_png=ON -DFEATURE_system_zlib=ON >&2
  cmake --build "$src/_build" -j "${LENVRA_WINDOWS_QT_JOBS:-$jobs}" >&2
  cmake --install "$src/_build" >&2
  mkdir -p "$qt_prefix/licenses"
  cp "$src/LICENSES/LGPL-3.0-only.txt" "$qt_prefix/licenses/qt-LGPL-3.0.txt" 2>/dev/null ||
    cp "$src"/LICENSE.LGPL3 "$qt_prefix/licenses/qt-LGPL-3.0.txt"
  cp "$src/LICENSES/GPL-3.0-only.txt" "$qt_prefix/licenses/qt-GPL-3.0.txt" 2>/dev/null ||
    cp "$src"/LICENSE.GPL3 "$qt_prefix/licenses/qt-GPL-3.0.txt" 2>/dev/null || true
  ls "$sources"/qt6-base_*.dsc | xargs -n1 basename >"$qt_prefix/sources.txt"
  echo "$prefix" >"$qt_prefix/libs-prefix.txt"
  rm -rf "$work"
  touch "$qt_prefix/.complete"
  find "$cache" -maxdepth 1 -name "qt-$kind-*" ! -path "$qt_prefix" -exec rm -rf {} +
  log "Qt ($kind) built in $((SECONDS - t0)) s into $qt_prefix"
}
qt_prefix=$cache/qt-$kind-$( { recipe build_qt; echo "$prefix"; } | sha256sum | cut -c1-12)
if [[ -e $qt_prefix/.complete ]]; then
  log "Qt ($kind): reusing $qt_prefix"
else
  build_qt
fi
echo "$qt_prefix"
