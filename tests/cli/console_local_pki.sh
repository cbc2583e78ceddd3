#!/bin/bash
# Local certificate logon set up from the shell, inside dv-sandbox: a
# signing identity on the stand-in token, its id read the way an
# administrator reads it (pkcs11-tool -O), qzdrovak --local-pki-install
# binding it to an account and switching the PAM stack, then a real logon
# through the product's certificate module with pamtester.
#
# Usage: console_local_pki.sh QZDROVAK QZEMU_CTL SOURCE_DIR PKI_MODULE IDENTITY_TOOL TOKEN_LIBRARY
set -u
qz=$1 ctl=$2 src=$3 pki_module=$4 identity_tool=$5 token_library=$6
service_files=$src/pam/service-files
cache=/usr/local/etc/qzdrovak/authlocal.cache.ini
pin=24681357
failures=0

[[ -f /etc/.dv-sandbox && ${DV_IN_SANDBOX:-} == 1 ]] || { echo "REFUSED: not inside dv-sandbox" >&2; exit 1; }
unset QZPKCS11_EMULATOR_STORE DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
export LC_ALL=ru_RU.UTF-8

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { if eval "$2"; then echo "ok: $1"; else fail "$1"; fi; }
run() { out=$("$qz" "$@" 2>&1); rc=$?; }
expect() {
    local what=$1 status=$2 text
    shift 2
    [[ $rc -eq $status ]] || { fail "$what: status $rc, expected $status:"$'\n'"$out"; return; }
    for text in "$@"; do
        grep -qF -- "$text" <<<"$out" || { fail "$what: no '$text' in:"$'\n'"$out"; return; }
    done
    echo "ok: $what"
}

useradd -m -G qz_local_pin bob || fail "useradd bob"
echo "bob:Bob-Pass-1" | chpasswd || fail "chpasswd bob"
sed "s#pam_qz_pki\.so#$pki_module#" "$service_files/qz-tf-auth" > /etc/pam.d/qz-tf-auth
printf '%s\n' '@include common-auth' 'account required pam_permit.so' > /etc/pam.d/dv-console
logon() { printf '%s\n' "$2" | pamtester dv-console "$1" authenticate >/dev/null 2>&1; }

"$ctl" init || fail "store init"
slot=$("$ctl" add-reader) || fail "add-reader"
"$ctl" add-token --slot-id "$slot" --model "Orvane Lumen" --serial 0A1B2C3D --label CONSOLE --user-pin "$pin" \
    || fail "add-token"
"$identity_tool" "$slot" "$pin" "Orvane Lumen" bob-cert bob > /tmp/first-token.pem || fail "identity for bob"
# A second token holding the same CKA_ID: the first token of the list wins.
slot2=$("$ctl" add-reader) || fail "add-reader 2"
"$ctl" add-token --slot-id "$slot2" --model "Orvane Lumen" --serial 0A1B2C3E --label SECOND --user-pin "$pin" \
    || fail "add-token 2"
"$identity_tool" "$slot2" "$pin" "Orvane Lumen" bob-cert bob > /tmp/second-token.pem || fail "second identity"
cert_id=$(pkcs11-tool --module "$token_library" -O 2>/dev/null | awk '/ID:/ { print $2; exit }')
[[ -n $cert_id ]] || fail "pkcs11-tool lists no certificate id"
pam_before=$(cat /etc/pam.d/common-auth)

# Refusals leave the PAM stack as it was.
run --local-pki-install --local-user-name nobody-here --local-cert-id "$cert_id" --qz-greeter-eject-action 0
expect "unknown account" 2 "Пользователь не существует: nobody-here"
run --local-pki-install --local-user-name bob --local-cert-id 00ff --qz-greeter-eject-action 0
expect "certificate id not on any token" 2 "Не удалось найти выбранный сертификат на токене, certId:00ff"
check "PAM stack untouched by the refusals" '[[ $(cat /etc/pam.d/common-auth) == "$pam_before" ]]'
check "no bound file after the refusals" '[[ ! -e /home/bob/.eid/authorized_certificates ]]'

"$ctl" add-fault --function C_Initialize --rv 5 > /dev/null
run --local-pki-install --local-user-name bob --local-cert-id "$cert_id" --qz-greeter-eject-action 0
expect "token library refuses to initialise" 2 "Ошибка инициализации единой библиотеки. Код возврата:"
"$ctl" clear-faults > /dev/null

logon bob "$pin" && fail "certificate logon before the console set it up"
run --local-pki-install --local-user-name bob --local-cert-id "$cert_id" --qz-greeter-eject-action 0
expect "local PKI set-up" 0 "Удаленная установка локальной аутентификации с PKI [Успех]" \
    "Действия при извлечении электронного ключа Orvane - Бездействие"
check "the certificate of the first token was bound" \
    'openssl x509 -in /tmp/first-token.pem -noout -fingerprint -sha1 | grep -qF "$(openssl x509 -in /home/bob/.eid/authorized_certificates -noout -fingerprint -sha1)"'
check "the first token's certificate is not the second's" \
    '! cmp -s /tmp/first-token.pem /tmp/second-token.pem'
check "bound file belongs to bob, mode 644" \
    '[[ $(stat -c "%U %a" /home/bob/.eid/authorized_certificates) == "bob 644" ]]'
fingerprint=$(openssl x509 -in /home/bob/.eid/authorized_certificates -noout -fingerprint -sha1 | cut -d= -f2 | tr -d :)
check "cache holds bob's fingerprint" 'grep -q "^bob=$fingerprint" "$cache"'
check "PAM stack switched to the certificate logon" 'head -1 /etc/pam.d/common-auth | grep -q "include qz-tf-auth$"'
check "logon with the PIN through the certificate module" 'logon bob "$pin"'
check "a wrong PIN is refused" '! logon bob 00000000'

# Binding again replaces the one certificate.
run --local-pki-install --local-user-name bob --local-cert-id "$cert_id" --qz-greeter-eject-action 0
expect "binding again" 0 "[Успех]"
check "still one certificate in the file" '[[ $(grep -c "BEGIN CERTIFICATE" /home/bob/.eid/authorized_certificates) == 1 ]]'

if [[ $failures -ne 0 ]]; then
    echo "$failures local PKI console check(s) failed"
    exit 1
fi
echo "local PKI from the console: ok"
