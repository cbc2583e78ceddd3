#!/bin/bash
# Fails when the English catalogue lacks a finished translation of any text
# the sources hold now, in any context: the committed catalogue is refreshed
# from the sources in a scratch copy, so a new tr()/qsTr() text that nobody
# translated counts. A text the extraction tool cannot place (a tr() call
# without a class context, for instance) never reaches the catalogue at all,
# so any complaint of the tool fails the check too.
#   check_translations.sh LUPDATE SOURCE_ROOT EN_TS
set -euo pipefail
lupdate=$1
root=$2
catalogue=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$catalogue" "$scratch/en.ts"
"$lupdate" -silent -locations none -no-obsolete -source-language ru_RU -target-language en_US \
    "$root/common" "$root/main" "$root/screens_controllers" -ts "$scratch/en.ts" 2>"$scratch/lupdate.log"
if [[ -s "$scratch/lupdate.log" ]]; then
    echo "texts the extraction tool cannot place in a context (never translated):"
    cat "$scratch/lupdate.log"
    exit 1
fi
/usr/bin/python3 - "$scratch/en.ts" <<'PY'
import sys
import xml.etree.ElementTree as ET
missing = []
for context in ET.parse(sys.argv[1]).getroot().iter("context"):
    name = context.findtext("name")
    for message in context.iter("message"):
        translation = message.find("translation")
        numerus = translation.findall("numerusform")
        text = "".join(n.text or "" for n in numerus) if numerus else (translation.text or "")
        if translation.get("type") in ("unfinished",) or not text.strip():
            missing.append(f"{name}: {message.findtext('source')}")
if missing:
    print(f"{len(missing)} text(s) without a finished English translation:")
    print("\n".join(missing))
    sys.exit(1)
print("English catalogue complete")
PY
