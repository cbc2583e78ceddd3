#!/bin/bash
# The remote-access road as a person meets it, inside dv-sandbox: the wizard
# writes launchers onto a desktop user's desktop, and the real configurator
# is started from them against real RDP servers, all in a private network
# and pid namespace that ends with this script.
# $1: the road test program, $2: the configurator.
set -euo pipefail
[[ -f /etc/.dv-sandbox ]] || { echo "must run inside dv-sandbox"; exit 97; }
source "$(dirname "$0")/rdp_peers.sh"
rdp_enter_namespace "$0" "$@"
# The server account's password, known only to the servers and the test.
right='Right pass|7'
# The session's desktop shows a window and lasts until the test logs it
# off (or a minute has passed): the end of the session is the server's.
rdp_start_servers "$work" alice "$right" '#!/bin/sh
echo "$USER" > "$HOME/desktop-started"
xlogo -geometry 600x400+100+100 &
for _ in $(seq 600); do [ -e "$HOME/log-off" ] && break; sleep 0.1; done'
# The workstation's user, who starts the launcher from the desktop.
useradd -m -s /bin/bash ivan
install -d -o ivan -g ivan /home/ivan/Desktop
# The password reaches the test in a file: in its environment it would be
# found by the test's own look for secrets in processes.
printf '%s' "$right" > "$work/password"
chmod 600 "$work/password"
status=0
DV_RDP_PASSWORD_FILE=$work/password DV_RDP_ACCOUNT=alice DV_RDP_DESKTOP_HOME=/home/alice DV_DESKTOP_USER=ivan \
    DV_QZDROVAK=$2 QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=software LC_ALL=ru_RU.UTF-8 LANG=ru_RU.UTF-8 "$1" || status=$?
# On a failure, the servers' own account and what still runs: all of it
# ends with this namespace.
if [[ $status -ne 0 ]]; then
    for log in /var/log/xrdp-sesman.log /var/log/xrdp.log "$work/sesman.out" "$work/xrdp.out"; do
        [[ -s $log ]] && { echo "---- $log"; tail -n 40 "$log"; }
    done
    echo "---- processes"
    ps -eo pid,ppid,stat,etime,args | cut -c1-200
fi
exit $status
