#!/usr/bin/env bash
# Writes the example image sequence of the interlacing programs (12 numbered
# PNG frames of a turning, labelled shape) into examples/sequence, or into
# the folder given. Builds the small generator first if needed (after
# scripts/build.sh has configured build/).
#
#   bash scripts/make-example-sequence.sh [FOLDER [FRAMES [WIDTH HEIGHT [L|RGB|RGBA]]]]
set -euo pipefail
cd "$(dirname "$0")/.."
tool=build/tools/example_sequence/lenvra-example-sequence
[ -x "$tool" ] || cmake --build build --target lenvra-example-sequence
folder=${1:-examples/sequence}
shift || true
"$tool" "$folder" "$@"
