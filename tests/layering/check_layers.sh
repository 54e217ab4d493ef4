#!/usr/bin/env bash
# Fails when a layer includes a header that lives in a layer above it.
#   check_layers.sh ROOT            contracts/ may include only contracts/ headers
#   check_layers.sh ROOT libs       libs/ may include nothing from app/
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
