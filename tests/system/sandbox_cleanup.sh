#!/bin/bash
# Sandboxes side by side each remove the mount point they made in /run,
# however they end: their command succeeds or fails, the sandbox refuses
# before starting it, or a test runner's signal ends the sandbox while the
# command runs. /run here is a private tmpfs, so only these sandboxes' folders
# are counted and the machine's /run is never written.
#
# Usage: sandbox_cleanup.sh DV_SANDBOX
set -u
sandbox=$1
# The checkout may live under /tmp or /home, which each sandbox covers.
source_tree=$(cd "$(dirname "$0")/../.." && pwd)
[[ $(id -u) -eq 0 ]] || { echo "FAIL: needs root (mount namespaces)"; exit 1; }
if [[ -z ${DV_SANDBOX_CLEANUP_INNER:-} ]]; then
    export DV_SANDBOX_CLEANUP_INNER=1
    exec unshare --mount --propagation private "$0" "$@"
fi
mount -t tmpfs -o mode=0755 dv-sandbox-cleanup /run || { echo "FAIL: tmpfs over /run"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# start NAME ARGS...: one sandbox in the background, its output in a file of
# its own; its process is the sandbox's, for the signal.
declare -A pids
start() {
    local name=$1
    shift
    "$sandbox" --keep "$source_tree" "$@" >"$work/$name" 2>&1 &
    pids[$name]=$!
}
# name  expected status
statuses=(succeeds 0 fails 1 refused 97 terminated 143)
for round in 1 2; do
    start "succeeds.$round" -- true
    start "fails.$round" -- false
    start "refused.$round" --distro no-such-distro -- true
    start "terminated.$round" -- sh -c 'echo started; exec sleep 600'
done

# The terminated ones once their command runs.
for round in 1 2; do
    for _ in $(seq 1200); do
        grep -q started "$work/terminated.$round" && break
        sleep 0.05
    done
    grep -q started "$work/terminated.$round" || fail "sandbox terminated.$round never started its command"
    kill -TERM "${pids[terminated.$round]}"
done

for round in 1 2; do
    for ((i = 0; i < ${#statuses[@]}; i += 2)); do
        name=${statuses[i]}.$round want=${statuses[i + 1]}
        status=0
        wait "${pids[$name]}" || status=$?
        [[ $status -eq $want ]] || { fail "sandbox $name: status $status, wanted $want:"; cat "$work/$name"; }
    done
done

left=$(find /run -maxdepth 1 -name 'dv-sandbox.*')
[[ -z $left ]] || { fail "mount points left in /run: $left"; grep . "$work"/*; }
[[ $failures -eq 0 ]] || exit 1
echo "8 sandboxes side by side, all ends: nothing left in /run"
