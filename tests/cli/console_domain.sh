#!/bin/bash
# The network modes set up from the shell on a workstation joined to a real
# Samba Active Directory domain (dv-domain around dv-sandbox): the missing
# packages report, network logon with the password on the token ending in a
# PIN logon of a domain user through SSSD, network certificate logon with
# root certificate files, and the one-time-password settings added to it
# with the greeter defaults behind each mode.
#
# Usage: console_domain.sh QZDROVAK QZEMU_CTL SOURCE_DIR NOPKI_MODULE OTP_MODULE
set -u
qz=$1 ctl=$2 src=$3 nopki_module=$4 otp_module=$5
service_files=$src/pam/service-files
workstation=$src/tests/domain/dv-domain-workstation
pin=24681357
failures=0

[[ -f /etc/.dv-sandbox && -n ${DV_DOMAIN_STATE:-} ]] || { echo "REFUSED: not inside dv-domain and dv-sandbox" >&2; exit 1; }
unset QZPKCS11_EMULATOR_STORE DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
export LC_ALL=ru_RU.UTF-8
user_password=$(cat "$DV_DOMAIN_STATE/user-password")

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
count() { grep -cF -- "$1" <<<"$out"; }
on_dc() { nsenter -t "$(cat "$DV_DOMAIN_STATE/dc.pid")" -m -u -n -- bash -c "$1"; }
logon() { printf '%s\n' "$2" | pamtester dv-console "$1" authenticate >/dev/null 2>&1; }

"$workstation" join dv-console || { echo "the workstation could not join the test domain"; exit 1; }
trap '"$workstation" stop' EXIT

# The product's services with the modules' build paths, as its package
# installs them; a pamtester service on the distribution's stack.
sed -e "s#pam_qz_nopki\.so#$nopki_module#" -e "s#pam_qz_otp\.so#$otp_module#" \
    "$service_files/qz-tf-net-auth_nopki" > /etc/pam.d/qz-tf-net-auth_nopki
printf '%s\n' '@include common-auth' 'account required pam_permit.so' > /etc/pam.d/dv-console

# A recording stand-in for the greeter's theme tool.
tools=$(mktemp -d /tmp/dv-console-tools.XXXXXX)
printf '#!/bin/sh\necho "qz-greeter.py $*" >> /tmp/dv-console-theme.log\n' > "$tools/qz-greeter.py"
chmod 755 "$tools" "$tools/qz-greeter.py"
export PATH="$tools:$PATH"

run --missing-deps
expect "missing packages of the joined domain" 0
check "the domain was recognised" '! grep -qF "Рабочая станция не введена в домен" <<<"$out"'

# ---- Network logon with the password on the token.
"$ctl" init || fail "store init"
slot=$("$ctl" add-reader) || fail "add-reader"
"$ctl" add-token --slot-id "$slot" --model "Orvane Lumen" --serial 0A1B2C3D --label DOMAIN --user-pin "$pin" \
    || fail "add-token"
run --network-no-pki-install
expect "network no-PKI set-up" 0 "Конфигурирование успешно завершено, требуется перезагрузка"
# The executor's success line comes after the jobs behind it.
check "no-PKI: its success line after the greeter defaults" \
    '[[ $(grep -nF "Действия при извлечении электронного ключа Orvane" <<<"$out" | cut -d: -f1) -lt $(grep -nF "сетевой аутентификации без PKI [Успех]" <<<"$out" | cut -d: -f1) ]]'
check "no-PKI: the service file tests the domain's groups" 'grep -q "qz_net_pin@example.test" /etc/pam.d/qz-tf-net-auth_nopki'
on_dc "samba-tool group addmembers qz_net_pin dvalice" >/dev/null || fail "dvalice into qz_net_pin"
"$workstation" restart-sssd || fail "SSSD restart"
run --generate-profile --slot-id "$(printf '%x' "$slot")" --pin "$pin" --profile-user dvalice \
    --password "$user_password" --domain EXAMPLE
expect "network profile on the token" 0 "Профиль успешно создан"
check "PIN logon of a domain user" 'logon dvalice "$pin"'
check "a wrong PIN is refused" '! logon dvalice 00000000'
check "PIN only: the password is refused" '! logon dvalice "$user_password"'

# ---- Network certificate logon with root certificate files.
mkdir -p /etc/pki/nssdb
[[ -e /etc/pki/nssdb/cert9.db ]] || certutil -N -d sql:/etc/pki/nssdb --empty-password || fail "NSS database"
for name in first second; do
    openssl req -x509 -newkey rsa:2048 -nodes -keyout "/tmp/$name.key" -out "/tmp/$name.pem" \
        -subj "/CN=Console $name CA" -days 2 >/dev/null 2>&1 || fail "CA $name"
done
rm -f /tmp/dv-console-theme.log
run --network-install --cert /tmp/first.pem /tmp/second.pem
expect "network PKI set-up, two root files after one --cert" 0 \
    "Удаленная установка сетевой аутентификации с PKI [Успех]"
check "both roots in SSSD's CA file" \
    'grep -c "BEGIN CERTIFICATE" /etc/sssd/pki/sssd_auth_ca_db.pem | grep -qx 2'
check "sssd.conf asks for certificate logon" 'grep -q "pam_cert_auth *= *True" /etc/sssd/sssd.conf'
check "no Kerberos ticket left behind" '! klist -s 2>/dev/null'

# ---- The same with the one-time-password settings added.
rm -f /tmp/dv-console-theme.log
run --network-install --cert /tmp/first.pem --additional-otp --otp-server otp.example.test --otp-port 443 \
    --otp-protocol HTTPS --otp-systemId Drovak --otp-path-to-api-endpoint /KelvorEngine/rest
expect "network PKI with additional OTP" 0 "Удаленная установка OTP аутентификации [Успех]"
check "greeter defaults after each mode: theme twice" '[[ $(grep -c "qz-greeter.py -s on" /tmp/dv-console-theme.log) == 2 ]]'
check "greeter defaults after each mode: action twice" \
    '[[ $(count "Действия при извлечении электронного ключа Orvane - Блокировать сессию пользователя") == 2 ]]'
check "OTP settings written" 'grep -qx "currentPathToApiEndpoint=/KelvorEngine/rest" /usr/local/etc/qzdrovak/otp-auth.conf'
check "certificate logon kept, no OTP logon switched on" '! grep -q "otp" /etc/pam.d/common-auth'

rm -rf "$tools" /tmp/dv-console-theme.log /tmp/first.* /tmp/second.*
if [[ $failures -ne 0 ]]; then
    echo "$failures domain console check(s) failed"
    exit 1
fi
echo "network modes from the console: ok"
