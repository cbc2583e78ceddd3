# Shared by the shell tests that end a program and everything it started:
# which of those processes still live, and a bounded wait for a condition.
# Source it after setting mark_name and mark: the run passes
# "$mark_name=$mark" in the environment of what it starts, and every process
# started from there keeps it, however far it went from its parent.

# The processes that carry the run's mark, one "pid command" a line; ended
# ones waiting for their parent to read them are not counted.
living() {
    local environ pid state
    for environ in $(grep -lzxF "$mark_name=$mark" /proc/[0-9]*/environ 2>/dev/null); do
        pid=${environ#/proc/}
        pid=${pid%/environ}
        state=$(awk '{ print $3 }' "/proc/$pid/stat" 2>/dev/null) || continue
        [[ $state == Z ]] || echo "$pid $(tr '\0' ' ' < "/proc/$pid/cmdline" 2>/dev/null)"
    done
}

none_living() { [[ -z $(living) ]]; }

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
