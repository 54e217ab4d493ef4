#!/usr/bin/env bash
# Builds the Debian package and checks it as a user meets it, on this
# machine: lintian finds no error; apt-get installs it; the installed
# command-line programs and their manual pages work from any folder, and make
# the same TIFFs as the development build for the installed example jobs; the
# desktop programs start from their menu entries' Exec lines under Xvfb;
# apt-get remove leaves none of its files behind.
#
# It installs and removes the package "lenvra", so it refuses to run when
# that package is already installed, except in CI (CI=true), where an
# earlier run's package is removed first.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive

installed() { dpkg-query -W -f='${Status}' lenvra 2>/dev/null | grep -q 'install ok installed'; }
if installed; then
    if [[ ${CI:-} != true ]]; then
        echo "package-check: the package lenvra is installed already; remove it first" >&2
        exit 1
    fi
    "${sudo_cmd[@]}" apt-get remove -y -q lenvra
fi

deb=$(bash scripts/package.sh | tail -n 1)
echo "package-check: $deb"

work=$(mktemp -d)
cleanup() {
    if installed; then "${sudo_cmd[@]}" apt-get remove -y -q lenvra >/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

fail=0
problem() { echo "package-check: FAILED: $*" >&2; fail=1; }

echo "== lintian"
lintian --fail-on error --display-info "$deb" | tee "$work/lintian.txt" || problem "lintian reports errors"

echo "== install"
"${sudo_cmd[@]}" apt-get install -y -q "$deb"
dpkg -L lenvra | while IFS= read -r p; do [[ -f $p || -L $p ]] && echo "$p"; done >"$work/files.txt"
echo "package-check: $(wc -l <"$work/files.txt") files installed"

echo "== command-line program, from another folder"
mkdir "$work/run" "$work/home"
(
    cd "$work/run"
    export HOME=$work/home
    [[ $(command -v lenvra-pattern) == /usr/bin/lenvra-pattern ]] || exit 1
    if lenvra-pattern --help 2>&1 | grep -q -- '--version'; then
        lenvra-pattern --version | grep -q '7\.3' || { echo "--version does not give 7.3"; exit 1; }
    fi
    lenvra-pattern /usr/share/doc/lenvra/examples/pattern_job.txt -o pattern.tif --date 05/03/2024
    [[ -s pattern.tif ]]
) || problem "the installed lenvra-pattern did not make the example job's pattern"
if [[ -x $root/build/app/pattern_cli/lenvra-pattern ]]; then
    # Same job and date: the packaged build gives the development build's bytes.
    "$root/build/app/pattern_cli/lenvra-pattern" examples/pattern_job.txt -o "$work/dev.tif" --date 05/03/2024 \
        --quiet
    cmp -s "$work/dev.tif" "$work/run/pattern.tif" ||
        problem "the packaged and development builds make different TIFFs for the example job"
fi

echo "== interlacing program, from another folder, on the installed example"
examples=/usr/share/doc/lenvra/examples
(
    cd "$work/run"
    export HOME=$work/home
    [[ $(command -v lenvra-interlace) == /usr/bin/lenvra-interlace ]] || exit 1
    lenvra-interlace --version | grep -q '7\.3' || { echo "--version does not give 7.3"; exit 1; }
    lenvra-interlace "$examples/interlace_job.txt" -o interlaced.tif
    [[ -s interlaced.tif ]]
) || problem "the installed lenvra-interlace did not interlace the installed example sequence"
if [[ -x $root/build/app/interlace_cli/lenvra-interlace ]]; then
    "$root/build/app/interlace_cli/lenvra-interlace" examples/interlace_job.txt -o "$work/dev-interlaced.tif" --quiet
    cmp -s "$work/dev-interlaced.tif" "$work/run/interlaced.tif" ||
        problem "the packaged and development builds interlace the example sequence differently"
fi

echo "== manual pages"
for page in lenvra lenvra-pattern lenvra-interlace lenvra-interlace-gui; do
    MANPAGER=cat MANWIDTH=80 man "$page" 2>/dev/null | grep -q "$page" || problem "man $page shows no page"
done

echo "== desktop programs from their menu entries, under Xvfb"
cat >"$work/start.sh" <<'EOF'
# Runs inside xvfb-run: starts the program, waits, looks for its window.
$1 &
pid=$!
sleep 5
alive=no; kill -0 "$pid" 2>/dev/null && alive=yes
windows=$(xdotool search --onlyvisible --name "$2" 2>/dev/null | wc -l)
kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
echo "alive=$alive windows=$windows"
EOF
# Menu entry | window names | log file | its launch line.
desktop_programs=(
    "lenvra.desktop|Lenvra|Open settings file|Lenvra.log|Lenvra version 7.3 launched"
    "lenvra-interlace.desktop|Lenvra Interlace|Open interlacing job file|Lenvra_interlace.log|Lenvra Interlace version 7.3 launched"
)
for entry in "${desktop_programs[@]}"; do
    IFS='|' read -r desktop title dialog log launched <<<"$entry"
    exec_line=$(sed -n 's/^Exec=//p' "/usr/share/applications/$desktop" || true)
    if [[ -z $exec_line ]]; then
        problem "$desktop has no Exec line"
        continue
    fi
    result=$(cd "$work/run" && HOME=$work/home xvfb-run -a bash "$work/start.sh" "$exec_line" "$title|$dialog")
    echo "package-check: $exec_line: $result"
    [[ $result == *alive=yes* ]] || problem "$exec_line did not keep running"
    [[ $result != *windows=0* ]] || problem "$exec_line showed no window"
    grep -q "$launched" "$work/home/.local/share/Orvanta/Lenvra/$log" ||
        problem "the packaged $exec_line wrote no launch line to $log"
done

echo "== remove"
"${sudo_cmd[@]}" apt-get remove -y -q lenvra
while IFS= read -r f; do
    [[ -e $f || -L $f ]] && problem "left behind: $f"
done <"$work/files.txt"
[[ ! -e /usr/share/doc/lenvra ]] || problem "left behind: /usr/share/doc/lenvra"
if dpkg-query -W -f='${Status}' lenvra 2>/dev/null | grep -q 'config-files'; then
    problem "dpkg still holds configuration files of lenvra"
fi

if [[ $fail -ne 0 ]]; then exit 1; fi
echo "package-check: all checks passed"
