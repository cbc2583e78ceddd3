#!/bin/bash
# The remote-desktop executor with the real xfreerdp against FreeRDP's
# shadow server with network level authentication, the only local server
# that refuses a wrong password at authentication. Everything runs in a
# private mount, network and pid namespace that ends with this script.
# $1: the test program.
set -euo pipefail
test_program=$1
if [[ ${DV_RDP_INSIDE:-} != 1 ]]; then
    exec unshare --mount --net --pid --fork --kill-child --mount-proc env DV_RDP_INSIDE=1 bash "$0" "$@"
fi
ip link set lo up
# Only the X socket folder is private: the source and build trees may live
# under /tmp themselves.
mkdir -p /tmp/.X11-unix
mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
exec 3> "$work/display"
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 &
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
export DISPLAY=:$(head -n 1 "$work/display")
right='Right pass|1'
winpr-hash -u alice -p "$right" -f sam > "$work/sam"
freerdp-shadow-cli /bind-address:127.0.0.1 /port:3392 /sec:nla "/sam-file:$work/sam" > "$work/shadow.log" 2>&1 &
for _ in $(seq 100); do
    (exec 4<>/dev/tcp/127.0.0.1/3392) 2>/dev/null && break
    sleep 0.1
done
DV_RDP_SERVER=127.0.0.1 DV_RDP_PORT=3392 DV_RDP_PASSWORD=$right HOME=$work \
    "$test_program" --gtest_filter='FreeRdpExecutorTest.RealClient*'
