#!/bin/bash
# End-to-end certificate logon through the real PAM stack, inside dv-sandbox:
# real users with bound certificate files in their homes, the policy groups,
# the product's service file included at the head of common-auth as the
# configurator includes it, pam_unix for the password road, and pamtester
# answering the prompts from standard input. The module runs in a fresh
# process each time, so it loads the GOST engine itself.
#
# The network file runs too, with the one-time password module played by
# the probe (succeeding as the real one does where no OTP is set up, or
# refusing everybody).
#
# Usage: pki_e2e.sh MODULE IDENTITY_TOOL QZEMU_CTL SOURCE_DIR PROBE_MODULE
set -u
module=$1 identity_tool=$2 ctl=$3 src=$4 probe=$5
service_files=$src/pam/service-files
pin=24681357
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

[[ -f /etc/.dv-sandbox && ${DV_IN_SANDBOX:-} == 1 ]] || { echo "REFUSED: not inside dv-sandbox" >&2; exit 1; }
unset QZPKCS11_EMULATOR_STORE

"$service_files/create-policy-groups.sh" || fail "creating the policy groups"

# user groups account-password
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
add_user gina qz_local_pin,qz_local_pass Gina-Pass-1
add_user hank qz_local_pin Hank-Pass-1
add_user nina qz_net_pin,qz_net_pass Nina-Pass-1
add_user oleg qz_net_pin Oleg-Pass-1
add_user pavel qz_net_pass Pavel-Pass-1
add_user quinn qz_net_pin,qz_net_pass Quinn-Pass-1

sed "s#pam_qz_pki\.so#$module#" "$service_files/qz-tf-auth" > /etc/pam.d/qz-tf-auth
sed -i '1i auth include qz-tf-auth' /etc/pam.d/common-auth
printf '%s\n' '@include common-auth' 'account required pam_permit.so' > /etc/pam.d/dv-e2e
sed -e "s#pam_qz_pki\.so#$module#" -e "s#pam_qz_otp\.so#$probe#" \
    "$service_files/qz-tf-net-auth" > /etc/pam.d/qz-tf-net-auth
sed -e "s#pam_qz_pki\.so#$module#" -e "s#pam_qz_otp\.so#$probe rc=9#" \
    "$service_files/qz-tf-net-auth" > /etc/pam.d/qz-tf-net-auth-otp-refusing
for file in qz-tf-net-auth qz-tf-net-auth-otp-refusing; do
    printf '%s\n' "auth include $file" 'auth [success=1 default=ignore] pam_unix.so nullok' \
        'auth requisite pam_deny.so' 'auth required pam_permit.so' 'account required pam_permit.so' \
        > "/etc/pam.d/dv-e2e-${file#qz-tf-}"
done

"$ctl" init || fail "store init"
slot=$("$ctl" add-reader) || fail "add-reader"
"$ctl" add-token --slot-id "$slot" --model "Orvane GOST 2.0" --serial 0A1B2C3D --label "E2E" --user-pin "$pin" \
    || fail "add-token"
# A token that is not plugged in when the users log on.
away=$("$ctl" add-reader) || fail "add-reader"
"$ctl" add-token --slot-id "$away" --model "Orvane Lumen" --serial 11111111 --label "Away" --user-pin "$pin" \
    || fail "add-token away"

# bind USER SLOT ID: a new identity on that token, bound to the user.
bind() {
    local user=$1 slot=$2 id=$3 home
    home=$(getent passwd "$user" | cut -d: -f6)
    mkdir -p "$home/.eid"
    "$identity_tool" "$slot" "$pin" "$4" "$id" "$user" > "$home/.eid/authorized_certificates" \
        || fail "identity for $user"
}
for user in alice bob erin nina oleg; do
    bind "$user" "$slot" "$user-cert" "Orvane GOST 2.0"
done
bind gina "$away" gina-cert "Orvane Lumen"
bind hank "$away" hank-cert "Orvane Lumen"
"$ctl" remove --slot-id "$away" || fail "pulling the away token"
rm "/home/oleg/.eid/authorized_certificates" # oleg's certificate is on the token, but not bound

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

expect alice "$pin" success "PIN and password policy, right PIN: the token's GOST signature verifies"
expect alice 00000000 failure "wrong PIN"
expect alice Alice-Pass-1 failure "the account password typed as the PIN"
expect bob "$pin" success "PIN-only policy with the token"
expect carol Carol-Pass-1 success "PIN and password policy without a bound certificate: the password"
expect dave Dave-Pass-1 failure "PIN-only policy without a bound certificate never falls back to the password"
expect erin Erin-Pass-1 success "password-only policy: the token is not consulted"
expect erin "$pin" failure "password-only policy: the PIN is no password"
expect frank Frank-Pass-1 success "no policy group: the password as before"
expect gina Gina-Pass-1 success "PIN and password policy, certificate on no token present: the password"
expect hank Hank-Pass-1 failure "PIN-only policy, certificate on no token present: no password either"

expect nina "$pin" success "network: right PIN" dv-e2e-net-auth
expect nina 00000000 failure "network: wrong PIN" dv-e2e-net-auth
expect oleg Oleg-Pass-1 failure "network PIN-only policy without a bound certificate" dv-e2e-net-auth
expect quinn Quinn-Pass-1 success "network PIN and password policy, no bound certificate and no SSSD: the password" \
    dv-e2e-net-auth
expect pavel Pavel-Pass-1 success "network password-only policy: the password" dv-e2e-net-auth
expect alice Alice-Pass-1 success "local groups do not count for the network file" dv-e2e-net-auth
expect pavel Pavel-Pass-1 failure "network: the one-time password check guards the password road" \
    dv-e2e-net-auth-otp-refusing
expect nina "$pin" success "network: the token road ends before the one-time password check" \
    dv-e2e-net-auth-otp-refusing

if [[ $failures -ne 0 ]]; then
    echo "$failures end-to-end check(s) failed"
    exit 1
fi
echo "certificate end-to-end logon: ok"
