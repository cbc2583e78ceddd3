#!/bin/bash
# A module may export its PAM entry points and nothing else (several of our
# modules share one process), must name the token library by its name, and
# must not pull in Qt.
#
# Usage: module_symbols.sh MODULE...
set -u
status=0
for module in "$@"; do
    exported=$(nm -D --defined-only "$module" | awk '{print $3}')
    [[ -n $exported ]] || { echo "FAIL: $module exports nothing"; status=1; }
    for symbol in $exported; do
        [[ $symbol == pam_sm_* ]] || { echo "FAIL: $module exports $symbol"; status=1; }
    done
    grep -qx pam_sm_authenticate <<<"$exported" || { echo "FAIL: $module lacks pam_sm_authenticate"; status=1; }
    needed=$(readelf -d "$module" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
    grep -qx 'libqzPKCS11-2.so' <<<"$needed" || { echo "FAIL: $module does not need libqzPKCS11-2.so"; status=1; }
    if grep -qi 'qt' <<<"$needed"; then
        echo "FAIL: $module needs Qt"
        status=1
    fi
done
[[ $status -eq 0 ]] && echo "module symbols: ok"
exit $status
