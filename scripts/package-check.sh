#!/usr/bin/env bash
# Checks Lenvra as a user meets it on a fresh machine: in minimal Debian
# systems made with debootstrap from this machine's own Debian sources (the
# mirror and suites of /etc/apt/sources.list and /etc/apt/sources.list.d/;
# nothing but Debian's package archives is reached).
#
#   package-check.sh          the Debian package: built (scripts/package.sh)
#                             and checked with lintian here, then installed
#                             into a fresh system, where apt-get brings its
#                             dependencies and nothing else (no Recommends).
#                             There the installed command-line programs make
#                             the installed examples (the same TIFFs as the
#                             development build in build/, where there is one)
#                             with labels from fonts-liberation, and
#                             lenvra-read-pitch refuses the pattern seen
#                             without a sheet in its one line; the manual
#                             pages show; both desktop programs start from
#                             their menu entries under Xvfb, show their job
#                             forms and use proportional fonts only; and
#                             apt-get remove leaves none of the package's
#                             files. install-deps.sh run there by a normal
#                             user, without sudo, says what to do.
#   package-check.sh readme   README's two set-up commands in a fresh system,
#                             on a clone of this checkout's last commit, then
#                             again after apt-get install fonts-liberation2 (a
#                             whole build and two runs of the test suite:
#                             far longer).
#
# Package mode: PACKAGE=FILE checks that .deb instead of building one, and
# SCREENSHOTS=DIR keeps a screenshot of each desktop program's form there.
# It takes a few minutes; CI runs both modes.
#
# It needs root (debootstrap, chroot, mounts). The systems are made in a
# temporary folder that is removed at the end; the folders mounted into
# them are mounted in a mount namespace of this script's own, so no mount
# outlives it. One debootstrap serves every system of a run: each is a copy
# of the base system.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
mode=${1:-package}
case $mode in
    package|readme) ;;
    *) echo "usage: bash scripts/package-check.sh [package|readme]" >&2; exit 2 ;;
esac

if [[ $(id -u) -ne 0 ]]; then
    echo "package-check: making and entering Debian systems needs root: run as root or with sudo" >&2
    exit 1
fi
# A mount namespace of its own: the systems' mounts end with the script.
if [[ ${LENVRA_CHECK_OWN_MOUNTS:-} != 1 ]]; then
    exec unshare --mount --propagation private env LENVRA_CHECK_OWN_MOUNTS=1 bash "$root/scripts/package-check.sh" "$@"
fi
export DEBIAN_FRONTEND=noninteractive

bash scripts/install-deps.sh packaging
if [[ $mode == package ]]; then
    deb=${PACKAGE:-$(bash scripts/package.sh | tail -n 1)}
    echo "package-check: $deb"
fi

fail=0
problem() { echo "package-check: FAILED: $*" >&2; fail=1; }
started=$SECONDS
elapsed() { echo "package-check: $1 ($((SECONDS - started)) s)"; }

work=$(mktemp -d "${TMPDIR:-/var/tmp}/lenvra-check.XXXXXX")
systems=()
# The processes still running inside a system (its programs, an X server).
stop_inside() {
    local p
    for p in /proc/[0-9]*; do
        [[ $(readlink "$p/root" 2>/dev/null) == "$1" ]] && kill -9 "${p#/proc/}" 2>/dev/null
    done
    return 0
}
cleanup() {
    local sys
    for sys in "${systems[@]}"; do
        stop_inside "$sys"
        umount -R "$sys/proc" "$sys/dev" 2>/dev/null || umount -R -l "$sys/proc" "$sys/dev" 2>/dev/null || true
    done
    # Never into a folder still mounted from outside.
    rm -rf --one-file-system "$work"
}
trap cleanup EXIT

# --- this machine's Debian sources -------------------------------------------

. /etc/os-release
codename=${VERSION_CODENAME:?package-check: /etc/os-release names no release}

# "URI SUITE COMPONENT..." for each entry of the machine's sources that is one
# of Debian's own archives for this release (its suites, its components).
debian_entries() {
    local f
    {
        for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
            [[ -f $f ]] || continue
            sed -e 's/#.*//' -e 's/\[[^]]*\]//' "$f" | awk '$1 == "deb" { $1 = ""; print }'
        done
        for f in /etc/apt/sources.list.d/*.sources; do
            [[ -f $f ]] || continue
            # deb822 stanzas: one line per URI and suite.
            awk 'function flush() {
                     if (types ~ /(^| )deb( |$)/ && enabled != "no")
                         for (u = 1; u <= nu; u++) for (s = 1; s <= ns; s++) print uris[u], suites[s], comps
                     types = ""; enabled = ""; comps = ""; nu = 0; ns = 0
                 }
                 /^[ \t]*#/ { next }
                 /^[ \t]*$/ { flush(); next }
                 { key = tolower($1); sub(/:$/, "", key); $1 = ""; sub(/^ +/, "") }
                 key == "types" { types = $0 }
                 key == "enabled" { enabled = tolower($0) }
                 key == "uris" { nu = split($0, uris, " ") }
                 key == "suites" { ns = split($0, suites, " ") }
                 key == "components" { comps = $0 }
                 END { flush() }' "$f"
        done
    } | awk -v c="$codename" '
        $2 == c || $2 == c "-updates" || $2 == c "-security" || $2 == c "-backports" {
            line = $1 " " $2; n = 0
            for (i = 3; i <= NF; i++)
                if ($i ~ /^(main|contrib|non-free|non-free-firmware)$/) { line = line " " $i; n++ }
            if (n > 0) print line
        }' | sort -u
}

entries=$(debian_entries)
mirror=$(awk -v c="$codename" '$2 == c { print $1; exit }' <<<"$entries")
if [[ -z $mirror ]]; then
    echo "package-check: no Debian archive for $codename in this machine's apt sources" >&2
    exit 1
fi

# --- the systems --------------------------------------------------------------

# The base system: debootstrap's minimal variant, with the machine's Debian
# sources and their package lists.
base=$work/base
debootstrap --variant=minbase "$codename" "$base" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { tail -n 20 "$work/debootstrap.log" >&2; echo "package-check: debootstrap failed" >&2; exit 1; }
sed 's/^/deb /' <<<"$entries" >"$base/etc/apt/sources.list"
cp /etc/resolv.conf "$base/etc/resolv.conf"
chroot "$base" apt-get update -q >/dev/null
elapsed "base system made ($codename from $mirror)"

# sys: a new copy of the base system, with /proc and /dev mounted, ready to
# enter.
new_system() {
    sys=$work/$1
    cp -a "$base" "$sys"
    mount -t proc proc "$sys/proc"
    mount --rbind /dev "$sys/dev"
    systems+=("$sys")
}

# Runs a command in a system as root, with a clean environment.
in_system() {
    local sys=$1
    shift
    chroot "$sys" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
        LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}

# A normal user in a system, with the runtime folder a desktop session gives.
add_user() {
    in_system "$1" useradd -m -s /bin/bash lenvra-user
    in_system "$1" bash -c 'install -d -m 700 -o lenvra-user -g lenvra-user /run/user/$(id -u lenvra-user)'
}

# Runs a command in a system as its normal user, in the user's home folder.
as_user() {
    local sys=$1
    shift
    chroot "$sys" /usr/sbin/runuser -u lenvra-user -- /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin \
        HOME=/home/lenvra-user LANG=C.UTF-8 bash -c 'export XDG_RUNTIME_DIR=/run/user/$(id -u); cd "$HOME" && "$@"' \
        bash "$@"
}

# The font files of a system, one a line.
font_files() { (cd "$1" && { find usr/share/fonts -type f 2>/dev/null || true; } | sort); }

# --- README's set-up commands ---------------------------------------------------

if [[ $mode == readme ]]; then
    new_system readme
    git clone -q --no-hardlinks "$root" "$sys/root/lenvra"
    readme_commands='bash scripts/install-deps.sh && bash scripts/build.sh &&
        build/app/pattern_cli/lenvra-pattern examples/pattern_job.txt -o pattern.tif &&
        bash scripts/install-deps.sh && bash scripts/test.sh'
    for round in "fresh system" "with fonts-liberation2"; do
        if [[ $round == "with fonts-liberation2" ]]; then
            in_system "$sys" apt-get install -y -q fonts-liberation2 >/dev/null
        fi
        if in_system "$sys" bash -c "cd /root/lenvra && { $readme_commands; }" >"$work/readme.log" 2>&1; then
            elapsed "README's commands pass ($round): $(grep -E 'tests passed' "$work/readme.log")"
        else
            tail -n 40 "$work/readme.log" >&2
            problem "README's commands fail ($round)"
        fi
        in_system "$sys" /root/lenvra/build/app/pattern_cli/lenvra-pattern /root/lenvra/examples/pattern_job.txt \
            --geometry | grep '"label_font"' || true
    done
    if [[ $fail -ne 0 ]]; then exit 1; fi
    echo "package-check: README's commands passed, with and without fonts-liberation2"
    exit 0
fi

# --- the package ------------------------------------------------------------------

echo "== lintian"
lintian --fail-on error --display-info "$deb" || problem "lintian reports errors"

new_system package
add_user "$sys"

echo "== install-deps.sh by a user without sudo"
cp scripts/install-deps.sh "$sys/tmp/install-deps.sh"
if as_user "$sys" bash /tmp/install-deps.sh >"$work/deps.out" 2>&1; then
    problem "install-deps.sh succeeded for a user without sudo"
elif ! grep -q "run as root or install sudo" "$work/deps.out"; then
    problem "install-deps.sh without sudo does not say what to do: $(tail -n 1 "$work/deps.out")"
else
    echo "package-check: $(tail -n 1 "$work/deps.out")"
fi

echo "== install"
fonts_before=$(font_files "$sys")
cp "$deb" "$sys/tmp/lenvra.deb"
in_system "$sys" apt-get install -y -q --no-install-recommends /tmp/lenvra.deb >"$work/install.log" 2>&1 ||
    { tail -n 20 "$work/install.log" >&2; problem "apt-get cannot install the package"; exit 1; }
in_system "$sys" dpkg -L lenvra | while IFS= read -r p; do
    [[ -f $sys$p || -L $sys$p ]] && echo "$p"
done >"$work/files.txt"
fonts=$(font_files "$sys")
echo "package-check: $(wc -l <"$work/files.txt") files installed; fonts brought in:" \
    $(comm -13 <(echo "$fonts_before") <(echo "$fonts") | xargs -r -n1 basename)
elapsed "package installed"

# What the checks need besides the package; they must bring no font.
tools=(xvfb xauth xdotool fontconfig man-db)
[[ -n ${SCREENSHOTS:-} ]] && tools+=(imagemagick)
in_system "$sys" apt-get install -y -q --no-install-recommends "${tools[@]}" >"$work/tools.log" 2>&1 ||
    { tail -n 20 "$work/tools.log" >&2; problem "cannot install ${tools[*]}"; exit 1; }
[[ $(font_files "$sys") == "$fonts" ]] || problem "the check's tools brought fonts of their own"

echo "== command-line programs, on the installed examples"
examples=/usr/share/doc/lenvra/examples
as_user "$sys" bash -c "
    set -e
    [[ \$(command -v lenvra-pattern) == /usr/bin/lenvra-pattern ]]
    lenvra-pattern --version | grep -q '7\.3'
    lenvra-pattern $examples/pattern_job.txt -o pattern.tif --date 05/03/2024 --quiet
    lenvra-pattern $examples/pattern_job.txt --geometry --date 05/03/2024 >pattern.json
    lenvra-interlace --version | grep -q '7\.3'
    lenvra-interlace $examples/interlace_job.txt -o interlaced.tif --quiet
    lenvra-preview interlaced.tif -o view.png --view 3 --animate views.webp
    [[ -s pattern.tif && -s interlaced.tif && -s view.png && -s views.webp ]]
    lenvra-read-pitch --version | grep -q '7\.3'
    # The pattern itself, seen without a sheet: found, and refused in one line.
    if lenvra-read-pitch pattern.tif --job $examples/pattern_job.txt 2>read-pitch.txt; then exit 1; fi
    grep -qx 'Error: the moiré is too faint to read: .*' read-pitch.txt" ||
    problem "the installed programs did not make the examples"
home=$sys/home/lenvra-user
label_font=$(sed -n 's/^ *"label_font": "\(.*\)",*$/\1/p' "$home/pattern.json" 2>/dev/null || true)
owner=$( (in_system "$sys" dpkg -S "$label_font" 2>/dev/null || true) | cut -d: -f1)
echo "package-check: label font $label_font (${owner:-no package})"
[[ $owner == fonts-liberation ]] || problem "the labels are not drawn from fonts-liberation's Liberation Sans"
dev=$root/build
if [[ -x $dev/app/pattern_cli/lenvra-pattern && -f $dev/tests/fonts.conf ]]; then
    # The development build, with the tests' fonts (fonts-liberation's
    # Liberation Sans, as in the fresh system): the same bytes.
    FONTCONFIG_FILE=$dev/tests/fonts.conf "$dev/app/pattern_cli/lenvra-pattern" examples/pattern_job.txt \
        -o "$work/dev-pattern.tif" --date 05/03/2024 --quiet
    echo "package-check: comparing with the development build in $dev"
    cmp -s "$work/dev-pattern.tif" "$home/pattern.tif" ||
        problem "the packaged and development builds make different TIFFs for the example pattern job"
    "$dev/app/interlace_cli/lenvra-interlace" examples/interlace_job.txt -o "$work/dev-interlaced.tif" --quiet
    cmp -s "$work/dev-interlaced.tif" "$home/interlaced.tif" ||
        problem "the packaged and development builds interlace the example sequence differently"
fi

echo "== manual pages"
for page in lenvra lenvra-pattern lenvra-interlace lenvra-interlace-gui lenvra-preview lenvra-read-pitch; do
    as_user "$sys" env MANPAGER=cat MANWIDTH=80 man "$page" 2>/dev/null | grep -q "$page" ||
        problem "man $page shows no page"
done

echo "== desktop programs from their menu entries, under Xvfb"
# Runs inside xvfb-run: starts the program, answers its open-file dialog
# with Escape so that the job form shows, then reports whether it runs, its
# windows, and the font files it has open (FreeType maps them).
cat >"$sys/tmp/start.sh" <<'EOF'
$1 &
pid=$!
dialog=
for _ in $(seq 50); do
    dialog=$(xdotool search --onlyvisible --name "^$2\$" 2>/dev/null | head -n 1)
    [[ -n $dialog ]] && break
    sleep 0.2
done
if [[ -n $dialog ]]; then
    xdotool windowfocus --sync "$dialog" key Escape 2>/dev/null
    sleep 2
fi
alive=no; kill -0 "$pid" 2>/dev/null && alive=yes
echo "alive=$alive dialog=${dialog:-none} window=$(xdotool search --onlyvisible --name "^$3\$" 2>/dev/null | wc -l)"
grep -oE '/[^ ]+\.(ttf|otf|ttc|pfb)$' "/proc/$pid/maps" | sort -u | sed 's/^/font=/'
[[ -n $4 ]] && import -window root "$4"
kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
exit 0
EOF
# Menu entry | dialog title | window title | log file | its launch line.
desktop_programs=(
    "lenvra.desktop|Open settings file|Lenvra|Lenvra.log|Lenvra version 7.3 launched"
    "lenvra-interlace.desktop|Open interlacing job file|Lenvra Interlace|Lenvra_interlace.log|Lenvra Interlace version 7.3 launched"
)
for entry in "${desktop_programs[@]}"; do
    IFS='|' read -r desktop dialog title log launched <<<"$entry"
    exec_line=$(sed -n 's/^Exec=//p' "$sys/usr/share/applications/$desktop" || true)
    if [[ -z $exec_line ]]; then
        problem "$desktop has no Exec line"
        continue
    fi
    shot=
    [[ -n ${SCREENSHOTS:-} ]] && shot=/tmp/${desktop%.desktop}.png
    result=$(as_user "$sys" xvfb-run -a -s "-screen 0 1280x1024x24" bash /tmp/start.sh "$exec_line" "$dialog" "$title" "$shot")
    echo "package-check: $exec_line: $(head -n 1 <<<"$result")"
    [[ $result == *alive=yes* ]] || problem "$exec_line did not keep running"
    [[ $result != *dialog=none* ]] || problem "$exec_line showed no \"$dialog\" dialog"
    [[ $result != *window=0* ]] || problem "$exec_line showed no \"$title\" window"
    grep -q "$launched" "$home/.local/share/Orvanta/Lenvra/$log" ||
        problem "the packaged $exec_line wrote no launch line to $log"
    used=$(sed -n 's/^font=//p' <<<"$result")
    [[ -n $used ]] || problem "$exec_line has no font file open"
    while IFS= read -r font; do
        [[ -n $font ]] || continue
        description=$(in_system "$sys" fc-query -f '%{family[0]}|%{spacing}\n' "$font" | head -n 1)
        echo "package-check:   font $font: ${description%%|*}"
        # fontconfig's spacing: none for proportional faces, 100 for monospace.
        [[ -z ${description#*|} ]] || problem "$exec_line shows a monospace font: $font"
    done <<<"$used"
    if [[ -n $shot && -f $sys$shot ]]; then
        mkdir -p "$SCREENSHOTS"
        cp "$sys$shot" "$SCREENSHOTS/"
    fi
done
elapsed "programs checked"

echo "== remove"
in_system "$sys" apt-get remove -y -q lenvra >/dev/null
while IFS= read -r f; do
    [[ -e $sys$f || -L $sys$f ]] && problem "left behind: $f"
done <"$work/files.txt"
[[ ! -e $sys/usr/share/doc/lenvra ]] || problem "left behind: /usr/share/doc/lenvra"
if in_system "$sys" dpkg-query -W -f='${Status}' lenvra 2>/dev/null | grep -q 'config-files'; then
    problem "dpkg still holds configuration files of lenvra"
fi

if [[ $fail -ne 0 ]]; then exit 1; fi
elapsed "all checks passed"
