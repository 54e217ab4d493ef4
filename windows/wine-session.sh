# Sourced by the Windows checks: a Wine prefix of their own in a temporary
# folder, and for the desktop programs an Xvfb screen, both gone at exit.
#   wine_session             sets work (the folder), WINEPREFIX, wineserver;
#                            no display (DISPLAY and WAYLAND_DISPLAY unset)
#   wine_session DISPLAYS    also starts Xvfb (1280 x 1024) on a display
#                            picked at random from the hundred from DISPLAYS,
#                            and waits until it answers
wine_session() {
  work=$(mktemp -d)
  export WINEPREFIX=$work/wine
  wineserver=$(dirname "$(command -v wine64 || echo /usr/lib/wine/wine64)")/wineserver
  xvfb_pid=
  trap wine_session_end EXIT
  if [[ -z ${1:-} ]]; then
    unset DISPLAY WAYLAND_DISPLAY
    return
  fi
  export DISPLAY=:$(($1 + RANDOM % 100))
  Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 40); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.25; done
}
wine_session_end() {
  "$wineserver" -k 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
