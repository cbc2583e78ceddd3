#!/bin/bash
# Starts an MIT Kerberos KDC for realm EXAMPLE.COM on 127.0.0.1:PORT with its
# database in DIR, and prints its process id. Principals: alice (password
# "Right-Pass1") and bob (password "Old-Pass1", expired). The KDC ends by
# itself after ten minutes, should the test that started it not stop it.
#   local_kdc.sh DIR PORT
set -euo pipefail
dir=$1 port=$2
mkdir -p "$dir"
cat > "$dir/kdc.conf" <<CONF
[kdcdefaults]
    kdc_listen = 127.0.0.1:$port
    kdc_tcp_listen = 127.0.0.1:$port
[realms]
    EXAMPLE.COM = {
        database_name = $dir/principal
        key_stash_file = $dir/stash
        acl_file = $dir/kadm5.acl
        kdc_listen = 127.0.0.1:$port
        kdc_tcp_listen = 127.0.0.1:$port
        max_life = 1h
    }
[logging]
    kdc = FILE:$dir/kdc.log
CONF
cat > "$dir/krb5.conf" <<CONF
[libdefaults]
    default_realm = EXAMPLE.COM
[realms]
    EXAMPLE.COM = {
        kdc = 127.0.0.1:$port
    }
CONF
: > "$dir/kadm5.acl"
export KRB5_KDC_PROFILE=$dir/kdc.conf KRB5_CONFIG=$dir/krb5.conf
kdb5_util create -s -r EXAMPLE.COM -P 'Master-Pass1' >/dev/null
kadmin.local -r EXAMPLE.COM -q 'addprinc -pw Right-Pass1 alice' >/dev/null
kadmin.local -r EXAMPLE.COM -q 'addprinc -pw Old-Pass1 bob' >/dev/null
kadmin.local -r EXAMPLE.COM -q 'modprinc -pwexpire "1 Jan 2000" bob' >/dev/null
timeout 600 krb5kdc -n -r EXAMPLE.COM -P "$dir/kdc.pid" </dev/null >/dev/null 2>&1 &
kdc=$!
for _ in $(seq 600); do
    [[ -s $dir/kdc.pid ]] && break
    sleep 0.1
done
[[ -s $dir/kdc.pid ]] || { kill "$kdc"; echo "the KDC did not start" >&2; exit 1; }
echo "$kdc"
