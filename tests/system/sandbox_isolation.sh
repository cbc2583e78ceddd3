#!/bin/bash
# Usage: sandbox_isolation.sh DV_SANDBOX GUARD_PROBE SOURCE_DIR BUILD_DIR
set -u
sandbox=$1 probe=$2 src=$3 bin=$4
fail() { echo "FAIL: $*"; exit 1; }

user=dvsbx$$
group=dvsbg$$
before=$(sha256sum /etc/pam.d/common-auth /etc/passwd /etc/group /etc/shadow 2>/dev/null)
real_host=$(hostname)

# Outside the sandbox the guard refuses before writing anything.
if "$probe" >/dev/null 2>"${TMPDIR:-/tmp}/guard.$$"; then
    fail "the guard let a system-file test run outside the sandbox"
fi
grep -q REFUSED "${TMPDIR:-/tmp}/guard.$$" || fail "the guard did not say why it refused"
rm -f "${TMPDIR:-/tmp}/guard.$$"

inside=$("$sandbox" --distro astra --hostname sandbox-ws --keep "$src" --keep "$bin" -- bash -c "
    set -e
    groupadd $group
    useradd -m -G $group $user
    echo '$user:Secret-1' | chpasswd
    getent passwd $user >/dev/null && echo user-ok
    getent group $group | grep -q $user && echo group-ok
    test -d /home/$user && echo home-ok
    grep -q '^$user:\\\$' /etc/shadow && echo shadow-ok
    '$probe'
    grep -q 'dv_guard_probe' /etc/pam.d/common-auth && echo pam-ok
    test \"\$(hostname)\" = sandbox-ws && echo host-ok
    systemctl reboot && grep -q 'systemctl reboot' \"\$DV_SANDBOX_LOG\" && echo recorder-ok
    test -f /etc/astra_version && echo distro-ok
    test -f /etc/pam.d/qz-tf-auth && getent group qz_local_pin qz_local_pass qz_net_pin qz_net_pass >/dev/null && echo product-ok
    touch /usr/lib/dv-sandbox-probe.$$ /usr/lib64/dv-sandbox-probe.$$ && echo libdir-ok
    test \"\$(stat -c %a /root)\" = 700 && touch /root/dv-sandbox-probe.$$ && echo roothome-ok
") || fail "commands inside the sandbox failed: $inside"

for word in user-ok group-ok home-ok shadow-ok distro=astra pam-ok host-ok recorder-ok distro-ok product-ok libdir-ok roothome-ok; do
    grep -q -- "$word" <<<"$inside" || fail "inside: missing $word in: $inside"
done

getent passwd $user >/dev/null && fail "the user leaked out of the sandbox"
getent group $group >/dev/null && fail "the group leaked out of the sandbox"
[[ -e /home/$user ]] && fail "the home directory leaked out of the sandbox"
after=$(sha256sum /etc/pam.d/common-auth /etc/passwd /etc/group /etc/shadow 2>/dev/null)
[[ $before == "$after" ]] || fail "real system files changed"
[[ $(hostname) == "$real_host" ]] || fail "the host name leaked out"
[[ -e /etc/astra_version ]] && fail "the distribution fixture leaked out"
[[ -e /usr/lib/dv-sandbox-probe.$$ || -e /usr/lib64/dv-sandbox-probe.$$ ]] && fail "a file in a library directory leaked out"
if [[ -e /root/dv-sandbox-probe.$$ ]]; then
    rm -f /root/dv-sandbox-probe.$$
    fail "a file in root's home leaked out"
fi

# A program the machine has is missing in a sandbox made without it, by any
# path, and only there.
hidden=tac
hidden_path=$(command -v "$hidden") || fail "this machine lacks $hidden, the program the check hides"
without=$("$sandbox" --without "$hidden" --keep "$src" --keep "$bin" -- bash -c "
    command -v $hidden || echo path-gone
    test -e /usr/bin/$hidden || test -e /bin/$hidden || echo file-gone
    echo x | $hidden 2>/dev/null || echo run-fails
    test -x /usr/bin/head && echo others-stay
") || fail "the sandbox without $hidden failed: $without"
for word in path-gone file-gone run-fails others-stay; do
    grep -q -- "$word" <<<"$without" || fail "without $hidden: missing $word in: $without"
done
[[ -x $hidden_path ]] || fail "$hidden went missing outside the sandbox too"
echo "sandbox isolation: ok"
