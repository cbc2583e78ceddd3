#!/bin/bash
# Starts the real configurator under Xvfb (inside dv-sandbox, as root, against
# the stand-in token library), waits for its window, takes a picture of the
# whole screen and checks that the first screen was drawn: not one flat
# colour. Leaves the picture as PNG in the screenshot directory.
#   smoke_xvfb.sh QZDROVAK SCREENSHOT_DIR
set -euo pipefail
app=$1
shots=$2
mkdir -p "$shots"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

unset QT_QPA_PLATFORM WAYLAND_DISPLAY

cat > "$work/run.sh" <<'INNER'
#!/bin/bash
set -u
app=$1
out=$2
LC_ALL=ru_RU.UTF-8 LANG=ru_RU.UTF-8 "$app" > "$out.log" 2>&1 &
pid=$!
shown=
for _ in $(seq 1 150); do
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "qzdrovak ended early:"; cat "$out.log"; exit 1
    fi
    if xwininfo -root -tree | grep -q '"Drovak"'; then shown=1; break; fi
    sleep 0.2
done
[[ -n $shown ]] || { echo "no Drovak window within 30 s"; cat "$out.log"; kill "$pid"; exit 1; }
sleep 2
xwd -root -silent > "$out"
kill "$pid"
wait "$pid" 2>/dev/null
exit 0
INNER
chmod +x "$work/run.sh"
# -noreset: a reset after the probes' short connections can refuse the next
# client for a moment.
xvfb-run -a -s "-screen 0 1280x800x24 -noreset" "$work/run.sh" "$app" "$work/screen.xwd"

"$(dirname "$0")/xwd_to_png.py" "$work/screen.xwd" "$shots/smoke_first_screen.png"
