# Sourced by the Windows checks: the same label font file on both sides, so
# that the Windows and Linux builds can be compared byte for byte.
#   same_label_font WORK [WINEPREFIX]
# writes WORK/fontconfig/fonts.conf, a fontconfig that knows only Liberation
# Sans (as Arial's alias), exports FONTCONFIG_FILE, and with WINEPREFIX puts
# the same file there as Windows' arial.ttf.
same_label_font() {
  local work=$1 prefix=${2:-}
  local font=/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf
  mkdir -p "$work/fontconfig/fonts"
  cp "$font" "$work/fontconfig/fonts/"
  if [[ -n $prefix ]]; then
    mkdir -p "$prefix/drive_c/windows/Fonts"
    cp "$font" "$prefix/drive_c/windows/Fonts/arial.ttf"
  fi
  cat >"$work/fontconfig/fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>$work/fontconfig/fonts</dir>
  <cachedir>$work/fontconfig/cache</cachedir>
  <alias binding="same"><family>Arial</family><accept><family>Liberation Sans</family></accept></alias>
</fontconfig>
EOF
  export FONTCONFIG_FILE=$work/fontconfig/fonts.conf
}
