#!/usr/bin/env bash
# Runs one cross-built test program under Wine (the Windows build's ctest
# runs every test program through this), and judges it by its GoogleTest
# report as well as by how it ended.
#
#   wine-test.sh PROGRAM.exe [ARGS...]
#
# Wine itself (the Linux process, not the Windows program) now and then dies
# of SIGSEGV while the process is being torn down, after the program's last
# test has passed and its results are written. A run that ends by a signal
# and whose report is complete with no failure and no error counts as
# passed, and says so; any other ending is the program's own exit status.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$1
shift
report=$(mktemp --suffix=.xml)
trap 'rm -f "$report"' EXIT
"$here/wine.sh" "$program" "--gtest_output=xml:Z:${report//\//\\}" "$@"
status=$?
if (( status > 128 )) &&
   grep -q '<testsuites [^>]*failures="0"[^>]*errors="0"' "$report" &&
   grep -q '</testsuites>' "$report"; then
  echo "wine-test: Wine ended by signal $((status - 128)) after every test of $(basename "$program") had passed" \
       "(its report is complete); counted as passed" >&2
  exit 0
fi
exit "$status"
