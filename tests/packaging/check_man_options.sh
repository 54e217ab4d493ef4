#!/usr/bin/env bash
# A manual page describes every option its program's --help lists:
#   check_man_options.sh PROGRAM PAGE.1
# The options are taken from --help's option column (-o,--output ...); the
# page is rendered by groff, so roff's \- and font changes do not matter.
set -euo pipefail
program=$1
page=$2

help=$("$program" --help)
page_text=$(groff -man -Tutf8 -P-cbou "$page" 2>/dev/null | sed 's/\xe2\x80\x90/-/g')

fail=0
options=$(printf '%s\n' "$help" | sed -n 's/^  \(-[^ ]*\).*/\1/p' | tr ',' '\n')
[[ -n $options ]] || { echo "$program --help lists no options"; exit 1; }
for option in $options; do
    grep -qe "$option\b" <<<"$page_text" || { echo "$page does not describe $option"; fail=1; }
done
exit $fail
