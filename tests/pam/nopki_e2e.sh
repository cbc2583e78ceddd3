#!/bin/bash
# End-to-end no-PKI logon through the real PAM stack, inside dv-sandbox:
# real users and policy groups, the product's service file included at the
# head of common-auth as the configurator includes it, pam_unix checking the
# password handed on from the token, and pamtester answering the prompts
# from standard input.
#
# The network file runs too, with the domain's password module played by
# pam_unix and the one-time password module by the probe (which succeeds as
# the real one does where no OTP is set up), to prove its jumps and groups.
#
# Usage: nopki_e2e.sh MODULE PROFILE_TOOL QZEMU_CTL SOURCE_DIR PROBE_MODULE
set -u
module=$1 profile_tool=$2 ctl=$3 src=$4 probe=$5
service_files=$src/pam/service-files
pin=24681357
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

[[ -f /etc/.dv-sandbox && ${DV_IN_SANDBOX:-} == 1 ]] || { echo "REFUSED: not inside dv-sandbox" >&2; exit 1; }
unset QZPKCS11_EMULATOR_STORE

# The install step's groups, twice: the second run must leave them alone.
"$service_files/create-policy-groups.sh" || fail "creating the policy groups"
"$service_files/create-policy-groups.sh" || fail "creating the policy groups a second time"
for g in qz_local_pin qz_local_pass qz_net_pin qz_net_pass; do
    getent group "$g" >/dev/null || fail "group $g missing"
done

# user PIN-group PASS-group account-password
add_user() {
    local user=$1 groups=$2 password=$3
    useradd -m ${groups:+-G "$groups"} "$user" || fail "useradd $user"
    echo "$user:$password" | chpasswd || fail "chpasswd $user"
}
add_user alice qz_local_pin,qz_local_pass Alice-Pass-1
add_user bob qz_local_pin Bob-Pass-1
add_user carol qz_local_pin,qz_local_pass Carol-Pass-1
add_user dave qz_local_pin Dave-Pass-1
add_user erin qz_local_pass Erin-Pass-1
add_user frank "" Frank-Pass-1
add_user grace qz_local_pin,qz_local_pass Grace-Pass-1
add_user nina qz_net_pin,qz_net_pass Nina-Pass-1
add_user oleg qz_net_pin Oleg-Pass-1
add_user pavel qz_net_pass Pavel-Pass-1

sed "s#pam_qz_nopki\.so#$module#" "$service_files/qz-tf-auth_nopki" > /etc/pam.d/qz-tf-auth_nopki
sed -i '1i auth include qz-tf-auth_nopki' /etc/pam.d/common-auth
printf '%s\n' '@include common-auth' 'account required pam_permit.so' > /etc/pam.d/dv-e2e
sed -e "s#pam_qz_nopki\.so#$module#" -e "s#pam_sss\.so#pam_unix.so#" -e "s#pam_qz_otp\.so#$probe#" \
    "$service_files/qz-tf-net-auth_nopki" > /etc/pam.d/qz-tf-net-auth_nopki
# The same with a one-time password check that refuses everybody.
sed -e "s#pam_qz_nopki\.so#$module#" -e "s#pam_sss\.so#pam_unix.so#" -e "s#pam_qz_otp\.so#$probe rc=9#" \
    "$service_files/qz-tf-net-auth_nopki" > /etc/pam.d/qz-tf-net-auth_nopki-otp-refusing
for file in qz-tf-net-auth_nopki qz-tf-net-auth_nopki-otp-refusing; do
    printf '%s\n' "auth include $file" 'auth [success=1 default=ignore] pam_unix.so nullok' \
        'auth requisite pam_deny.so' 'auth required pam_permit.so' 'account required pam_permit.so' \
        > "/etc/pam.d/dv-e2e-${file#qz-tf-}"
done

host_label=$(hostname | cut -d. -f1 | tr '[:lower:]' '[:upper:]')
"$ctl" init || fail "store init"
slot=$("$ctl" add-reader) || fail "add-reader"
"$ctl" add-token --slot-id "$slot" --model "Orvane Lumen" --serial 0A1B2C3D --label "E2E" --user-pin "$pin" \
    || fail "add-token"
"$profile_tool" "$slot" "$pin" alice "$host_label" Alice-Pass-1 || fail "profile alice"
"$profile_tool" "$slot" "$pin" bob "$host_label" Bob-Pass-1 || fail "profile bob"
"$profile_tool" "$slot" "$pin" erin "$host_label" Erin-Pass-1 || fail "profile erin"
# The account password changed since the profile was written.
"$profile_tool" "$slot" "$pin" grace "$host_label" Grace-Old-Pass || fail "profile grace"
domain=$(hostname | cut -d. -f2- | tr '[:lower:]' '[:upper:]')
"$profile_tool" "$slot" "$pin" nina "$domain" Nina-Pass-1 || fail "profile nina"
"$profile_tool" "$slot" "$pin" pavel "$domain" Pavel-Pass-1 || fail "profile pavel"

# expect USER ANSWER success|failure WHAT [SERVICE]
expect() {
    local user=$1 answer=$2 want=$3 what=$4 service=${5:-dv-e2e} out rc
    out=$(printf '%s\n' "$answer" | pamtester "$service" "$user" authenticate 2>&1)
    rc=$?
    if [[ $want == success && $rc -ne 0 ]]; then
        fail "$what: $out"
    elif [[ $want == failure && $rc -eq 0 ]]; then
        fail "$what: logged on"
    else
        echo "ok: $what"
    fi
}

expect alice "$pin" success "PIN and password policy, right PIN: the password from the token passes pam_unix"
expect alice 00000000 failure "wrong PIN"
expect alice Alice-Pass-1 failure "the account password typed as the PIN"
expect bob "$pin" success "PIN-only policy with the token"
expect carol Carol-Pass-1 success "no profile on the token: the password"
expect dave Dave-Pass-1 failure "PIN-only policy without a profile never falls back to the password"
expect erin Erin-Pass-1 success "password-only policy: the token is not consulted"
expect erin "$pin" failure "password-only policy: the PIN is no password"
expect frank Frank-Pass-1 success "no policy group: the password as before"
expect grace "$pin" failure "a stale password on the token is refused, not retried as a password"

expect nina "$pin" success "network: right PIN, the domain password from the token" dv-e2e-net-auth_nopki
expect nina 00000000 failure "network: wrong PIN" dv-e2e-net-auth_nopki
expect oleg Oleg-Pass-1 failure "network PIN-only policy without a profile" dv-e2e-net-auth_nopki
expect pavel Pavel-Pass-1 success "network password-only policy with a profile: the password" dv-e2e-net-auth_nopki
expect alice Alice-Pass-1 success "local groups do not count for the network file" dv-e2e-net-auth_nopki
expect pavel Pavel-Pass-1 failure "network: the one-time password check guards the password road" \
    dv-e2e-net-auth_nopki-otp-refusing
expect frank Frank-Pass-1 failure "network: the one-time password check guards users in no group" \
    dv-e2e-net-auth_nopki-otp-refusing
expect nina "$pin" success "network: the token road ends before the one-time password check" \
    dv-e2e-net-auth_nopki-otp-refusing

if [[ $failures -ne 0 ]]; then
    echo "$failures end-to-end check(s) failed"
    exit 1
fi
echo "no-PKI end-to-end logon: ok"
