# Sourced by tests that cover /tmp and /home with a tmpfs of their own in a
# private mount namespace: the trees they are given (a CI clone, its build)
# may themselves live under /tmp or /home, so they are reached through a view
# of the whole file system taken before anything is covered.
#
# hold_root: sets $held to that view; a path P given to the test is then
# "$held$P". The view goes when the script ends.
hold_root() {
    held=$(mktemp -d /run/dv-held-root.XXXXXX)
    mount --rbind / "$held" || { echo "FAIL: no view of the file system at $held"; exit 1; }
    trap 'umount -lR "$held" 2>/dev/null; rmdir "$held" 2>/dev/null' EXIT
}
