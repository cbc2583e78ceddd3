#!/bin/bash
# GOST signatures and certificates made by the emulator verify with the
# openssl command and the GOST engine.
#   gost_openssl_test.sh QZEMU_CTL SIGN_TOOL
set -euo pipefail
ctl=$1
sign_tool=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QZPKCS11_EMULATOR_STORE=$work/store
fail() { echo "FAIL: $*" >&2; exit 1; }

"$ctl" init
head -c 32 /dev/urandom > "$work/data"
for entry in "Orvane GOST 2.0:md_gost12_256" "Stellon GOST:md_gost94"; do
    model=${entry%%:*}
    digest=${entry##*:}
    slot=$("$ctl" add-reader)
    "$ctl" add-token --slot-id "$slot" --model "$model"
    "$sign_tool" "$slot" "$model" "$work/data" "$work/sig" "$work/cert.der"
    openssl x509 -engine gost -inform DER -in "$work/cert.der" -pubkey -noout > "$work/pub.pem" 2>/dev/null
    out=$(openssl dgst -engine gost -"$digest" -verify "$work/pub.pem" -signature "$work/sig" "$work/data" 2>&1)
    grep -qF "Verified OK" <<<"$out" || { echo "$out"; fail "$model signature does not verify"; }
    printf 'x' >> "$work/data"
    if openssl dgst -engine gost -"$digest" -verify "$work/pub.pem" -signature "$work/sig" "$work/data" \
        >/dev/null 2>&1; then
        fail "$model signature verifies over other data"
    fi
    text=$(openssl x509 -engine gost -inform DER -in "$work/cert.der" -noout -text 2>/dev/null)
    grep -qF "CA:FALSE" <<<"$text" || fail "$model certificate lacks CA:FALSE"
    grep -qF "Digital Signature" <<<"$text" || fail "$model certificate lacks digitalSignature"
    grep -qE "Subject: .*CN ?= ?GOST user" <<<"$text" || { echo "$text"; fail "$model subject"; }
done
echo "GOST: OK"
