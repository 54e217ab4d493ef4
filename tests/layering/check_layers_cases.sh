#!/usr/bin/env bash
# The layering check itself: on a small tree that keeps every rule it
# passes, and each include of the table below, added to that tree, makes it
# fail.
#   check_layers_cases.sh CHECK_SCRIPT
set -euo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A tree with one header per folder, each including what it may.
make_tree() {
    local t=$1 d
    rm -rf "$t"
    for d in contracts/image libs/lens app/job app/cli_common app/desktop_common app/pattern app/pattern_cli \
             app/pattern_desktop app/interlace app/interlace_cli app/read_pitch app/read_pitch_cli \
             app/pattern_readpitch_cli; do
        mkdir -p "$t/$d"
        printf '#pragma once\n' >"$t/$d/$(basename "$d")_part.h"
    done
    printf '#include "image/image_part.h"\n' >>"$t/libs/lens/lens_part.h"
    printf '#include "job/job_part.h"\n' >>"$t/app/cli_common/cli_common_part.h"
    printf '#include "cli_common/cli_common_part.h"\n#include "pattern/pattern_part.h"\n' \
        >>"$t/app/pattern_cli/pattern_cli_part.h"
    printf '#include "desktop_common/desktop_common_part.h"\n#include "pattern/pattern_part.h"\n' \
        >>"$t/app/pattern_desktop/pattern_desktop_part.h"
    printf '#include "job/job_part.h"\n#include "lens/lens_part.h"\n' >>"$t/app/interlace/interlace_part.h"
    printf '#include "read_pitch/read_pitch_part.h"\n' >>"$t/app/read_pitch_cli/read_pitch_cli_part.h"
    # A further program of the pattern job.
    printf '#include "pattern/pattern_part.h"\n#include "pattern_cli/pattern_cli_part.h"\n' \
        >>"$t/app/pattern_readpitch_cli/pattern_readpitch_cli_part.h"
}

run_all() {  # 0 when every layer passes
    local t=$1
    bash "$check" "$t" >/dev/null && bash "$check" "$t" libs >/dev/null && bash "$check" "$t" app >/dev/null
}

make_tree "$work/tree"
if ! run_all "$work/tree"; then
    echo "FAIL: the tree that keeps every rule is refused"
    bash "$check" "$work/tree"; bash "$check" "$work/tree" libs; bash "$check" "$work/tree" app
    exit 1
fi

# file that gets the include | the include
cases=(
    "contracts/image/image_part.h|lens/lens_part.h"                     # contracts -> libs
    "contracts/image/image_part.h|pattern/pattern_part.h"               # contracts -> app
    "libs/lens/lens_part.h|job/job_part.h"                              # libs -> app
    "app/job/job_part.h|pattern/pattern_part.h"                         # shared -> job
    "app/cli_common/cli_common_part.h|interlace/interlace_part.h"       # shared -> job
    "app/desktop_common/desktop_common_part.h|pattern_desktop/pattern_desktop_part.h"  # shared -> program
    "app/interlace/interlace_part.h|pattern/pattern_part.h"             # job -> other job
    "app/interlace_cli/interlace_cli_part.h|pattern_cli/pattern_cli_part.h"  # program -> other program
    "app/pattern/pattern_part.h|interlace_cli/interlace_cli_part.h"     # job -> other job's program
    "app/read_pitch_cli/read_pitch_cli_part.h|pattern/pattern_part.h"   # a job named with "_"
    "app/pattern_readpitch_cli/pattern_readpitch_cli_part.h|interlace/interlace_part.h"  # a further program -> other job
    "app/interlace/interlace_part.h|pattern_readpitch_cli/pattern_readpitch_cli_part.h"  # job -> other job's further program
)
failed=0
for c in "${cases[@]}"; do
    file=${c%%|*}
    header=${c#*|}
    make_tree "$work/tree"
    printf '#include "%s"\n' "$header" >>"$work/tree/$file"
    if run_all "$work/tree"; then
        echo "FAIL: $file including \"$header\" passed the check"
        failed=1
    else
        echo "ok: $file including \"$header\" is refused"
    fi
done
exit $failed
