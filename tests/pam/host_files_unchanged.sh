#!/bin/bash
# Runs a command (a sandboxed test) and fails when this machine's account
# files changed meanwhile: the tests rewrite their private copies only.
#
# Usage: host_files_unchanged.sh COMMAND [ARG...]
set -u
files=(/etc/shadow /etc/shadow- /etc/group /etc/group- /etc/gshadow /etc/passwd)
sums() { for f in "${files[@]}"; do [[ -e $f ]] && sha256sum "$f" && stat -c '%n %a %u %g %i' "$f"; done; }
before=$(sums)
"$@"
rc=$?
after=$(sums)
if [[ $before != "$after" ]]; then
    echo "FAIL: the host's account files changed"
    diff <(echo "$before") <(echo "$after")
    exit 1
fi
exit $rc
