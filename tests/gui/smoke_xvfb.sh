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
xvfb-run -a -s "-screen 0 1280x800x24" "$work/run.sh" "$app" "$work/screen.xwd"

python3 - "$work/screen.xwd" "$shots/smoke_first_screen.png" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
header = struct.unpack(">25I", data[:100])
header_size, width, height = header[0], header[4], header[5]
bits_per_pixel, bytes_per_line, ncolors = header[11], header[12], header[19]
if bits_per_pixel not in (24, 32):
    sys.exit(f"unexpected xwd pixel size {bits_per_pixel}")
step = bits_per_pixel // 8
start = header_size + ncolors * 12
# TrueColor, least significant byte first: blue, green, red(, pad).
rows = [data[start + y * bytes_per_line: start + y * bytes_per_line + width * step] for y in range(height)]
colours = set()
for row in rows[::8]:
    for x in range(0, width * step, 8 * step):
        colours.add(row[x:x + 3])
raw = b"".join(b"\0" + bytes(c for i in range(0, width * step, step) for c in (row[i + 2], row[i + 1], row[i])) for row in rows)
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff)
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) \
    + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b"")
open(sys.argv[2], "wb").write(png)
print(f"{len(colours)} distinct colours sampled; picture in {sys.argv[2]}")
if len(colours) < 8:
    sys.exit("the screen is blank")
PY
