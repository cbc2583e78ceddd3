#!/bin/bash
# Test TLS material for the fake authentication server: two CAs, each with a
# server certificate for 127.0.0.1 and localhost. The tests trust the first
# CA (through the system bundle inside the sandbox) and never the second.
#
# Usage: make_test_tls.sh DIR   -> DIR/{trusted,untrusted}-{ca,server}.{pem,key}
set -euo pipefail
dir=$1
mkdir -p "$dir"
cd "$dir"
cat > ext.cnf <<'CNF'
[server]
basicConstraints = critical, CA:FALSE
subjectAltName = IP:127.0.0.1, DNS:localhost
extendedKeyUsage = serverAuth
CNF
for name in trusted untrusted; do
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
        -subj "/CN=Drovak test $name CA" -keyout "$name-ca.key" -out "$name-ca.pem" 2>/dev/null
    openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
        -subj "/CN=127.0.0.1" -keyout "$name-server.key" -out "$name-server.csr" 2>/dev/null
    openssl x509 -req -in "$name-server.csr" -CA "$name-ca.pem" -CAkey "$name-ca.key" -CAcreateserial \
        -days 2 -extfile ext.cnf -extensions server -out "$name-server.pem" 2>/dev/null
done
