#!/bin/bash
# Inside dv-sandbox: p11-kit loads the emulator through a module file, and
# the store is the fixed directory that the sandbox makes private.
#   p11kit_module_test.sh QZEMU_CTL LIBRARY
set -euo pipefail
ctl=$1
lib=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

[[ -f /etc/.dv-sandbox ]] || fail "must run inside dv-sandbox"
unset QZPKCS11_EMULATOR_STORE
"$ctl" init
[[ -f /var/lib/qzpkcs11-emulator/state ]] || fail "the fixed store path was not used"
slot=$("$ctl" add-reader)
"$ctl" add-token --slot-id "$slot" --label "p11-kit token"

printf 'module: %s\n' "$lib" > /usr/share/p11-kit/modules/qzemu.module
out=$(p11-kit list-modules 2>&1)
module=$(grep -A3 '^qzemu:' <<<"$out" || true)
grep -qF 'library-manufacturer: Pellmar Labs' <<<"$module" || { echo "$out"; fail "module not listed"; }
grep -qF 'token: p11-kit token' <<<"$out" || { echo "$out"; fail "token not listed"; }
echo "p11-kit: OK"
