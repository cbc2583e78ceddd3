#!/bin/bash
# A signal that ends the configurator ends the commands it runs. Each command
# leads a session of its own, so neither SIGTERM to the configurator nor
# Ctrl+C in its terminal reaches it by itself. Here the console mode
# --missing-deps runs a realm stand-in that hangs in "realm list" after
# starting a pipeline, a child that leaves its group with setsid, one that
# leaves it with set -m, one whose parent has gone and one that ignores
# SIGTERM (only the kill after the grace ends it); in some runs also a chain
# that ignores SIGTERM and forks and ends as fast as it can, so that a look
# at the process table sees mostly ended ones. The configurator gets SIGTERM, SIGINT, SIGHUP or SIGQUIT
# and must end with that signal's status and leave none of them behind, also
# when its standard output is a full pipe that nobody reads. A signal ignored
# when it starts (nohup) stays ignored. Each run happens in a pid namespace
# of its own, whose end kills whatever escaped, and runs both with the
# configurator's own cgroup, where this machine offers cgroup.kill, and with
# the cgroup2 mount hidden, where only the walk over /proc is left.
#
# Usage: console_signals.sh QZDROVAK   (inside dv-sandbox, without realm)
set -u
qz=$1
failures=0

[[ -f /etc/.dv-sandbox && ${DV_IN_SANDBOX:-} == 1 ]] || { echo "REFUSED: not inside dv-sandbox" >&2; exit 1; }
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
# SIGQUIT would leave a core file in the current folder.
ulimit -c 0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

tools=$(mktemp -d /tmp/dv-signal-tools.XXXXXX)
chmod 755 "$tools"
cat > "$tools/realm" <<'TOOL'
#!/bin/bash
sleep 1000 | cat &
setsid sleep 1000 &
( set -m; sleep 1000 & wait ) &
( setsid sleep 1000 & ) 
( trap '' TERM; exec sleep 1000 ) &
if [[ ${DV_SIGNAL_CHAIN:-} == 1 ]]; then
    # Each link forks the next and ends at once; only a kill ends the chain,
    # which otherwise stops by itself long after the test has looked.
    perl -e '$SIG{TERM} = "IGNORE"; my $end = time + 600; while (time < $end) { my $next = fork; last unless defined $next; exit 0 if $next; }' &
fi
touch "$DV_SIGNAL_READY"
wait
TOOL
chmod 755 "$tools/realm"

# The first process of the run's pid namespace: hides the cgroup2 mount
# when asked, runs the configurator, keeps its status and stays until
# released, so that what escaped can still be seen; its end then ends
# everything left in the namespace.
cat > "$tools/namespace-init" <<'TOOL'
#!/bin/bash
status=$1 release=$2 hide=$3
shift 3
if [[ $hide == 1 ]]; then
    for mount in $(findmnt -rn -t cgroup2 -o TARGET); do umount "$mount" || exit 97; done
fi
"$@" &
wait $!
echo $? > "$status.new"
mv "$status.new" "$status"
# Bounded, so that a test ended by its own time-out leaves no namespace.
limit=$((SECONDS + 900))
until [[ -e $release ]] || ((SECONDS >= limit)); do sleep 0.1; done
TOOL
chmod 755 "$tools/namespace-init"

# This run's mark, in the environment of everything it starts: living lists
# those of them that are still there.
mark_name=DV_SIGNAL_MARK
mark=dv-signal-$$-$RANDOM
source "$(dirname "${BASH_SOURCE[0]}")/../support/marked_processes.sh"

# The pids of $1's children, on one line without spaces around.
children_of() {
    local children
    children=$(cat /proc/"$1"/task/*/children 2>/dev/null)
    echo $children
}
one_child() { [[ $(children_of "$1" | wc -w) -eq 1 ]]; }

# Whether signal number $2 is in the mask $1 of /proc/PID/status (hexadecimal).
in_mask() { (((16#$1 >> ($2 - 1)) & 1)); }

# Whether the kernel and the cgroup2 mount here let a process end a tree of
# its own with cgroup.kill: a cgroup of the test's own, made and removed,
# tells (the root cgroup has no cgroup.kill).
cgroup_kill_here=0
made_cgroups=()
cgroup2=$(findmnt -rn -t cgroup2 -o TARGET | head -1)
own=$(awk -F: '$1 == "0" { print $3 }' /proc/self/cgroup)
probe=$cgroup2$own/dv-signal-probe-$$
if [[ -n $cgroup2 ]] && mkdir "$probe" 2>/dev/null; then
    [[ -e $probe/cgroup.kill ]] && cgroup_kill_here=1
    rmdir "$probe"
fi
echo "cgroup.kill usable here: $cgroup_kill_here"

# A run cut short (a time-out of the test) ends its namespace, and with it
# whatever is left in it.
namespace=
end_namespace() {
    local init
    [[ -n $namespace ]] || return 0
    init=$(children_of "$namespace")
    [[ -z $init ]] || kill -KILL $init 2>/dev/null
}
trap 'end_namespace; rm -rf "$tools"' EXIT

# The runs: signal, standard output (a file, or a full pipe nobody reads),
# whether the chain runs, containment (cgroup where usable, or walk only).
runs=(
    "TERM file  0 cgroup"
    "INT  file  0 walk"
    "HUP  file  0 cgroup"
    "QUIT file  0 walk"
    "TERM pipe  0 cgroup"
    "INT  pipe  0 walk"
    "TERM file  1 cgroup"
    "TERM file  1 walk"
    "QUIT file  1 cgroup"
)

# The configurator starts as from a terminal, with the termination signals
# at their defaults, whatever this test inherited (a run started in the
# background of a script has SIGINT and SIGQUIT ignored, which a shell cannot
# undo); the first run starts as nohup starts a program: SIGHUP ignored.
set -m
first=1
for run in "${runs[@]}"; do
    read -r signal output chain containment <<< "$run"
    name="SIG$signal, output to a $output, chain $chain, $containment"
    ready=$tools/ready.$RANDOM$RANDOM
    status=$tools/status.$RANDOM$RANDOM
    release=$tools/release.$RANDOM$RANDOM
    out=$tools/out.$RANDOM$RANDOM
    ignored=
    ((first)) && ignored=HUP
    first=0
    dispositions=(--default-signal=INT,QUIT,TERM,HUP)
    [[ -z $ignored ]] || dispositions=(--default-signal=INT,QUIT,TERM --ignore-signal="$ignored")
    hide=0
    [[ $containment == walk ]] && hide=1
    reader=
    target=$out
    if [[ $output == pipe ]]; then
        target=$tools/fifo.$RANDOM$RANDOM
        mkfifo "$target"
        cat "$target" > "$out" &
        reader=$!
    fi
    unshare --pid --fork --mount-proc "$tools/namespace-init" "$status" "$release" "$hide" \
        env "${dispositions[@]}" DV_SIGNAL_MARK=$mark DV_SIGNAL_READY=$ready DV_SIGNAL_CHAIN=$chain \
        PATH="$tools:$PATH" LC_ALL=ru_RU.UTF-8 "$qz" --missing-deps > "$target" 2>&1 &
    namespace=$!
    # The reader reads again first: the namespace's first process may have
    # a line of its own to write to the pipe.
    finish_run() {
        [[ -z $reader ]] || kill -CONT "$reader" 2>/dev/null
        touch "$release"
        wait "$namespace" 2>/dev/null
        [[ -z $reader ]] || wait "$reader" 2>/dev/null
    }
    if ! until_true 120 test -e "$ready"; then
        fail "$name: the realm stand-in never started; output:"$'\n'"$(cat "$out")"
        kill -KILL "$namespace" 2>/dev/null
        finish_run
        continue
    fi
    init=$(children_of "$namespace")
    until_true 60 one_child "$init" || fail "$name: the namespace runs no configurator"
    pid=$(children_of "$init")
    caught=$(awk '$1 == "SigCgt:" { print $2 }' "/proc/$pid/status")
    ignoring=$(awk '$1 == "SigIgn:" { print $2 }' "/proc/$pid/status")
    in_mask "$caught" "$(kill -l "$signal")" || fail "$name: not taken by the configurator (caught $caught)"
    if [[ -n $ignored ]]; then
        in_mask "$ignoring" "$(kill -l "$ignored")" && echo "ok: SIG$ignored ignored at start stays ignored" \
            || fail "SIG$ignored ignored at start is no longer ignored (ignored $ignoring, caught $caught)"
    fi
    own_cgroup=0
    configurators_cgroup=$(awk -F: '$1 == "0" { print $3 }' "/proc/$pid/cgroup")
    if [[ $configurators_cgroup =~ /drovak-[0-9]+-[0-9a-f]+$ ]]; then
        own_cgroup=1
        made_cgroups+=("$cgroup2$configurators_cgroup")
    fi
    expected_cgroup=0
    [[ $containment == cgroup ]] && expected_cgroup=$cgroup_kill_here
    [[ $own_cgroup == "$expected_cgroup" ]] || fail "$name: a cgroup of its own is $own_cgroup, expected $expected_cgroup"
    started=$(living | wc -l)
    ((started >= 8)) || fail "$name: only $started marked processes before the signal:"$'\n'"$(living)"

    if [[ -n $reader ]]; then
        # The reader stops reading and the pipe fills up: any write to it waits.
        kill -STOP "$reader"
        exec 8<> "$target"
        dd if=/dev/zero of=/proc/self/fd/8 bs=4096 count=1024 oflag=nonblock status=none 2>/dev/null
        exec 8>&-
    fi

    kill -"$signal" "$pid"
    expected=$((128 + $(kill -l "$signal")))
    if until_true 60 test -e "$status"; then
        rc=$(cat "$status")
        [[ $rc -eq $expected ]] && echo "ok: $name: the configurator ends with status $rc" \
            || fail "$name: status $rc, expected $expected; output:"$'\n'"$(cat "$out")"
    else
        fail "$name: the configurator has not ended"
        kill -KILL "$pid" 2>/dev/null
    fi

    if until_true 60 none_living; then
        echo "ok: $name: none of the $started processes of its command is left"
    else
        fail "$name: left behind:"$'\n'"$(living | head -20)"
    fi
    finish_run
    until_true 60 none_living || fail "$name: the end of the namespace left:"$'\n'"$(living | head -20)"
done

# Only the cgroups the configurators under test made: other configurators
# may run on the machine meanwhile, each with a cgroup of its own.
for made in "${made_cgroups[@]}"; do
    [[ ! -e $made ]] || fail "cgroup left behind: $made"
done

rm -rf "$tools"
if [[ $failures -ne 0 ]]; then
    echo "$failures signal check(s) failed"
    exit 1
fi
echo "signals: ok"
