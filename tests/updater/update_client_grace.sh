#!/bin/bash
# SIGTERM to the configurator while the update client installs: the client
# is asked first and given its own time, longer than the guard's, to end an
# install script that ignores SIGTERM (it waits for the script, then kills
# its group) and to remove its download folder. Nothing of it is left and
# the configurator ends with SIGTERM's status, not with the client's.
#
# Usage: update_client_grace.sh GUARDED_RUNNER   (inside dv-sandbox)
set -u
runner=$1
failures=0

[[ -f /etc/.dv-sandbox && ${DV_IN_SANDBOX:-} == 1 ]] || { echo "REFUSED: not inside dv-sandbox" >&2; exit 1; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

work=$(mktemp -d /tmp/dv-client-grace.XXXXXX)
trap 'rm -rf "$work"' EXIT
# A stand-in for the client: like the real one it runs install.sh as the
# leader of a group of its own and, on SIGTERM, gives that group more than
# the guard's 3 s before it kills it, then removes its download folder.
cat > "$work/client" <<'TOOL'
#!/bin/bash
download=$(mktemp -d /tmp/dv-update-download.XXXXXX)
echo "$download" > "$DV_GRACE_WORK/download"
setsid bash -c 'trap "" TERM; echo $$ > "$DV_GRACE_WORK/script"; while :; do sleep 0.1; done' &
script=$!
ended=0
trap 'ended=1' TERM
touch "$DV_GRACE_WORK/ready"
until ((ended)); do sleep 0.1; done
kill -TERM -- -"$script" 2>/dev/null
limit=$((SECONDS + 5))
while kill -0 "$script" 2>/dev/null && ((SECONDS < limit)); do sleep 0.1; done
kill -KILL -- -"$script" 2>/dev/null
wait "$script" 2>/dev/null
rm -rf "$download"
exit 0
TOOL
chmod 755 "$work/client"

# This run's mark, in the environment of everything it starts: living lists
# those of them that are still there.
mark_name=DV_GRACE_MARK
mark=dv-grace-$$-$RANDOM
source "$(dirname "${BASH_SOURCE[0]}")/../support/marked_processes.sh"

set -m
env --default-signal=INT,QUIT,TERM,HUP DV_GRACE_MARK=$mark DV_GRACE_WORK="$work" "$runner" "$work/client" > "$work/out" 2>&1 &
pid=$!
until_true 120 test -e "$work/ready" || fail "the client never started; output:"$'\n'"$(cat "$work/out")"
download=$(cat "$work/download" 2>/dev/null)
[[ -n $download && -d $download ]] || fail "no download folder before the signal"

kill -TERM "$pid"
wait "$pid"
rc=$?
[[ $rc -eq 143 ]] && echo "ok: the configurator ends with SIGTERM's status" || fail "status $rc, expected 143; output:"$'\n'"$(cat "$work/out")"
[[ -n $download && ! -e $download ]] && echo "ok: the download folder is gone" || fail "the download folder $download is left"
if until_true 60 none_living; then
    echo "ok: neither the client nor its install script is left"
else
    fail "left behind:"$'\n'"$(living)"
    living | awk '{ print $1 }' | xargs -r kill -KILL
fi
[[ -z $download ]] || rm -rf "$download"

if [[ $failures -ne 0 ]]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "client grace: ok"
