#!/usr/bin/env bash
# Fails when a file includes a header it must not see.
#   check_layers.sh ROOT            contracts/ may include only contracts/ headers
#   check_layers.sh ROOT libs       libs/ may include nothing from app/
#   check_layers.sh ROOT app        inside app/, a shared folder (job/ and the
#                                   *_common/ folders) includes no job's folder,
#                                   and a job's folders (JOB/, JOB_cli/,
#                                   JOB_desktop/, and JOB_NAME_cli/ or
#                                   JOB_NAME_desktop/ for a further program of
#                                   job JOB) include no other job's
set -euo pipefail
root=$1
layer=${2:-contracts}

# Header names the layers above provide, as they are written in #include lines.
above_names() {
    local dir
    for dir in "$@"; do
        (cd "$root/$dir" && find . -name '*.h' | sed 's#^\./##')
        # Each library folder is also an include root of its own (e.g. "numbers/...").
        (cd "$root/$dir" && find . -name '*.h' | sed 's#^\./##' | sed 's#^[^/]*/##')
    done | sort -u
}

# The job a program folder NAME_cli or NAME_desktop belongs to: NAME when
# app/NAME/ exists (or no shorter name is a job), else the longest of its
# leading "_"-separated parts that is a job folder: pattern_readpitch_cli/
# is a further program of job pattern.
program_job() {
    local name=$1 base=$1
    while [[ ! -d $root/app/$base && $base == *_* ]]; do base=${base%_*}; done
    if [[ -d $root/app/$base ]]; then echo "$base"; else echo "$name"; fi
}

# The app folder's role: "shared", or the job it belongs to.
app_role() {
    case $1 in
        job | *_common) echo shared ;;
        *_cli) program_job "${1%_cli}" ;;
        *_desktop) program_job "${1%_desktop}" ;;
        *) echo "$1" ;;
    esac
}

check_app() {
    local bad=0 line file folder header target role target_role
    while IFS= read -r line; do
        file=${line%%:*}
        header=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"${line#*:}")
        folder=${file#app/}
        folder=${folder%%/*}
        target=${header%%/*}
        # Only headers of app/ folders ("pattern/warp.h") are ruled here.
        [[ $header == */* && -d $root/app/$target ]] || continue
        role=$(app_role "$folder")
        target_role=$(app_role "$target")
        [[ $target_role == shared || $target_role == "$role" ]] && continue
        if [[ $role == shared ]]; then
            echo "$file includes \"$header\": the shared app/$folder/ includes the job folder app/$target/"
        else
            echo "$file includes \"$header\": job \"$role\" includes app/$target/ of job \"$target_role\""
        fi
        bad=1
    done < <(cd "$root" && grep -rn --include='*.h' --include='*.cpp' '#include "' app || true)
    return $bad
}

if [[ $layer == app ]]; then
    check_app
    exit $?
fi

if [[ $layer == contracts ]]; then
    names=$(above_names libs app)
else
    names=$(above_names app)
fi
own=$(cd "$root/$layer" && find . -name '*.h' | sed 's#^\./##' | sort -u)

bad=0
while IFS= read -r line; do
    file=${line%%:*}
    header=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"${line#*:}")
    # A header of the layer itself (same relative name) is fine.
    if grep -qxF "$header" <<<"$own"; then continue; fi
    if grep -qxF "$header" <<<"$names"; then
        echo "$file includes \"$header\" from a layer above $layer/"
        bad=1
    fi
done < <(cd "$root" && grep -rn --include='*.h' --include='*.cpp' '#include "' "$layer" || true)
exit $bad
