#!/bin/bash
# A module may export its PAM entry points and nothing else (several of our
# modules share one process), must name the token library by its name, must
# share its process-wide state through the modules' state library (state of
# its own would not be seen by our other modules in the same process), and
# must not pull in Qt. With --state-library, that library is checked too: it
# exports its C interface (qzdv_*) and nothing else.
#
# Usage: module_symbols.sh [--state-library LIBRARY] MODULE...
set -u
status=0
if [[ ${1:-} == --state-library ]]; then
    state=$2
    shift 2
    exported=$(nm -D --defined-only "$state" | awk '{print $3}')
    [[ -n $exported ]] || { echo "FAIL: $state exports nothing"; status=1; }
    for symbol in $exported; do
        [[ $symbol == qzdv_* ]] || { echo "FAIL: $state exports $symbol"; status=1; }
    done
fi
for module in "$@"; do
    exported=$(nm -D --defined-only "$module" | awk '{print $3}')
    [[ -n $exported ]] || { echo "FAIL: $module exports nothing"; status=1; }
    for symbol in $exported; do
        [[ $symbol == pam_sm_* ]] || { echo "FAIL: $module exports $symbol"; status=1; }
    done
    grep -qx pam_sm_authenticate <<<"$exported" || { echo "FAIL: $module lacks pam_sm_authenticate"; status=1; }
    needed=$(readelf -d "$module" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
    grep -qx 'libqzPKCS11-2.so' <<<"$needed" || { echo "FAIL: $module does not need libqzPKCS11-2.so"; status=1; }
    grep -qx 'libqzdrovak-pam-state.so' <<<"$needed" \
        || { echo "FAIL: $module does not need libqzdrovak-pam-state.so"; status=1; }
    if grep -qi 'qt' <<<"$needed"; then
        echo "FAIL: $module needs Qt"
        status=1
    fi
done
[[ $status -eq 0 ]] && echo "module symbols: ok"
exit $status
