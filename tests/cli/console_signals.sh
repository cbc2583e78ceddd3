#!/bin/bash
# A signal that ends the configurator ends the commands it runs. Each command
# leads a session of its own, so neither SIGTERM to the configurator nor
# Ctrl+C in its terminal reaches it by itself. Here the console mode
# --missing-deps runs a realm stand-in that hangs in "realm list" after
# starting a pipeline, a child that leaves its group with setsid, one that
# leaves it with set -m, and one whose parent has gone; the configurator gets
# SIGTERM, then in other runs SIGINT and SIGHUP, and must end with that
# signal's status and leave none of them behind. A signal ignored when it
# starts (nohup) stays ignored.
#
# Usage: console_signals.sh QZDROVAK   (inside dv-sandbox, without realm)
set -u
qz=$1
failures=0

[[ -f /etc/.dv-sandbox && ${DV_IN_SANDBOX:-} == 1 ]] || { echo "REFUSED: not inside dv-sandbox" >&2; exit 1; }
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

tools=$(mktemp -d /tmp/dv-signal-tools.XXXXXX)
chmod 755 "$tools"
cat > "$tools/realm" <<'TOOL'
#!/bin/bash
sleep 1000 | cat &
setsid sleep 1000 &
( set -m; sleep 1000 & wait ) &
( setsid sleep 1000 & ) 
touch "$DV_SIGNAL_READY"
wait
TOOL
chmod 755 "$tools/realm"

# The processes that carry this run's mark in their environment (every one
# the configurator started, however far they went), one "pid command" a line;
# ended ones waiting for their parent to read them are not counted.
mark=dv-signal-$$-$RANDOM
living() {
    local environ pid state
    for environ in $(grep -lzxF "DV_SIGNAL_MARK=$mark" /proc/[0-9]*/environ 2>/dev/null); do
        pid=${environ#/proc/}
        pid=${pid%/environ}
        state=$(awk '{ print $3 }' "/proc/$pid/stat" 2>/dev/null) || continue
        [[ $state == Z ]] || echo "$pid $(tr '\0' ' ' < "/proc/$pid/cmdline" 2>/dev/null)"
    done
}

# until_true LIMIT COMMAND...: polls the command until it succeeds; false
# when LIMIT seconds pass first.
until_true() {
    local limit=$(($(date +%s) + $1))
    shift
    until "$@"; do
        (($(date +%s) < limit)) || return 1
        sleep 0.1
    done
}
none_living() { [[ -z $(living) ]]; }

# Whether signal number $2 is in the mask $1 of /proc/PID/status (hexadecimal).
in_mask() { (((16#$1 >> ($2 - 1)) & 1)); }

# The configurator starts as from a terminal, with the termination signals
# at their defaults, whatever this test inherited (a run started in the
# background of a script has SIGINT and SIGQUIT ignored, which a shell cannot
# undo); the first run starts as nohup starts a program: SIGHUP ignored.
set -m
for signal in TERM INT HUP; do
    ready=$tools/ready.$signal
    ignored=
    [[ $signal == TERM ]] && ignored=HUP
    dispositions=(--default-signal=INT,QUIT,TERM,HUP)
    [[ -z $ignored ]] || dispositions=(--default-signal=INT,QUIT,TERM --ignore-signal="$ignored")
    env "${dispositions[@]}" DV_SIGNAL_MARK=$mark DV_SIGNAL_READY=$ready PATH="$tools:$PATH" LC_ALL=ru_RU.UTF-8 \
        "$qz" --missing-deps > "$tools/out.$signal" 2>&1 &
    pid=$!
    if ! until_true 120 test -e "$ready"; then
        fail "SIG$signal: the realm stand-in never started; output:"$'\n'"$(cat "$tools/out.$signal")"
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        continue
    fi
    caught=$(awk '$1 == "SigCgt:" { print $2 }' "/proc/$pid/status")
    ignoring=$(awk '$1 == "SigIgn:" { print $2 }' "/proc/$pid/status")
    in_mask "$caught" "$(kill -l "$signal")" || fail "SIG$signal: not taken by the configurator (caught $caught)"
    if [[ -n $ignored ]]; then
        in_mask "$ignoring" "$(kill -l "$ignored")" && echo "ok: SIG$ignored ignored at start stays ignored" \
            || fail "SIG$ignored ignored at start is no longer ignored (ignored $ignoring, caught $caught)"
    fi
    started=$(living | wc -l)
    ((started >= 7)) || fail "SIG$signal: only $started marked processes before the signal:"$'\n'"$(living)"

    kill -"$signal" "$pid"
    wait "$pid"
    rc=$?
    expected=$((128 + $(kill -l "$signal")))
    [[ $rc -eq $expected ]] && echo "ok: SIG$signal ends the configurator with status $rc" \
        || fail "SIG$signal: status $rc, expected $expected; output:"$'\n'"$(cat "$tools/out.$signal")"

    if until_true 60 none_living; then
        echo "ok: SIG$signal leaves none of the $started processes of its command behind"
    else
        fail "SIG$signal: left behind:"$'\n'"$(living)"
        living | awk '{ print $1 }' | xargs -r kill -KILL
    fi
done

rm -rf "$tools"
if [[ $failures -ne 0 ]]; then
    echo "$failures signal check(s) failed"
    exit 1
fi
echo "signals: ok"
