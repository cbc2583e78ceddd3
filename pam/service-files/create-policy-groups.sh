#!/bin/sh
# Creates the logon policy groups that the product's PAM services test,
# leaving any that exist already (locally or in a directory service) alone.
set -e
for group in qz_local_pin qz_local_pass qz_net_pin qz_net_pass; do
    if ! getent group "$group" >/dev/null; then
        groupadd --system "$group"
    fi
done
