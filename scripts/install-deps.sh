#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Lenvra needs.
# Idempotent: packages already present are skipped, so a second run does nothing.
#
#   install-deps.sh              build, tests, benchmarks, the programs
#   install-deps.sh packaging    also what making and checking the .deb needs
#   install-deps.sh windows      also the Windows cross build and Wine
#   install-deps.sh fuzz         also clang with libFuzzer and the sanitizers (scripts/fuzz.sh)
set -euo pipefail

packages=(
  # build, tests, benchmarks
  g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev time
  # locale sources, for the tests that read numbers under a decimal-comma locale
  locales
  # images and text
  libtiff-dev libtiff-tools zlib1g-dev libisal-dev libpng-dev libjpeg-dev libfreetype-dev libfontconfig-dev fonts-liberation
  # animated previews (lenvra-preview --animate: animated WebP)
  libwebp-dev
  # phones' HEIC photos for lenvra-read-pitch (and the tests' encoder of them)
  libheif-dev
  # homography, logging
  libeigen3-dev libspdlog-dev
  # desktop program (Qt 6 Widgets), its interface font (a proportional sans),
  # and running it without a display
  qt6-base-dev libgl-dev fonts-dejavu-core xvfb xauth
  # command-line parsing and JSON output
  libcli11-dev nlohmann-json3-dev
  # rendering the manual pages, whose options a test checks against --help;
  # checking the desktop entries (without it those tests are not built)
  groff-base desktop-file-utils
)
for group in "$@"; do
  case $group in
    packaging)
      # the .deb (dpkg-shlibdeps), its checks, and the fresh Debian system
      # that scripts/package-check.sh installs it into
      packages+=(dpkg-dev fakeroot lintian git debootstrap) ;;
    windows)
      # cross compiler with std::thread (posix threads), Wine to run the tests
      # and the programs, the static zlib, nasm for libjpeg-turbo's and ISA-L's
      # assembly, dpkg-source to unpack Debian's source packages, icotool for
      # the programs' .ico, NSIS for the installer, Qt's host tools for the
      # cross-built Qt, Xvfb and xdotool to drive the desktop programs under Wine
      packages+=(g++-mingw-w64-x86-64-posix wine64 libz-mingw-w64-dev nasm dpkg-dev make nsis
                 icoutils qt6-base-dev-tools qt6-base-dev xvfb xauth xdotool) ;;
    fuzz)
      # clang with libFuzzer and the sanitizers, and its OpenMP
      packages+=(clang-14 libclang-rt-14-dev libomp-14-dev) ;;
    *) echo "install-deps: unknown group \"$group\" (packaging, windows, fuzz)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "install-deps: missing ${missing[*]}" >&2
    echo "install-deps: installing packages needs root: run as root or install sudo" >&2
    exit 1
  fi
  sudo_cmd=(sudo)
fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
