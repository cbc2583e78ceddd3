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
source "$(dirname "$0")/rdp_peers.sh"
rdp_enter_namespace "$0" "$@"
right='Right pass|1'
# A desktop that leaves a mark (a refused logon ends the client with the
# same code as a logoff) and ends by itself: the session's end is the
# server's, as a logoff would be.
rdp_start_servers "$work" alice "$right" $'#!/bin/sh\necho "$USER" > "$HOME/desktop-started"\nsleep 2'
DV_RDP_SERVER=127.0.0.1 DV_RDP_PORT=3392 DV_XRDP_PORT=3389 DV_XRDP_DESKTOP_MARK=/home/alice/desktop-started DV_RDP_PASSWORD=$right HOME=$work \
    "$test_program" --gtest_filter='FreeRdpExecutorTest.RealClient*'
