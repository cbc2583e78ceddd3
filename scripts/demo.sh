#!/bin/bash
# Runs the configurator against the emulated token inside the sandbox, with a
# fresh demo token store of two tokens, on this session's display; without a
# display, under Xvfb with a picture of its first screen.
# Usage: demo.sh BUILD_DIR [configurator options...]
set -euo pipefail
build=$(realpath "$1")
shift
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
store="$build/demo-token-store"
ctl="$build/token_emulator/qzemu-ctl"
app="$build/main/qzdrovak"

# The sandbox needs root (mount namespaces); the display goes along.
if [[ $(id -u) -ne 0 ]]; then
    exec sudo --preserve-env=DISPLAY,XAUTHORITY,WAYLAND_DISPLAY,XDG_RUNTIME_DIR "$0" "$build" "$@"
fi

if [[ ! -x $app ]]; then
    echo "The configurator is not built yet; running the foundation checks instead."
    exec "$root/tests/sandbox/dv-sandbox" --distro astra --keep "$root" --keep "$build" -- \
        "$build/tests/unit/core/test_core_foundation"
fi

# Two demo tokens: an RSA one and a GOST one, both with the same PINs.
rm -rf "$store"
"$ctl" --store "$store" init
for token in "Orvane Lumen|Demo token" "Orvane GOST 2.0|Demo GOST token"; do
    slot=$("$ctl" --store "$store" add-reader)
    "$ctl" --store "$store" add-token --slot-id "$slot" --model "${token%%|*}" --label "${token##*|}" \
        --user-pin 12345678 --so-pin 87654321
done
echo "Demo tokens (user PIN 12345678, administrator PIN 87654321):"
"$ctl" --store "$store" list

sandbox=("$root/tests/sandbox/dv-sandbox" --distro astra --token-store "$store" --keep "$root" --keep "$build")
# A local account to make a logon profile for; it exists only in the sandbox.
demo_user=demo
demo_password=Demo-Pass-2024
with_user=(/bin/bash -c 'useradd -m "$1" && chpasswd <<<"$1:$2" && shift 2 && exec "$@"' demo-user
           "$demo_user" "$demo_password")
echo "Local account in the sandbox: $demo_user (password $demo_password)."

if [[ -n ${DISPLAY:-} || -n ${WAYLAND_DISPLAY:-} ]]; then
    # The sandbox hides /tmp and /home: keep the X server's sockets and hand
    # over a copy of the session's X cookie.
    [[ -d /tmp/.X11-unix ]] && sandbox+=(--keep /tmp/.X11-unix)
    cookie=${XAUTHORITY:-${HOME:-/root}/.Xauthority}
    if [[ -r $cookie ]]; then
        install -m 600 "$cookie" "$build/demo-xauthority"
        export XAUTHORITY="$build/demo-xauthority"
    fi
    echo "Starting the configurator in the sandbox on display ${DISPLAY:-$WAYLAND_DISPLAY}."
    exec "${sandbox[@]}" -- "${with_user[@]}" "$app" "$@"
fi

shots="$build/demo-screenshots"
echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): the configurator runs under Xvfb,"
echo "where nobody can see it. A picture of its first screen goes to $shots/."
exec "${sandbox[@]}" -- "${with_user[@]}" "$root/tests/gui/smoke_xvfb.sh" "$app" "$shots"
