#!/bin/bash
# The account half of a profile edit takes the account out of its policy
# groups for passwd and puts it back. Whatever ends the configurator in
# between must not leave the account in no group: the PAM stacks would skip
# the token for a user whose password lives only there.
#  - random: SIGTERM and SIGINT (now and then SIGHUP or SIGQUIT) at random
#    moments of the edit, with real gpasswd and passwd: after each run the account is in the groups it had or in the
#    ones being set (the PIN group in either case), no record and no lock file is left, pwck
#    and grpck say what they said before, and no process of the run is left.
#  - kill: SIGKILL at chosen moments (the account out of both groups, passwd just
#    done, the groups about to be joined), held there by stand-ins that run
#    the real tools: the next start of the configurator puts the account
#    into the groups being set, and the edit then runs again to its end. A
#    start and a second edit while the account is out of both groups change
#    nothing of the first edit's.
#  - hang: a passwd that never ends and ignores SIGTERM, and SIGTERM while
#    the edit waits on it, then SIGINT: the driver ends within its bound (the
#    hold, the hung command ended, the change completed, the rest ended)
#    with the account in the groups it had or in the ones being set, no
#    record and no lock file left, and one line answering the SIGINT.
#
# Usage: account_update_signals.sh DRIVER QZDROVAK SERVICE_FILES_DIR random RUNS
#        account_update_signals.sh DRIVER QZDROVAK SERVICE_FILES_DIR kill
#        account_update_signals.sh DRIVER QZDROVAK SERVICE_FILES_DIR hang
#        (inside dv-sandbox)
set -u
driver=$1
qz=$2
service_files=$3
phase=$4
runs=${5:-0}
failures=0

[[ -f /etc/.dv-sandbox && ${DV_IN_SANDBOX:-} == 1 ]] || { echo "REFUSED: not inside dv-sandbox" >&2; exit 1; }
# gpasswd flushes the directory's cache with sss_cache after every change,
# half a second each; there is no directory in the sandbox, and the edits
# would mostly wait on it. The sandbox's own mounts: the host keeps its tool.
if [[ -x /usr/sbin/sss_cache ]]; then
    mount --bind /bin/true /usr/sbin/sss_cache || { echo "cannot set sss_cache aside"; exit 1; }
fi
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
# SIGQUIT's default writes a core file where the program runs.
ulimit -c 0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

work=$(mktemp -d /tmp/dv-update-signals.XXXXXX)
chmod 755 "$work"
records=/usr/local/etc/qzdrovak/policy-changes
user=dvupdate
pin_group=qz_local_pin
pass_group=qz_local_pass

"$service_files/create-policy-groups.sh" || { echo "cannot create the policy groups"; exit 1; }
useradd -m "$user" && echo "$user:Initial-Pass-19" | chpasswd || { echo "cannot add $user"; exit 1; }
gpasswd -a "$user" "$pin_group" > /dev/null

# The account's policy groups, sorted, one line: "" / "qz_local_pass" /
# "qz_local_pin" / "qz_local_pass qz_local_pin".
policy_groups() {
    id -nG "$user" | tr ' ' '\n' | grep -x -e "$pin_group" -e "$pass_group" | sort | tr '\n' ' ' | sed 's/ $//'
}
# The policy number of the groups (0 both, 1 PIN only, 2 password only, 3 none).
policy_of() {
    case "$1" in
    "$pass_group $pin_group") echo 0 ;;
    "$pin_group") echo 1 ;;
    "$pass_group") echo 2 ;;
    *) echo 3 ;;
    esac
}
# The groups an edit sets: PIN only for a generated password, both otherwise.
target_of() { if [[ $1 == 1 ]]; then echo "$pin_group"; else echo "$pass_group $pin_group"; fi; }

# This run's mark, in the environment of everything it starts: living lists
# those of them that are still there.
mark_name=DV_UPDATE_MARK
mark=dv-update-$$-$RANDOM
source "$(dirname "${BASH_SOURCE[0]}")/../support/marked_processes.sh"
no_record() { [[ -z $(ls -A "$records" 2>/dev/null) ]]; }

consistency() { { pwck -r; echo "pwck $?"; grpck -r; echo "grpck $?"; } 2>&1; }
baseline=$(consistency)

# check_state WHAT ALLOWED...: the account's groups are one of ALLOWED, no
# record and no lock file of the account files is left, the account files
# are as consistent as before and the run left no process.
check_state() {
    local what=$1 groups allowed ok=
    shift
    groups=$(policy_groups)
    for allowed in "$@"; do [[ $groups == "$allowed" ]] && ok=1; done
    # Never none, whatever the run before left.
    [[ -n $groups ]] || ok=
    if [[ -z $ok ]]; then
        fail "$what: groups '$groups', expected one of: $(printf "'%s' " "$@")"
        # The next run starts from a policy again, so that its report is its own.
        gpasswd -a "$user" "$pin_group" > /dev/null
    fi
    no_record || fail "$what: record left: $(ls -A "$records")"
    local lock
    for lock in /etc/passwd.lock /etc/shadow.lock /etc/group.lock /etc/gshadow.lock; do
        if [[ -e $lock ]]; then
            fail "$what: $lock left"
            rm -f "$lock"
        fi
    done
    local now
    now=$(consistency)
    [[ $now == "$baseline" ]] || fail "$what: pwck/grpck differ:"$'\n'"$now"
    if ! until_true 60 none_living; then
        fail "$what: left behind:"$'\n'"$(living)"
        living | awk '{ print $1 }' | xargs -r kill -KILL
    fi
}

# start_update GENERATED [ENV...]: the driver in the background as started
# from a terminal (termination signals at their defaults); $pid is its id.
serial=0
start_update() {
    local generated=$1 before
    shift
    serial=$((serial + 1))
    before=$(policy_of "$(policy_groups)")
    ready=$work/ready.$serial
    env --default-signal=INT,QUIT,TERM,HUP "$@" DV_UPDATE_MARK=$mark DV_UPDATE_READY="$ready" \
        DV_NEW_PASSWORD="Upd-$serial-Pw-$RANDOM" LC_ALL=ru_RU.UTF-8 \
        "$driver" "$user" "$before" "$generated" > "$work/out" 2>&1 &
    pid=$!
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Full edits, measured, without a signal: the shortest is the span the random
# moments fall in (a first, cold edit or a busy moment would stretch it, and
# the signals would come after most edits).
set -m
span=
for generated in 1 0 1; do
    start_update "$generated"
    until_true 120 test -e "$ready" || fail "the driver never began the edit"
    began=$(now_ms)
    wait "$pid"
    rc=$?
    took=$(($(now_ms) - began))
    [[ $rc -eq 0 ]] || { fail "an edit without a signal ends with $rc:"$'\n'"$(cat "$work/out")"; exit 1; }
    check_state "an edit without a signal" "$(target_of "$generated")"
    [[ -z $span || $took -lt $span ]] && span=$took
done
echo "ok: an edit runs in ${span} ms"

# SIGTERM and SIGINT at random moments within (and a little past) the edit;
# one run in four SIGHUP (a closed terminal) or SIGQUIT.
random_signals() {
    signalled=0
    signals=(TERM INT TERM INT TERM INT HUP QUIT)
    for ((i = 1; i <= runs; i++)); do
        generated=$((i % 2))
        signal=${signals[RANDOM % ${#signals[@]}]}
        before=$(policy_groups)
        start_update "$generated"
        if ! until_true 120 test -e "$ready"; then
            fail "run $i: the driver never began the edit:"$'\n'"$(cat "$work/out")"
            kill -KILL "$pid" 2>/dev/null
            wait "$pid" 2>/dev/null
            continue
        fi
        delay=$((RANDOM % (span * 6 / 5 + 1)))
        sleep "$((delay / 1000)).$(printf '%03d' $((delay % 1000)))"
        kill -"$signal" "$pid" 2>/dev/null
        wait "$pid"
        rc=$?
        target=$(target_of "$generated")
        if [[ $rc -eq $((128 + $(kill -l "$signal"))) ]]; then
            signalled=$((signalled + 1))
            check_state "run $i (SIG$signal after ${delay} ms)" "$before" "$target"
        elif [[ $rc -eq 0 ]]; then
            check_state "run $i (done before SIG$signal at ${delay} ms)" "$target"
            # An edit that beat the signal took at most the delay: the moments
            # of the next runs fall within a span no longer than it.
            ((delay < span)) && span=$((delay > 0 ? delay : 1))
        else
            fail "run $i: SIG$signal after ${delay} ms: status $rc:"$'\n'"$(cat "$work/out")"
        fi
    done
    ((signalled * 2 >= runs)) && echo "ok: $signalled of $runs edits ended by the signal" \
        || fail "only $signalled of $runs edits were cut by the signal"
}

# While an edit holds the account out of its groups: a new start of the
# configurator and a second edit of the account leave the edit's record and
# the account alone, so the SIGKILL that follows is still repaired.
others_during_the_edit() {
    local first=$pid before=$failures
    env --default-signal=INT,QUIT,TERM,HUP LC_ALL=ru_RU.UTF-8 "$qz" > "$work/start" 2>&1
    [[ -z $(policy_groups) ]] || fail "$what: a start during the edit set the groups '$(policy_groups)'"
    compgen -G "$records/*.json" > /dev/null || fail "$what: a start during the edit took its record"
    start_update 0
    wait "$pid" && fail "$what: a second edit of the account during the edit ran"
    grep -q "сейчас изменяет другое действие конфигуратора" "$work/out" \
        || fail "$what: a second edit during the edit was not refused as such:"$'\n'"$(cat "$work/out")"
    [[ -z $(policy_groups) ]] || fail "$what: a second edit during the edit set the groups '$(policy_groups)'"
    compgen -G "$records/*.json" > /dev/null || fail "$what: a second edit during the edit took its record"
    pid=$first
    ((failures == before)) && echo "ok: $what: a start and a second edit meanwhile changed nothing of it"
}

# SIGKILL at chosen moments, each held by a stand-in that runs the real tool.
kills() {
    tools=$work/tools
    mkdir "$tools"
    real_gpasswd=$(command -v gpasswd)
    real_passwd=$(command -v passwd)
    cat > "$tools/gpasswd" <<TOOL
#!/bin/bash
hold() { touch "\$DV_HOLD_READY"; exec sleep 1000; }
[[ \$DV_HOLD_AT == add && \$1 == -a ]] && hold
"$real_gpasswd" "\$@"
status=\$?
[[ \$DV_HOLD_AT == removed && \$1 == -d && \$3 == $pass_group ]] && hold
exit \$status
TOOL
    cat > "$tools/passwd" <<TOOL
#!/bin/bash
"$real_passwd" "\$@"
status=\$?
[[ \$DV_HOLD_AT == passwd ]] && { touch "\$DV_HOLD_READY"; exec sleep 1000; }
exit \$status
TOOL
    chmod 755 "$tools/gpasswd" "$tools/passwd"

    for moment in removed passwd add; do
        for generated in 1 0; do
            what="SIGKILL at '$moment' (generated $generated)"
            held=$work/held.$moment.$generated
            start_update "$generated" PATH="$tools:$PATH" DV_HOLD_AT=$moment DV_HOLD_READY="$held"
            if ! until_true 120 test -e "$held"; then
                fail "$what: the edit never reached the moment:"$'\n'"$(cat "$work/out")"
                kill -KILL "$pid" 2>/dev/null
                wait "$pid" 2>/dev/null
                living | awk '{ print $1 }' | xargs -r kill -KILL
                continue
            fi
            [[ $moment == removed && $generated == 1 ]] && others_during_the_edit
            kill -KILL "$pid"
            wait "$pid" 2>/dev/null
            living | awk '{ print $1 }' | xargs -r kill -KILL
            until_true 60 none_living || fail "$what: the stand-in survived: $(living)"
            echo "ok: $what: groups after the kill: '$(policy_groups)'"

            # A new start of the configurator (here one that finds no display
            # and stops there) puts the groups back.
            env --default-signal=INT,QUIT,TERM,HUP LC_ALL=ru_RU.UTF-8 "$qz" > "$work/start" 2>&1
            target=$(target_of "$generated")
            check_state "$what, then a new start" "$target"

            start_update "$generated"
            wait "$pid"
            rc=$?
            [[ $rc -eq 0 ]] || fail "$what: the edit run again ends with $rc:"$'\n'"$(cat "$work/out")"
            check_state "$what, the edit run again" "$target"
        done
    done

}

# SIGTERM while passwd hangs, with the external-command time-out made short
# through the daemon settings file, as an administrator would.
hang() {
    local timeout_ms=3000 grace_ms=3000 generated what before held began rc took lines
    mkdir -p /usr/local/etc/qzdrovak
    printf '{"maxProcWaitForFinishedMsecs": %d}\n' "$timeout_ms" > /usr/local/etc/qzdrovak/qzdrovakd.conf
    local hung=$work/hung-passwd
    cat > "$hung" <<'TOOL'
#!/bin/bash
trap '' TERM
touch "$DV_HOLD_READY"
while :; do sleep 1; done
TOOL
    chmod 755 "$hung"
    mount --bind "$hung" "$(command -v passwd)" || { echo "cannot put the hung passwd in place"; exit 1; }
    # The hold, the hung command asked and then killed, the completion, the
    # rest asked and killed; and a generous margin for a busy machine.
    local bound_ms=$((2 * timeout_ms + 4 * grace_ms + 15000))
    for generated in 1 0; do
        what="SIGTERM while passwd hangs (generated $generated)"
        before=$(policy_groups)
        held=$work/held.hang.$generated
        start_update "$generated" DV_HOLD_READY="$held"
        if ! until_true 120 test -e "$held"; then
            fail "$what: the edit never reached passwd:"$'\n'"$(cat "$work/out")"
            kill -KILL "$pid" 2>/dev/null
            wait "$pid" 2>/dev/null
            continue
        fi
        began=$(now_ms)
        kill -TERM "$pid"
        # Once the guard holds the first, a second signal is answered.
        until_true 60 grep -q "Получен сигнал 15" "$work/out" || fail "$what: the signal was not taken"
        kill -INT "$pid"
        wait "$pid"
        rc=$?
        took=$(($(now_ms) - began))
        [[ $rc -eq 143 ]] || fail "$what: status $rc:"$'\n'"$(cat "$work/out")"
        ((took <= bound_ms)) || fail "$what: ended after $took ms, beyond its bound of $bound_ms ms"
        lines=$(grep -c "Получен сигнал 2: .*dvupdate.* [0-9]* с$" "$work/out")
        [[ $lines -eq 1 ]] || fail "$what: the second signal was answered by $lines lines:"$'\n'"$(cat "$work/out")"
        check_state "$what" "$before" "$(target_of "$generated")"
        echo "ok: $what: ended in $took ms with groups '$(policy_groups)'"
    done
}

case $phase in
random) ((runs > 0)) || { echo "usage: the number of random runs"; exit 1; }; random_signals ;;
kill) kills ;;
hang) hang ;;
*) echo "unknown phase $phase"; exit 1 ;;
esac

rm -rf "$work"
if [[ $failures -ne 0 ]]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "account update signals: ok"
