#!/bin/bash
# End-to-end password change through the real passwd inside dv-sandbox: the
# product's no-PKI service file included at the head of common-password and
# common-auth as the configurator includes it, real users and groups, and
# passwd answered on its standard input the way the configurator's password
# dialogue answers it (PIN, "auto" or "manual", the password, the days).
# Afterwards the token must hold the account password: a no-PKI logon with
# the PIN passes pam_unix with it.
#
# Usage: nopki_chauthtok_e2e.sh MODULE PROFILE_TOOL QZEMU_CTL SOURCE_DIR
set -u
module=$1 profile_tool=$2 ctl=$3 src=$4
service_files=$src/pam/service-files
pin=24681357
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

[[ -f /etc/.dv-sandbox && ${DV_IN_SANDBOX:-} == 1 ]] || { echo "REFUSED: not inside dv-sandbox" >&2; exit 1; }
unset QZPKCS11_EMULATOR_STORE

"$service_files/create-policy-groups.sh" || fail "creating the policy groups"
add_user() {
    local user=$1 groups=$2 password=$3
    useradd -m ${groups:+-G "$groups"} "$user" || fail "useradd $user"
    echo "$user:$password" | chpasswd || fail "chpasswd $user"
}
add_user alice qz_local_pin,qz_local_pass Alice-Pass-1
add_user bob qz_local_pin,qz_local_pass Bob-Pass-1
add_user carol qz_local_pin,qz_local_pass Carol-Pass-1
add_user dave qz_local_pin,qz_local_pass Dave-Pass-1
add_user erin qz_local_pin,qz_local_pass Erin-Pass-1
add_user frank qz_local_pin,qz_local_pass Frank-Pass-1
add_user grace qz_local_pin,qz_local_pass Grace-Pass-1

sed "s#pam_qz_nopki\.so#$module#" "$service_files/qz-tf-auth_nopki" > /etc/pam.d/qz-tf-auth_nopki
sed -i '1i auth include qz-tf-auth_nopki' /etc/pam.d/common-auth
sed -i '1i password include qz-tf-auth_nopki' /etc/pam.d/common-password
printf '%s\n' '@include common-auth' 'account required pam_permit.so' > /etc/pam.d/dv-e2e
# The account password alone, to see which password the account has.
printf '%s\n' 'auth required pam_unix.so' 'account required pam_permit.so' > /etc/pam.d/dv-plain

host_label=$(hostname | cut -d. -f1 | tr '[:lower:]' '[:upper:]')
"$ctl" init || fail "store init"
slot=$("$ctl" add-reader) || fail "add-reader"
"$ctl" add-token --slot-id "$slot" --model "Orvane Lumen" --serial 0A1B2C3D --label "E2E" --user-pin "$pin" \
    || fail "add-token"
for user in alice bob dave erin frank grace; do
    "$profile_tool" "$slot" "$pin" "$user" "$host_label" "${user^}-Pass-1" || fail "profile $user"
done

# auth USER ANSWER SERVICE: whether pamtester authenticates
auth() { printf '%s\n' "$2" | pamtester "$3" "$1" authenticate >/dev/null 2>&1; }
expect_auth() {
    local user=$1 answer=$2 service=$3 want=$4 what=$5
    if auth "$user" "$answer" "$service"; then
        [[ $want == success ]] && ok "$what" || fail "$what: authenticated"
    else
        [[ $want == failure ]] && ok "$what" || fail "$what: refused"
    fi
}
max_days() { getent shadow "$1" | cut -d: -f5; }
in_group() { [[ ",$(getent group "$1" | cut -d: -f4)," == *",$2,"* ]]; }
# run_passwd WHAT success|failure COMMAND... < answers
run_passwd() {
    local what=$1 want=$2 out rc
    shift 2
    out=$("$@" 2>&1)
    rc=$?
    if [[ $want == success && $rc -ne 0 ]]; then
        fail "$what: $out"
    elif [[ $want == failure && $rc -eq 0 ]]; then
        fail "$what: passwd succeeded: $out"
    else
        ok "$what"
    fi
}

# Root, generated password: the token gets it, the account too, the user
# becomes PIN only and the maximum age is set.
printf '%s\n' "$pin" auto 30 | run_passwd "root, generated password" success passwd alice
expect_auth alice "$pin" dv-e2e success "generated: the no-PKI logon passes with the token's new password"
expect_auth alice Alice-Pass-1 dv-plain failure "generated: the old account password is gone"
[[ $(max_days alice) == 30 ]] && ok "generated: maximum age 30" || fail "generated: maximum age $(max_days alice)"
in_group qz_local_pin alice && ! in_group qz_local_pass alice && ok "generated: PIN only" \
    || fail "generated: groups $(id -nG alice)"
grpck_out=$(grpck -r 2>&1) && ok "generated: grpck finds group and gshadow in step" || fail "grpck: $grpck_out"

# Root, typed password and no maximum age.
printf '%s\n' "$pin" manual Typed-Bob-42 -1 | run_passwd "root, typed password" success passwd bob
expect_auth bob Typed-Bob-42 dv-plain success "typed: the account has the typed password"
expect_auth bob "$pin" dv-e2e success "typed: the no-PKI logon passes with it"
[[ -z $(max_days bob) ]] && ok "typed: no maximum age" || fail "typed: maximum age $(max_days bob)"
in_group qz_local_pass bob && ok "typed: policy kept" || fail "typed: groups $(id -nG bob)"

# No profile on the token: the distribution's own change as before.
printf '%s\n' New-Carol-1 New-Carol-1 | run_passwd "no profile: plain passwd" success passwd carol
expect_auth carol New-Carol-1 dv-plain success "no profile: the new account password"

# Refusals leave the account, the files and the token alone.
shadow_before=$(sha256sum /etc/shadow /etc/group)
printf '%s\n' 00000000 | run_passwd "wrong PIN" failure passwd dave
printf '%s\n' "$pin" manual short 30 | run_passwd "weak typed password" failure passwd dave
printf '%s\n' "$pin" | run_passwd "user's own change without expiry" failure runuser -u dave -- passwd
[[ $(sha256sum /etc/shadow /etc/group) == "$shadow_before" ]] && ok "refusals: shadow and group unchanged" \
    || fail "refusals: shadow or group changed"
expect_auth dave Dave-Pass-1 dv-plain success "refusals: neither the PIN nor an empty password became the password"
expect_auth dave "$pin" dv-e2e success "refusals: the token still holds the account password"

# chpasswd answers every question with the new password: for a user whose
# password is on the token it is refused without asking, however often it
# runs (a PIN attempt per run would lock the token), and the account stays;
# a user without a profile gets the distribution's change.
for run in 1 2 3 4 5 6 7 8 9 10 11 12; do
    out=$(echo "dave:Batch-Dave-9" | chpasswd 2>&1) && fail "chpasswd run $run changed dave: $out"
done
[[ $out == *"хранится в профиле на электронном ключе"* ]] && ok "chpasswd: refusal says why" \
    || fail "chpasswd: message: $out"
expect_auth dave Dave-Pass-1 dv-plain success "chpasswd: the account password of a token user is unchanged"
expect_auth dave "$pin" dv-e2e success "chpasswd: twelve runs spent no PIN attempt"
echo "carol:Batch-Carol-2" | chpasswd || fail "chpasswd for a user without a profile"
expect_auth carol Batch-Carol-2 dv-plain success "chpasswd: a user without a profile is changed as before"

# A user's own change of an expired password: old password from the token,
# the typed new one into the token and the account.
chage -d 0 erin || fail "chage erin"
printf '%s\n' "$pin" Fresh-Erin-77 | run_passwd "user, expired password" success runuser -u erin -- passwd -k
expect_auth erin Fresh-Erin-77 dv-plain success "expired: the account has the new password"
expect_auth erin "$pin" dv-e2e success "expired: the no-PKI logon passes with it"

# A change killed right after the token took the new password, before the
# account got it (the stand-in kills the process once the write is stored).
# Root's generated password for a user who then logs on with the PIN alone:
killed_write() { "$ctl" add-fault --function QZ_DV_WritePassword --rv kill-after --times 1 || fail "add-fault"; }
killed_write
printf '%s\n' "$pin" auto 30 | run_passwd "interrupted: root's change is killed" failure passwd frank
"$ctl" dump | grep -q "qz-tf-auth previous password" && ok "interrupted: the token kept the previous password" \
    || fail "interrupted: no previous password kept on the token"
expect_auth frank Frank-Pass-1 dv-plain success "interrupted: the account still has its password"
expect_auth frank "$pin" dv-e2e success "interrupted: the PIN-only logon still passes"
printf '%s\n' "$pin" auto 30 | run_passwd "interrupted: root's next change" success passwd frank
expect_auth frank "$pin" dv-e2e success "interrupted: after the next change the logon passes"
expect_auth frank Frank-Pass-1 dv-plain failure "interrupted: after the next change the old password is gone"
# A user's own change of an expired password, killed, then done again:
chage -d 0 grace || fail "chage grace"
killed_write
printf '%s\n' "$pin" Killed-Grace-5 | run_passwd "interrupted: the user's change is killed" failure \
    runuser -u grace -- passwd -k
printf '%s\n' "$pin" Fresh-Grace-78 | run_passwd "interrupted: the user's next change" success \
    runuser -u grace -- passwd -k
expect_auth grace Fresh-Grace-78 dv-plain success "interrupted: the account has the next change's password"
expect_auth grace "$pin" dv-e2e success "interrupted: the no-PKI logon passes with it"
"$ctl" dump | grep -q "qz-tf-auth previous password" && fail "interrupted: a kept previous password outlived its use" \
    || ok "interrupted: no previous password left on the token"

grpck_out=$(grpck -r 2>&1) && ok "grpck: clean after every change" || fail "grpck: $grpck_out"
pwck -r >/dev/null 2>&1; rc=$?
# 0 clean; 2 only for the fixture's system users without home directories.
pwck -r 2>&1 | grep -E 'alice|bob|carol|dave|erin|frank|grace' && fail "pwck complains about the changed users" \
    || ok "pwck: nothing about the changed users (status $rc)"

if [[ $failures -ne 0 ]]; then
    echo "$failures password change check(s) failed"
    exit 1
fi
echo "no-PKI end-to-end password change: ok"
