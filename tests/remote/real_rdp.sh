#!/bin/bash
# The remote-desktop executor with the real xfreerdp against FreeRDP's
# shadow server with network level authentication, the only local server
# that refuses a wrong password at authentication, and against xrdp for a
# whole session of a local user. Everything runs in a private mount,
# network and pid namespace that ends with this script; the user and the
# servers' settings live in a private copy of /etc.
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
# The session user and xrdp's settings, in a copy of /etc only this
# namespace sees; homes, runtime files and logs are private too.
cp -a /etc "$work/etc"
mount --bind "$work/etc" /etc
mount -t tmpfs tmpfs /home
mount -t tmpfs tmpfs /run
mkdir -p "$work/log"
mount --bind "$work/log" /var/log
useradd -m -s /bin/bash alice
# chpasswd reads the secret on its standard input, never from arguments.
printf 'alice:%s\n' "$right" | chpasswd
usermod -a -G ssl-cert xrdp
sed -i -e 's|^port=3389$|port=tcp://127.0.0.1:3389|' \
    -e 's|^#\?require_credentials=.*|require_credentials=true|' /etc/xrdp/xrdp.ini
# A desktop that leaves a mark (a refused logon ends the client with the
# same code as a logoff) and ends by itself: the session's end is the
# server's, as a logoff would be.
printf '#!/bin/sh\necho "$USER" > "$HOME/desktop-started"\nsleep 2\n' > /etc/xrdp/startwm.sh
chmod 755 /etc/xrdp/startwm.sh
sh /usr/share/xrdp/socksetup
install -o xrdp -g xrdp -m 640 /dev/null /var/log/xrdp.log
xrdp-sesman --nodaemon > "$work/sesman.out" 2>&1 &
setpriv --reuid=xrdp --regid=xrdp --init-groups xrdp --nodaemon > "$work/xrdp.out" 2>&1 &
winpr-hash -u alice -p "$right" -f sam > "$work/sam"
freerdp-shadow-cli /bind-address:127.0.0.1 /port:3392 /sec:nla "/sam-file:$work/sam" > "$work/shadow.log" 2>&1 &
for port in 3392 3389; do
    for _ in $(seq 100); do
        (exec 4<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
        sleep 0.1
    done
done
DV_RDP_SERVER=127.0.0.1 DV_RDP_PORT=3392 DV_XRDP_PORT=3389 DV_XRDP_DESKTOP_MARK=/home/alice/desktop-started DV_RDP_PASSWORD=$right HOME=$work \
    "$test_program" --gtest_filter='FreeRdpExecutorTest.RealClient*'
