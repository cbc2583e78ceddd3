#!/bin/bash
# Generates the certificate files the certificate tests read, with the
# openssl command, into the directory given as the only argument.
set -euo pipefail

out=$1
cd "$out"

days=3650

ext_file() {
    # $1: file, rest: extension lines of section "ext"
    local file=$1
    shift
    printf '[ext]\n' >"$file"
    printf '%s\n' "$@" >>"$file"
}

ext_file ca.ext "basicConstraints=critical,CA:TRUE" "keyUsage=critical,keyCertSign,cRLSign" \
    "subjectKeyIdentifier=hash"
ext_file user.ext "basicConstraints=CA:FALSE" "keyUsage=digitalSignature" \
    "subjectAltName=email:user1@example.com,otherName:1.3.6.1.4.1.311.20.2.3;UTF8:user1@EXAMPLE.COM"
ext_file uri_last.ext "subjectAltName=otherName:1.3.6.1.4.1.311.20.2.3;UTF8:upn@EXAMPLE.COM,URI:http://example.com/u"
ext_file upn_last.ext "subjectAltName=URI:http://example.com/u,otherName:1.3.6.1.4.1.311.20.2.3;UTF8:upn@EXAMPLE.COM"
ext_file dns_only.ext "subjectAltName=DNS:host.example.com,DNS:other.example.com"

# Root and intermediate authorities, and a user certificate below them.
openssl req -x509 -newkey rsa:2048 -nodes -keyout root.key -out root.pem -days $days \
    -subj "/CN=Drovak Test Root/O=Drovak Test" -set_serial 1 \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
openssl req -new -newkey rsa:2048 -nodes -keyout inter.key -out inter.csr \
    -subj "/CN=Drovak Test Intermediate/O=Drovak Test" 2>/dev/null
openssl x509 -req -in inter.csr -CA root.pem -CAkey root.key -set_serial 0x0A -days $days \
    -extfile ca.ext -extensions ext -out inter.pem 2>/dev/null
openssl req -new -newkey rsa:2048 -nodes -keyout user.key -out user.csr \
    -subj "/DC=com/DC=example/CN=user1/O=Example Org/OU=first/OU=second/emailAddress=user1@example.com" 2>/dev/null
openssl x509 -req -in user.csr -CA inter.pem -CAkey inter.key -set_serial 0x1A2B3C -days $days \
    -extfile user.ext -extensions ext -out user.pem 2>/dev/null

# The same user certificate with alternative names in different orders.
for name in uri_last upn_last dns_only; do
    openssl x509 -req -in user.csr -CA inter.pem -CAkey inter.key -set_serial 0x77 -days $days \
        -extfile $name.ext -extensions ext -out $name.pem 2>/dev/null
done

# An authority that signed none of the above.
openssl req -x509 -newkey rsa:2048 -nodes -keyout stranger.key -out stranger.pem -days $days \
    -subj "/CN=Stranger Root" -addext "basicConstraints=critical,CA:TRUE" 2>/dev/null

# GOST R 34.10-2012 (256 bit), through the engine.
openssl genpkey -engine gost -algorithm gost2012_256 -pkeyopt paramset:A -out gost.key 2>/dev/null
openssl req -x509 -engine gost -key gost.key -md_gost12_256 -days $days -set_serial 0x4D \
    -subj "/CN=Gost User/O=Gost Org" -addext "basicConstraints=critical,CA:TRUE" -out gost.pem 2>/dev/null

# A Cyrillic name as BMPString (the "default" mask has no UTF8String) and
# as UTF8String.
for mask in default utf8only; do
    printf '[req]\ndistinguished_name=dn\nstring_mask=%s\nprompt=no\n[dn]\n' $mask >name_$mask.cnf
    openssl req -x509 -config name_$mask.cnf -utf8 -key user.key -days $days -set_serial 5 \
        -subj "/CN=Иван Петров/O=Организация" -addext "basicConstraints=CA:FALSE" -out name_$mask.pem 2>/dev/null
done
mv name_default.pem bmp.pem
mv name_utf8only.pem utf8.pem

cat inter.pem root.pem >chain.pem
# The second certificate lacks its end marker.
{ cat root.pem; head -n 5 inter.pem; } >broken_chain.pem
# Certificate markers around something that is not a certificate, after one
# and after two real ones.
garbage_block=$'-----BEGIN CERTIFICATE-----\nZ2FyYmFnZSwgbm90IGEgY2VydGlmaWNhdGU=\n-----END CERTIFICATE-----'
{ cat root.pem; echo "$garbage_block"; } >root_then_garbage.pem
{ cat chain.pem; echo "$garbage_block"; } >chain_then_garbage.pem
# A root beside blocks of other kinds that OpenSSL reads as such: a key in
# the PKCS#8 and in the traditional RSA form, a request, a public key; and a
# key before the root.
openssl pkey -in root.key -out root_pkcs8.key 2>/dev/null
openssl rsa -in root.key -traditional -out root_rsa.key 2>/dev/null
openssl pkey -in root.key -pubout -out root_public.key 2>/dev/null
cat root.pem root_pkcs8.key >root_then_key.pem
cat root.pem root_rsa.key >root_then_rsa_key.pem
cat root.pem inter.csr >root_then_request.pem
cat root.pem root_public.key >root_then_public_key.pem
cat root_pkcs8.key chain.pem >key_then_chain.pem
for name in root inter user gost; do
    openssl x509 -in $name.pem -outform DER -out $name.der
done
openssl crl2pkcs7 -nocrl -certfile user.pem -certfile inter.pem -certfile root.pem -out bundle.p7b.pem
openssl crl2pkcs7 -nocrl -certfile user.pem -certfile inter.pem -certfile root.pem -outform DER -out bundle.p7b.der

for name in root inter user gost bmp utf8 uri_last upn_last dns_only; do
    openssl x509 -in $name.pem -noout -fingerprint -sha1 | sed 's/.*=//; s/://g' >$name.sha1
done

printf 'this is not a certificate\n' >notcert.txt
