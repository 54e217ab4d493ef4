#!/usr/bin/env bash
# Installs a build into a temporary prefix and checks what lands where:
#   check_install.sh BUILD_DIR HAS_DESKTOP_PROGRAM(0|1)
# Every file must sit in a folder a Linux tool installs to (no libraries,
# headers or build tools); the programs, desktop entry, icon sizes, manual
# pages, README and example jobs must all be there; and the installed
# command-line programs must read the installed examples from another folder.
set -euo pipefail
build=$1
desktop=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

fail=0
problem() { echo "$*"; fail=1; }

while IFS= read -r f; do
    case $f in
        bin/*|share/applications/*.desktop|share/icons/hicolor/*/apps/lenvra.png) ;;
        share/man/man1/*.1.gz|share/doc/lenvra/*) ;;
        *) problem "unexpected file installed: $f" ;;
    esac
done < <(cd "$prefix" && find . -type f | sed 's#^\./##' | sort)

need() { [[ -f $prefix/$1 ]] || problem "missing: $1"; }
need bin/lenvra-pattern
need share/man/man1/lenvra-pattern.1.gz
need bin/lenvra-read-pitch
need share/man/man1/lenvra-read-pitch.1.gz
need share/doc/lenvra/README.md
need share/doc/lenvra/copyright
need share/doc/lenvra/examples/pattern_job.txt
need bin/lenvra-interlace
need share/man/man1/lenvra-interlace.1.gz
need share/doc/lenvra/examples/interlace_job.txt
for frame in 01 02 03 04 05 06 07 08 09 10 11 12; do need share/doc/lenvra/examples/sequence/$frame.png; done
need bin/lenvra-preview
need share/man/man1/lenvra-preview.1.gz
for program in lenvra-pattern lenvra-read-pitch lenvra-interlace lenvra-preview; do
    [[ -x $prefix/bin/$program ]] || problem "bin/$program is not executable"
done

# A manual page is gzip data holding roff with its title line.
for page in "$prefix"/share/man/man1/*.1.gz; do
    name=$(basename "$page" .1.gz)
    zcat "$page" | grep -q "^\.TH ${name^^} 1 " || problem "$page: no .TH line for $name"
done

if [[ $desktop == 1 ]]; then
    need bin/lenvra
    need share/applications/lenvra.desktop
    need share/man/man1/lenvra.1.gz
    need bin/lenvra-interlace-gui
    need share/applications/lenvra-interlace.desktop
    need share/man/man1/lenvra-interlace-gui.1.gz
    grep -qx 'Exec=lenvra-interlace-gui' "$prefix/share/applications/lenvra-interlace.desktop" ||
        problem "lenvra-interlace.desktop does not start lenvra-interlace-gui"
    grep -qx 'Exec=lenvra' "$prefix/share/applications/lenvra.desktop" ||
        problem "lenvra.desktop does not start lenvra"
    # Each icon is a PNG of its folder's size (width and height from IHDR).
    for size in 16 24 32 48 64 128 256; do
        icon=share/icons/hicolor/${size}x${size}/apps/lenvra.png
        need "$icon"
        [[ -f $prefix/$icon ]] || continue
        header=$(od -An -tx1 -N24 "$prefix/$icon" | tr -d ' \n')
        [[ ${header:0:16} == 89504e470d0a1a0a ]] || problem "$icon is not a PNG"
        w=$((16#${header:32:8})) h=$((16#${header:40:8}))
        [[ $w == "$size" && $h == "$size" ]] || problem "$icon is ${w}x${h}"
    done
fi

# The installed program reads the installed example from anywhere.
work=$(mktemp -d)
if ! (cd "$work" && "$prefix/bin/lenvra-pattern" "$prefix/share/doc/lenvra/examples/pattern_job.txt" \
        --geometry --date 05/03/2024 >geometry.json); then
    problem "installed lenvra-pattern failed on the installed example job"
fi
grep -Eq '"printden": *720\.0' "$work/geometry.json" || problem "no geometry from the installed example job"
# The installed interlacing job finds its installed sequence: all 12 views.
if ! (cd "$work" && "$prefix/bin/lenvra-interlace" "$prefix/share/doc/lenvra/examples/interlace_job.txt" \
        --geometry >interlace.json); then
    problem "installed lenvra-interlace failed on the installed example job"
fi
grep -Eq '"nim": *12,' "$work/interlace.json" || problem "no geometry of 12 views from the installed interlacing example"
rm -rf "$work"
exit $fail
