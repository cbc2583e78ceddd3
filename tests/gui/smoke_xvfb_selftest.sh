#!/bin/bash
# The GUI smoke check against windows of known behaviour, in place of the
# configurator: one drawn only a while after it appears (as the configurator
# on a loaded machine), which must be pictured once drawn and not before,
# and one never drawn, which must fail plainly rather than pass as a picture.
#   smoke_xvfb_selftest.sh SMOKE_XVFB
set -u
smoke=$1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# window.py DELAY_MS: a blank window titled like the configurator's that
# draws coloured stripes after DELAY_MS (never when negative).
cat > "$work/window.py" <<'EOF'
#!/usr/bin/env python3
import sys
import tkinter

delay = int(sys.argv[1])
root = tkinter.Tk()
root.title("Drovak")
canvas = tkinter.Canvas(root, width=1024, height=600, background="white", highlightthickness=0)
canvas.pack()


def draw():
    colours = ["#%02x%02x%02x" % (i * 15, 255 - i * 15, (i * 40) % 256) for i in range(16)]
    for i, colour in enumerate(colours):
        canvas.create_rectangle(i * 64, 0, i * 64 + 64, 600, fill=colour, outline=colour)


if delay >= 0:
    root.after(delay, draw)
root.mainloop()
EOF
printf '#!/bin/sh\nexec /usr/bin/python3 %q 6000\n' "$work/window.py" > "$work/late"
printf '#!/bin/sh\nexec /usr/bin/python3 %q -1\n' "$work/window.py" > "$work/never"
chmod +x "$work/late" "$work/never"

out=$("$smoke" "$work/late" "$work/late-shots" 2>&1)
status=$?
[[ $status -eq 0 ]] || fail "a window drawn late was not pictured (status $status): $out"
# All sixteen stripes, not the blank window (white on the black screen).
colours=$(sed -n 's/^\([0-9]*\) distinct colours.*/\1/p' <<<"$out")
[[ ${colours:-0} -ge 16 ]] || fail "the picture of the late window is not the drawn one: $out"
[[ -s $work/late-shots/smoke_first_screen.png ]] || fail "no picture of the late window"

out=$(DV_SMOKE_PAINT_LIMIT=15 "$smoke" "$work/never" "$work/never-shots" 2>&1)
status=$?
[[ $status -ne 0 ]] || fail "a window never drawn passed: $out"
grep -q "stayed blank" <<<"$out" || fail "no plain word that the window stayed blank: $out"
grep -q "^FAILED: " <<<"$out" || fail "no FAILED line: $out"

[[ $failures -eq 0 ]] || exit 1
echo "smoke check against late and never drawn windows: ok"
