#!/bin/bash
# The configurator's own cost on a machine with many processes: --help, and
# a console job that runs a few commands (--missing-deps, with a realm
# stand-in that names an Active Directory domain), each with N sleeping
# processes besides (1,500 by default). The configurator looks after the
# processes it starts; what it reads for that should grow with its own
# children, not with the machine's processes. For each configurator given
# (this build's and, to compare, an earlier one) it prints the system calls
# of one run under strace -f (a count that a busy machine does not blur),
# the /proc/PID/stat files opened among them, and the medians of the wall
# time and the processor time of DV_BENCH_RUNS runs (20 by default). Run by hand, inside dv-sandbox, as
# the many_processes_bench runner in the build tree does.
#
# Usage: many_processes_bench.sh QZDROVAK [QZDROVAK...]   (inside dv-sandbox, without realm)
set -u

[[ -f /etc/.dv-sandbox && ${DV_IN_SANDBOX:-} == 1 ]] || { echo "REFUSED: not inside dv-sandbox" >&2; exit 1; }
(($# >= 1)) || { echo "usage: $0 QZDROVAK [QZDROVAK...]" >&2; exit 2; }
command -v strace >/dev/null || { echo "strace is missing" >&2; exit 2; }
unset DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=offscreen

processes=${DV_BENCH_PROCESSES:-1500}
runs=${DV_BENCH_RUNS:-20}

work=$(mktemp -d /tmp/dv-bench.XXXXXX)
sleepers=()
finish() {
    ((${#sleepers[@]} == 0)) || kill "${sleepers[@]}" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap finish EXIT

cat > "$work/realm" <<'TOOL'
#!/bin/bash
[[ ${1:-} == list ]] && printf 'example.com\n  type: kerberos\n  realm-name: EXAMPLE.COM\n  server-software: active-directory\n  client-software: sssd\n  configured: kerberos-member\n'
exit 0
TOOL
chmod 755 "$work/realm"
export PATH=$work:$PATH

for ((i = 0; i < processes; ++i)); do
    sleep 3600 &
    sleepers+=($!)
done
echo "processes on the machine: $(ls -d /proc/[0-9]* | wc -l) ($processes sleeping ones started here)"

# The total of system calls in one traced run of "$@".
syscalls() {
    strace -f -qq -c -o "$work/count" "$@" >/dev/null 2>&1 </dev/null
    awk '$NF == "total" { print $4 }' "$work/count"
}

# The /proc/PID/stat files one traced run of "$@" opens.
stat_opens() {
    strace -f -qq -e trace=openat -o "$work/opens" "$@" >/dev/null 2>&1 </dev/null
    grep -cE '"/proc/[0-9]+/stat"' "$work/opens"
}

# One run of "$@": its wall time and its processor time (user and system,
# with the commands it ran), in milliseconds.
timed() {
    local TIMEFORMAT='%3R %3U %3S'
    { time "$@" >/dev/null 2>&1 </dev/null; } 2>&1 | awk '{ printf "%d %d\n", $1 * 1000, ($2 + $3) * 1000 }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

jobs=(--help --missing-deps)
# The runs go round the configurators and jobs, so that a machine that gets
# busier or quieter meanwhile weighs on each alike.
for ((run = 0; run < runs; ++run)); do
    for ((q = 1; q <= $#; ++q)); do
        for job in "${jobs[@]}"; do
            timed "${!q}" "$job" >> "$work/times.$q$job"
        done
    done
done

printf '%-50s %-14s %12s %10s %10s %10s\n' configurator job "system calls" "stat opens" "wall ms" "CPU ms"
for ((q = 1; q <= $#; ++q)); do
    for job in "${jobs[@]}"; do
        printf '%-50s %-14s %12s %10s %10s %10s\n' "${!q}" "$job" "$(syscalls "${!q}" "$job")" "$(stat_opens "${!q}" "$job")" \
            "$(cut -d' ' -f1 "$work/times.$q$job" | median)" "$(cut -d' ' -f2 "$work/times.$q$job" | median)"
    done
done
