#!/bin/bash
# Runs the configurator against the emulated token inside the sandbox, with a
# fresh demo token store of two tokens, on this session's display; without a
# display, under Xvfb with a picture of its first screen, or, when options
# are given, with those options and no display (its console modes, such as
# --help, need none; its wizard says it needs one). With --try-logon,
# once the configurator has ended, the same sandbox tries a logon of the demo
# account through the PAM stack the wizard set up, the PIN typed at the
# terminal.
# Usage: demo.sh BUILD_DIR [--try-logon] [configurator options...]
set -euo pipefail
build=$(realpath "$1")
shift
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
store="$build/demo-token-store"
ctl="$build/token_emulator/qzemu-ctl"
app="$build/main/qzdrovak"
demo_user=demo
demo_password=Demo-Pass-2024
# The logon the demo tries: the console's service, which includes the
# common-auth the wizard's local set-up edits.
logon_service=login

say() { echo "demo: $*"; }
die() { echo "demo: $*" >&2; exit 1; }

# Inside the sandbox: what a workstation with the product installed has, the
# demo account, the configurator, then the tried logon.
#   demo.sh BUILD_DIR --in-sandbox TRY_LOGON COMMAND...
if [[ ${1:-} == --in-sandbox ]]; then
    try_logon=$2
    shift 2
    [[ ${DV_IN_SANDBOX:-} == 1 ]] || die "--in-sandbox outside the sandbox"
    unset QZPKCS11_EMULATOR_STORE
    # The token library reads the store the sandbox binds in; a store that
    # did not make it through (a checkout hidden by the sandbox's own /tmp or
    # /home) would leave the wizard asking for a token.
    seen=$("$ctl" list 2>/dev/null | grep -c ' token=present ' || true)
    [[ $seen -ge 2 ]] || die "the sandbox sees $seen of the 2 demo tokens; the wizard would ask for a token"
    say "the sandbox sees the $seen demo tokens."

    # The PAM modules where the stack looks for them, with the state library
    # beside them where the build's modules look for it, and the token
    # library where the distribution keeps it (the configurator's set-up
    # points p11-kit at that path); both directories are the sandbox's own
    # overlays.
    module_dir=$(sed -n 's/^DV_PAM_MODULE_DIR:[A-Z]*=//p' "$build/CMakeCache.txt")
    [[ -n $module_dir ]] || die "no PAM module directory in $build/CMakeCache.txt"
    # Only into the sandbox's own layer: where it could not lay one over the
    # host's library directory, the files would land on the host.
    for dir in "$module_dir" /usr/lib; do
        [[ $(findmnt -n -o FSTYPE --target "$(realpath -m "$dir")") == overlay ]] \
            || die "$dir is not the sandbox's own layer here; the demo does not install into the host's"
    done
    mkdir -p "$module_dir"
    install -m 0644 "$build"/pam/{pam_qz_nopki,pam_qz_pki,pam_qz_otp,libqzdrovak-pam-state}.so "$module_dir/"
    install -m 0755 "$build/token_emulator/libqzPKCS11-2.so" /usr/lib/libqzPKCS11-2.so

    useradd -m "$demo_user"
    chpasswd <<<"$demo_user:$demo_password"

    status=0
    if [[ $try_logon == 1 ]]; then
        # Standard input is the PIN's, not the configurator's.
        "$@" </dev/null || status=$?
    else
        "$@" || status=$?
    fi
    [[ $status -eq 0 ]] || say "the configurator's run ended with status $status."
    [[ $try_logon == 1 ]] || exit "$status"

    say "trying a logon of \"$demo_user\" through the \"$logon_service\" service (pamtester)."
    say "type the token's PIN (or, where the wizard set up no token logon, the account password):"
    if pamtester "$logon_service" "$demo_user" authenticate; then
        say "the logon of \"$demo_user\" succeeded."
        exit "$status"
    fi
    say "the logon of \"$demo_user\" was refused."
    exit 1
fi

try_logon=0
args=()
for arg in "$@"; do
    if [[ $arg == --try-logon ]]; then try_logon=1; else args+=("$arg"); fi
done

# The sandbox needs root (mount namespaces); the display goes along.
if [[ $(id -u) -ne 0 ]]; then
    exec sudo --preserve-env=DISPLAY,XAUTHORITY,WAYLAND_DISPLAY,XDG_RUNTIME_DIR "$0" "$build" "$@"
fi

[[ -x $app && -x $ctl ]] || die "the configurator or the token emulator is not built in $build"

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
inside=("$root/scripts/demo.sh" "$build" --in-sandbox "$try_logon")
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
    # The sandbox's recorder stands in for reboot: without this, "Finish"
    # with the restart ticked would look like a button that does nothing.
    echo "In the sandbox \"Finish\" (\"Завершить\") with \"Restart the computer\" (\"Перезагрузить компьютер\")"
    echo "ticked, the default, restarts nothing: the restart is only recorded and the wizard stays open."
    echo "The settings are in force at once; close the window."
    exec "${sandbox[@]}" -- "${inside[@]}" "$app" ${args[@]+"${args[@]}"}
fi

# The options are the configurator's: run with them as given, never dropped
# for the picture.
if [[ ${#args[@]} -gt 0 ]]; then
    echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): the configurator runs with the options given;"
    echo "without a display only its console modes work."
    exec "${sandbox[@]}" -- "${inside[@]}" "$app" "${args[@]}"
fi
shots="$build/demo-screenshots"
echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): the configurator runs under Xvfb,"
echo "where nobody can see it. A picture of its first screen goes to $shots/."
if [[ $try_logon == 1 ]]; then
    echo "Nobody walks the wizard under Xvfb, so the logon tried afterwards meets the system's own stack."
fi
exec "${sandbox[@]}" -- "${inside[@]}" "$root/tests/gui/smoke_xvfb.sh" "$app" "$shots"
