#!/usr/bin/env bash
# Builds the Debian package of Lenvra into build-package/ and prints the
# absolute path of the .deb as its last line.
#
# The build is the packaged application (-DLENVRA_PACKAGED=ON: the desktop
# program logs to Lenvra.log in its data folder), in Release with Debian's
# hardening flags; the tests and benchmarks are left out (scripts/test.sh
# runs them on the development build).
#
# The package is reproducible: the same sources give the same .deb, byte for
# byte. Its files' times are those of the last commit (SOURCE_DATE_EPOCH,
# unless it is set already), and Debian's flags map the source folder's path
# out of the programs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bash scripts/install-deps.sh packaging >&2

if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
    if ! SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null); then
        echo "package: not a git checkout: set SOURCE_DATE_EPOCH to the sources' time" >&2
        exit 1
    fi
fi
export SOURCE_DATE_EPOCH

# Debian's compiler and linker flags (stack protector, fortified calls,
# read-only relocations, immediate binding). CMake reads CXXFLAGS and LDFLAGS
# but not CPPFLAGS, so those go with the compiler flags.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
export CXXFLAGS="$CXXFLAGS $CPPFLAGS"

launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi

build=$root/build-package
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLENVRA_PACKAGED=ON \
      -DLENVRA_BUILD_TESTS=OFF -DLENVRA_BUILD_BENCH=OFF "${launcher[@]}" >&2
cmake --build "$build" >&2
rm -f "$build"/lenvra_*.deb
(cd "$build" && cpack -G DEB >&2)

debs=("$build"/lenvra_*.deb)
if [[ ${#debs[@]} -ne 1 || ! -f ${debs[0]} ]]; then
    echo "package: expected one lenvra_*.deb in $build" >&2
    exit 1
fi
realpath "${debs[0]}"
