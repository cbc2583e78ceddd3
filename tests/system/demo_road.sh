#!/bin/bash
# The demo (scripts/demo.sh, what the README's first command runs) from a
# checkout under /tmp and under /home, as a newcomer clones it:
#  - without a display, the sandbox sees the demo tokens and the picture of
#    the configurator's first screen is drawn; options given reach the
#    configurator instead;
#  - with --try-logon, after a wizard run that set up the local no-PKI
#    logon for "demo", the PIN typed on standard input logs on through the
#    "login" service and a wrong PIN is refused;
#  - neither the configurator's run nor a diagnostic archive collected into
#    the administrator's home touches the host's /root.
# The person walking the wizard is played by a stand-in in place of the
# configurator that makes what the wizard's local no-PKI road makes (the
# wizard itself is walked in-process by the wizard road tests): the include
# line in common-auth, the PIN policy group and the profile on the token.
#
# Runs in a private mount namespace of its own with tmpfs over /tmp, /home
# and /root, so the host's are never written; the /root here stands for the
# host's, which the demo's sandbox must leave as it was.
#
# Usage: demo_road.sh SOURCE_DIR BUILD_DIR PROFILE_TOOL
set -u
src=$1 bin=$2 profile_tool=$3
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pin=12345678
failures=0
[[ $(id -u) -eq 0 ]] || { echo "FAIL: needs root (mount namespaces)"; exit 1; }

if [[ -z ${DV_DEMO_ROAD_OUTER:-} ]]; then
    export DV_DEMO_ROAD_OUTER=1
    exec unshare --mount --propagation private "$0" "$@"
fi
source "$(dirname "$0")/held_root.sh"
hold_root
src=$held$src bin=$held$bin profile_tool=$held$profile_tool
unset DISPLAY WAYLAND_DISPLAY XAUTHORITY

# Root's home as the host has it, with something of root's in it.
mount -t tmpfs -o mode=0700 dv-demo-road /root || { echo "FAIL: tmpfs over /root"; exit 1; }
mkdir -p /root/.cache
echo "root's own" > /root/.cache/kept
export HOME=/root
root_home() { find /root -printf '%p %y %m %s %T@\n' | sort; }
root_before=$(root_home)

# A build folder of the newcomer's under BASE: the programs are the test
# build's, the demo token store and the pictures go into the folder itself.
make_checkout() {
    local base=$1
    mount -t tmpfs -o mode=0755 dv-demo-road "$base" || { echo "FAIL: tmpfs over $base"; exit 1; }
    clone=$base/newcomer/drovak
    build=$clone-build
    mkdir -p "$clone" "$build/main"
    mount --bind "$src" "$clone" || { echo "FAIL: binding the source tree under $base"; exit 1; }
    ln -s "$bin/token_emulator" "$bin/pam" "$bin/CMakeCache.txt" "$build/"
    ln -s "$bin/main/qzdrovak" "$build/main/qzdrovak"
}

# run_demo LOG INPUT [demo options...]: the demo's status, its output in LOG.
run_demo() {
    local log=$1 input=$2
    shift 2
    printf '%s' "$input" | "$clone/scripts/demo.sh" "$build" "$@" >"$log" 2>&1
}

for base in /tmp /home; do
    make_checkout "$base"
    log=$base/demo.log
    if ! run_demo "$log" "" ; then
        fail "the demo from a checkout under $base failed:"; cat "$log"
    else
        grep -q "the sandbox sees the 2 demo tokens" "$log" || { fail "under $base the tokens were not seen:"; cat "$log"; }
        [[ -s $build/demo-screenshots/smoke_first_screen.png ]] || fail "under $base no picture of the first screen"
    fi
done

# Options given without a display reach the configurator (its console help
# here) instead of being dropped for the picture.
rm -f "$build/demo-screenshots/smoke_first_screen.png"
log=$base/help.log
if ! run_demo "$log" "" --help; then
    fail "the demo with --help failed:"; cat "$log"
elif ! grep -q -- "--help-network-install" "$log" || [[ -e $build/demo-screenshots/smoke_first_screen.png ]]; then
    fail "--help without a display did not reach the configurator:"; cat "$log"
fi

# The logon tried after the wizard, with the stand-in for the person.
rm "$build/main/qzdrovak"
cat > "$build/main/qzdrovak" <<EOF
#!/bin/bash
set -e
sed -i '1i auth include qz-tf-auth_nopki' /etc/pam.d/common-auth
usermod -a -G qz_local_pin demo
"$profile_tool" 0x11 "$pin" demo "\$(hostname | cut -d. -f1 | tr '[:lower:]' '[:upper:]')" Demo-Pass-2024
# Diagnostics -> Collect, whose folder is the administrator's home.
bash "$clone/main/resources/support/dv_log_grabber.sh" "\$HOME/DV_LOGS_demo" >/dev/null
test -s "\$HOME/DV_LOGS_demo.tgz"
EOF
chmod 755 "$build/main/qzdrovak"
# A display the stand-in never opens: the demo's road with a display.
export DISPLAY=:97
# PIN  expected status  expected line  what
cases=(
    "$pin|0|the logon of \"demo\" succeeded|the demo PIN"
    "87654321|1|the logon of \"demo\" was refused|the administrator PIN in place of the user PIN"
)
for case in "${cases[@]}"; do
    IFS='|' read -r answer want line what <<<"$case"
    log=$base/try-logon.log
    status=0
    run_demo "$log" "$answer"$'\n' --try-logon || status=$?
    if [[ $status -ne $want ]] || ! grep -qF "$line" "$log"; then
        fail "--try-logon with $what: status $status, wanted $want and \"$line\":"; cat "$log"
    fi
done

if [[ $(root_home) != "$root_before" ]]; then
    fail "the demo changed root's home:"
    diff <(echo "$root_before") <(root_home)
fi

[[ $failures -eq 0 ]] || exit 1
echo "demo road from checkouts under /tmp and /home, root's home left as it was: ok"
