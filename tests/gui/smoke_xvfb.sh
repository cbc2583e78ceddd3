#!/bin/bash
# Starts the real configurator under Xvfb (inside dv-sandbox, as root, against
# the stand-in token library), waits for its window, takes a picture of the
# whole screen once the first screen is drawn (not one flat colour), and
# fails plainly when it never is. Leaves the picture as PNG in the
# screenshot directory.
#   smoke_xvfb.sh QZDROVAK SCREENSHOT_DIR
# DV_SMOKE_PAINT_LIMIT shortens the wait for the drawing (seconds), for the
# test of a window that is never drawn.
set -euo pipefail
app=$1
shots=$2
mkdir -p "$shots"
# A picture from an earlier run must not pass for this one.
rm -f "$shots/smoke_first_screen.png"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

unset QT_QPA_PLATFORM WAYLAND_DISPLAY

cat > "$work/run.sh" <<'INNER'
#!/bin/bash
set -u
app=$1
out=$2
wait_painted=$3
# Generous limits that only a real fault reaches, even on a loaded machine.
window_limit=180
paint_limit=${DV_SMOKE_PAINT_LIMIT:-180}
LC_ALL=ru_RU.UTF-8 LANG=ru_RU.UTF-8 "$app" > "$out.log" 2>&1 &
pid=$!
ended_early() {
    kill -0 "$pid" 2>/dev/null && return 1
    echo "qzdrovak ended early:"; cat "$out.log"; exit 1
}
shown=
while (( SECONDS < window_limit )); do
    ended_early
    if xwininfo -root -tree | grep -q '"Drovak"'; then shown=1; break; fi
    sleep 0.2
done
[[ -n $shown ]] || { echo "no Drovak window within $window_limit s"; cat "$out.log"; kill "$pid"; exit 1; }
# A window is mapped before it is drawn: take pictures until one shows the
# first screen rather than a blank surface.
painted=
"$wait_painted" --timeout "$paint_limit" "$out" && painted=1
ended_early
kill "$pid"
wait "$pid" 2>/dev/null
[[ -n $painted ]] || { xwd -root -silent > "$out"; echo "the Drovak window stayed blank for $paint_limit s"; cat "$out.log"; exit 2; }
exit 0
INNER
chmod +x "$work/run.sh"
here=$(cd "$(dirname "$0")" && pwd)
to_png=$here/xwd_to_png.py
status=0
"$here/dv-xvfb-run" "$work/run.sh" "$app" "$work/screen.xwd" "$here/wait_painted.py" || status=$?
# The last picture is kept even when blank, to show what there was.
if [[ -s $work/screen.xwd ]]; then
    "$to_png" "$work/screen.xwd" "$shots/smoke_first_screen.png" || { [[ $status -ne 0 ]] || status=2; }
fi
if [[ $status -ne 0 ]]; then
    echo "FAILED: the configurator's first screen was not drawn under Xvfb (details above)." >&2
    exit 1
fi
echo "The configurator's first screen was drawn: $shots/smoke_first_screen.png"
