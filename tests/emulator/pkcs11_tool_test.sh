#!/bin/bash
# OpenSC's pkcs11-tool against the token emulator, one case per run:
#   pkcs11_tool_test.sh QZEMU_CTL LIBRARY CASE
set -euo pipefail

ctl=$1
lib=$2
case_name=$3

store_root=$(mktemp -d)
trap 'rm -rf "$store_root"' EXIT
export QZPKCS11_EMULATOR_STORE=$store_root/store
user_pin=12345678
so_pin=87654321

fail() { echo "FAIL: $*" >&2; exit 1; }
p11() { pkcs11-tool --module "$lib" "$@" 2>&1; }
expect() { # expect TEXT OUTPUT
    grep -qF -- "$1" <<<"$2" || { echo "$2" >&2; fail "expected '$1'"; }
}

"$ctl" init
rsa=$("$ctl" add-reader)
gost=$("$ctl" add-reader --slot-id 0x40)
"$ctl" add-token --slot-id "$rsa" --label "RSA token" --serial 00000000000ABCDE
"$ctl" add-token --slot-id "$gost" --model "Orvane GOST 2.0"
slot=$(printf '0x%x' "$rsa")

case $case_name in
list)
    out=$(p11 --list-slots)
    expect "Slot 0 ($slot): Pellmar Orvane Reader 0" "$out"
    expect "token model        : Orvane Lumen" "$out"
    expect "serial num         : 00000000000ABCDE" "$out"
    expect "Slot 1 (0x40)" "$out"
    out=$(p11 --list-token-slots)
    expect "token label        : RSA token" "$out"
    out=$(p11 --slot "$slot" --list-mechanisms)
    expect "RSA-PKCS-KEY-PAIR-GEN, keySize={1024,2048}" "$out"
    expect "SHA256-RSA-PKCS" "$out"
    expect "SHA1-RSA-PKCS" "$out"
    expect "RSA-PKCS, keySize={1024,2048}, hw, sign" "$out"
    out=$(p11 --slot 0x40 --list-mechanisms)
    expect "GOSTR3410-KEY-PAIR-GEN" "$out"
    out=$(p11 --slot "$slot" --list-objects)
    [[ $out != *"Object"* ]] || fail "a fresh token lists objects"
    ;;
keypairgen)
    out=$(p11 --slot "$slot" --login --pin $user_pin --keypairgen --key-type rsa:2048 --id 01 --label k1)
    expect "Public Key Object; RSA 2048 bits" "$out"
    out=$(p11 --slot "$slot" --login --pin $user_pin --list-objects)
    expect "Private Key Object; RSA" "$out"
    expect "never extractable" "$out"
    # Without login the private key stays hidden.
    out=$(p11 --slot "$slot" --list-objects)
    [[ $out != *"Private Key Object"* ]] || fail "private key visible without login"
    expect "Public Key Object" "$out"
    ;;
test)
    p11 --slot "$slot" --login --pin $user_pin --keypairgen --key-type rsa:2048 --id 02 --label k2 >/dev/null
    out=$(p11 --slot "$slot" --login --pin $user_pin --test)
    expect "SHA256-RSA-PKCS: OK" "$out"
    expect "SHA1-RSA-PKCS: OK" "$out"
    expect "    RSA-PKCS: OK" "$out"
    expect "No errors" "$out"
    ;;
rawsign)
    # A caller that hashes by itself has the token pad and sign its DigestInfo;
    # openssl checks the result as a SHA-256 RSA signature of the data.
    p11 --slot "$slot" --login --pin $user_pin --keypairgen --key-type rsa:2048 --id 03 --label k3 >/dev/null
    work=$store_root/raw
    mkdir "$work"
    echo "logon challenge" >"$work/data"
    { printf '\x30\x31\x30\x0d\x06\x09\x60\x86\x48\x01\x65\x03\x04\x02\x01\x05\x00\x04\x20'
      openssl dgst -sha256 -binary "$work/data"; } >"$work/digestinfo"
    out=$(p11 --slot "$slot" --login --pin $user_pin --sign -m RSA-PKCS --id 03 -i "$work/digestinfo" \
              -o "$work/signature")
    expect "Using signature algorithm RSA-PKCS" "$out"
    p11 --slot "$slot" --read-object --type pubkey --id 03 -o "$work/public.der" >/dev/null
    openssl pkey -pubin -inform DER -in "$work/public.der" -out "$work/public.pem"
    out=$(openssl dgst -sha256 -verify "$work/public.pem" -signature "$work/signature" "$work/data" 2>&1)
    expect "Verified OK" "$out"
    ;;
pins)
    out=$(p11 --slot "$slot" --init-token --so-pin $so_pin --label "Formatted")
    expect "Token successfully initialized" "$out"
    expect 'label="Formatted"' "$("$ctl" list)"
    out=$(p11 --slot "$slot" --login --pin $user_pin --list-objects || true)
    expect "CKR_USER_PIN_NOT_INITIALIZED" "$out"
    out=$(p11 --slot "$slot" --login --login-type so --so-pin $so_pin --init-pin --new-pin 11112222)
    expect "User PIN successfully initialized" "$out"
    out=$(p11 --slot "$slot" --change-pin --pin 11112222 --new-pin 33334444)
    expect "PIN successfully changed" "$out"
    p11 --slot "$slot" --login --pin 33334444 --list-objects >/dev/null || fail "new PIN refused"
    out=$(p11 --slot "$slot" --login --pin 11112222 --list-objects || true)
    expect "CKR_PIN_INCORRECT" "$out"
    expect 'user-counter=9/10' "$("$ctl" dump --slot-id "$rsa")"
    ;;
hotplug)
    # Phase one lists slots on demand; phase two waits for slot events: the
    # removal made during phase one, then the insertion made while it waits.
    # The tool reads one line per step; each step is given once the tool
    # shows it has done the one before (its output unbuffered).
    mkfifo "$store_root/input"
    stdbuf -o0 timeout 60 pkcs11-tool --module "$lib" --test-hotplug <"$store_root/input" >"$store_root/output" 2>&1 &
    tool=$!
    trap 'kill "$tool" 2>/dev/null || true; rm -rf "$store_root"' EXIT
    exec 3>"$store_root/input"
    # shown COUNT TEXT: waits, a generous while at most, until TEXT has
    # appeared COUNT times in the tool's output.
    shown() {
        local waited
        for ((waited = 0; waited < 600; waited++)); do
            [[ $(grep -oF -- "$2" "$store_root/output" | wc -l) -ge $1 ]] && return 0
            kill -0 "$tool" 2>/dev/null || break
            sleep 0.1
        done
        cat "$store_root/output" >&2
        fail "the tool did not show '$2' $1 time(s)"
    }
    prompt="Please press return to continue, x to exit"
    shown 1 "$prompt"
    "$ctl" remove --slot-id "$rsa"
    echo >&3                 # phase one lists the slots: the reader is empty
    shown 2 "$prompt"
    echo x >&3               # on to phase two
    shown 3 "$prompt"
    echo >&3                 # the removal made in phase one is an event
    shown 4 "$prompt"
    echo >&3                 # now the tool waits for the next event
    shown 2 "Calling C_WaitForSlotEvent"
    "$ctl" insert --slot-id "$rsa"
    shown 5 "$prompt"
    echo x >&3
    exec 3>&-
    status=0
    wait "$tool" || status=$?
    out=$(cat "$store_root/output")
    [[ $status -eq 0 ]] || { echo "$out" >&2; fail "the tool ended with status $status"; }
    expect "Testing card detection using C_WaitForSlotEvent()" "$out"
    [[ $(grep -c "Calling C_WaitForSlotEvent: event on slot $slot" <<<"$out") -eq 2 ]] \
        || { echo "$out"; fail "expected two events on $slot"; }
    expect "($slot): Pellmar Orvane Reader 0
  (empty)" "$out"
    expect "token label        : RSA token" "$out"
    ;;
fork)
    out=$(p11 --slot "$slot" --test-fork)
    expect "Calling C_Initialize in forked child process" "$out"
    ;;
threads)
    out=$(p11 --test-threads IL:GI:SL:GI:SL --test-threads IL:SL:GI --test-threads IN:SL:SL)
    expect "all threads have ended with CKR_OK" "$out"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
echo "pkcs11-tool $case_name: OK"
