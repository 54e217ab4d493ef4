#!/usr/bin/env bash
# Makes the README's pictures of a print seen through its lens sheet: the
# example interlace job (examples/interlace_job.txt) interlaced, then
# previewed by lenvra-preview at view 4 through a sheet of its own pitch and
# through one of 59.8 lpi, into docs/. Builds the two programs first if
# needed (after scripts/build.sh has configured build/).
#
#   bash scripts/make-preview-pictures.sh [FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
folder=${1:-docs}
interlace=build/app/interlace_cli/lenvra-interlace
preview=build/app/preview_cli/lenvra-preview
cmake --build build --target lenvra-interlace lenvra-preview >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$interlace" examples/interlace_job.txt -o "$work/print.tif" --quiet
"$preview" "$work/print.tif" -o "$folder/preview-view4.png" --view 4 --width 480
"$preview" "$work/print.tif" -o "$folder/preview-59.8lpi.png" --view 4 --width 480 --lpi 59.8
"$preview" "$work/print.tif" --report
