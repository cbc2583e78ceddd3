#!/bin/bash
# A checkout under /tmp, /home or root's home, where a newcomer clones, is
# hidden by the sandbox's own /tmp, /home and /root: the sandbox run from it
# must still see the kept trees and a token store inside them, through the
# token library as the configurator sees it, and a copy of the session's X
# cookie kept there, while /tmp, /home and /root stay private.
#
# The checkout is the source tree bound under each inside a private mount
# namespace of the test's own, over tmpfs, so the host's are never written.
#
# Usage: sandbox_kept_trees.sh SOURCE_DIR QZEMU_CTL TOKEN_LIBRARY
set -u
src=$1 ctl=$2 lib=$3
fail() { echo "FAIL: $*"; exit 1; }
[[ $(id -u) -eq 0 ]] || fail "needs root (mount namespaces)"
command -v pkcs11-tool >/dev/null || fail "pkcs11-tool (opensc) is missing"

if [[ -z ${DV_KEPT_TREES_OUTER:-} ]]; then
    export DV_KEPT_TREES_OUTER=1
    exec unshare --mount --propagation private "$0" "$@"
fi
source "$(dirname "$0")/held_root.sh"
hold_root
src=$held$src ctl=$held$ctl lib=$held$lib

failures=0
for base in /tmp /home /root; do
    mount -t tmpfs -o mode=0755 dv-kept-trees "$base" || fail "tmpfs over $base"
    clone=$base/newcomer/drovak
    mkdir -p "$clone" "$base/newcomer/build"
    mount --bind "$src" "$clone" || fail "binding the source tree under $base"
    store=$base/newcomer/build/token-store
    label="Kept under $base"
    "$ctl" --store "$store" init >/dev/null || fail "store init"
    slot=$("$ctl" --store "$store" add-reader) || fail "add-reader"
    "$ctl" --store "$store" add-token --slot-id "$slot" --label "$label" >/dev/null || fail "add-token"
    touch "$base/outside-only"
    # The session's X cookie where root's or a user's session keeps it.
    echo cookie > "$base/.Xauthority"

    inside=$(DISPLAY=:0 XAUTHORITY=$base/.Xauthority "$clone/tests/sandbox/dv-sandbox" --distro astra --keep "$clone" --keep "$base/newcomer/build" \
        --token-store "$store" -- bash -c '
            env -u QZPKCS11_EMULATOR_STORE pkcs11-tool --module "$1" --list-token-slots 2>&1
            [[ -f $2/tests/sandbox/dv-sandbox ]] && echo "source tree kept"
            [[ -e $3/outside-only ]] || echo "private $3"
            systemctl reboot && grep -q "systemctl reboot" "$DV_SANDBOX_LOG" && echo "recorders in place"
            [[ $(cat "$XAUTHORITY") == cookie ]] && echo "X cookie along"
        ' check "$lib" "$clone" "$base" 2>&1)
    for want in "token label *: $label" "source tree kept" "private $base" "recorders in place" "X cookie along"; do
        if ! grep -q -- "$want" <<<"$inside"; then
            echo "FAIL: checkout under $base: no \"$want\" in:"
            echo "$inside"
            failures=$((failures + 1))
        fi
    done
done
[[ $failures -eq 0 ]] || exit 1
echo "kept trees under /tmp, /home and /root: ok"
