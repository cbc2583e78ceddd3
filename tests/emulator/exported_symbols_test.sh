#!/bin/bash
# Every symbol the library exports carries the version QZPKCSABI, and the
# entry points the product calls are among them.
#   exported_symbols_test.sh LIBRARY
set -euo pipefail
lib=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

readelf -d "$lib" | grep -qF 'Library soname: [libqzPKCS11-2.so]' || fail "wrong SONAME"
# Defined dynamic symbols: objdump -T prints the section, not *UND*, for them.
defined=$(objdump -T "$lib" | awk '$0 ~ /^[0-9a-f]+ / && $0 !~ /\*UND\*/')
[[ -n $defined ]] || fail "no exported symbols"
unversioned=$(awk '$(NF-1) != "QZPKCSABI"' <<<"$defined")
[[ -z $unversioned ]] || { echo "$unversioned"; fail "symbols without QZPKCSABI"; }
for name in C_GetFunctionList C_Initialize C_WaitForSlotEvent C_GenerateKeyPair QZ_DV_WritePassword \
            QZ_DV_ReadPassword QZ_SetLabel QZ_PKI_GetComplexity QZ_PKI_SetComplexity QZ_KT2_InitToken \
            QZ_PKI_UnlockUserPIN QZ_PKI_ReadPinCounters QZ_CT1_ReadPinCounters QZ_DS_ReadPinCounters \
            QZ_GetReaderPropertiesEx createCSREx genCertEx freeBuffer; do
    awk -v n="$name" '$NF == n { found = 1 } END { exit !found }' <<<"$defined" || fail "$name not exported"
done
count=$(awk '$NF ~ /^C_/' <<<"$defined" | wc -l)
[[ $count -eq 68 ]] || fail "expected the 68 standard functions, found $count"
echo "symbols: OK"
