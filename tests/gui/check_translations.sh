#!/bin/bash
# Fails when the English catalogue lacks a finished translation of any text
# the sources hold now, in any context: the committed catalogue is refreshed
# from the sources in a scratch copy, so a new tr()/qsTr() text that nobody
# translated counts. A text the extraction tool cannot place (a tr() call
# without a class context, for instance) never reaches the catalogue at all,
# so any complaint of the tool fails the check too; so does a Russian text
# handed to the user (an exception, an error signal, a console line) without
# tr(), which the tool never sees, or a Russian string of a QML screen or
# script outside qsTr(), unless it is one of the few texts shown
# untranslated on purpose.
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
status=0
/usr/bin/python3 - "$root" <<'PY' || status=1
import os
import re
import sys
# Texts the product shows in Russian whatever the language (as the source
# literal reads, escapes included).
untranslated = {
    "--otp-path-to-api-endpoint - необязательный параметр, по умолчанию - '/api/v4.1'",
    "Ошибка, превышено время ожидания ответа.\\n",
    "Не выбрана учетная запись пользователя",
}
literal = r'(?:(?:QStringLiteral|QLatin1String|QString::fromUtf8|QString)\s*\(\s*)?"((?:[^"\\\n]|\\.)*)"'
shown = re.compile(r'(?:\bDVException|\bemit\s+\w+|\brefuse|\bprintLine)\s*\(\s*(?:[^()";]*,\s*)?' + literal
                   + r'|<<\s*' + literal)
cyrillic = re.compile('[\u0400-\u04ff]')
translated = re.compile(r'\b(?:qsTr|QT_TR_NOOP)\s*\(\s*$')
found = []


# The string literals of a QML file or script, each with the code before it
# (comments dropped, earlier strings blanked): a Russian word in a comment
# is shown to nobody, and only the code in front of a string says whether it
# goes through qsTr().
def script_strings(text):
    code = []
    i = 0
    while i < len(text):
        if text.startswith("//", i):
            end = text.find("\n", i)
            i = len(text) if end < 0 else end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            i = len(text) if end < 0 else end + 2
        elif text[i] in "\"'`":
            end = i + 1
            while end < len(text) and text[end] not in (text[i], "\n"):
                end += 2 if text[end] == "\\" else 1
            yield i, text[i + 1:end], "".join(code[-200:])
            code.append(" ")
            i = end + 1
        else:
            code.append(text[i])
            i += 1


def shown_texts(name, text):
    if name.endswith((".cpp", ".h")):
        for match in shown.finditer(text):
            yield match.start(), match.group(1) if match.group(1) is not None else match.group(2)
    elif name.endswith((".qml", ".js")):
        for start, value, before in script_strings(text):
            if not translated.search(before):
                yield start, value


for folder in ("common", "main", "screens_controllers"):
    for base, _, files in os.walk(os.path.join(sys.argv[1], folder)):
        for name in sorted(files):
            if not name.endswith((".cpp", ".h", ".qml", ".js")):
                continue
            path = os.path.join(base, name)
            with open(path, encoding="utf-8") as source:
                text = source.read()
            for start, value in shown_texts(name, text):
                if cyrillic.search(value) and value not in untranslated:
                    line = text.count("\n", 0, start) + 1
                    found.append(f"{os.path.relpath(path, sys.argv[1])}:{line}: {value}")
if found:
    print(f"{len(found)} Russian text(s) shown to the user without tr() or qsTr() (never translated):")
    print("\n".join(found))
    sys.exit(1)
PY
/usr/bin/python3 - "$scratch/en.ts" <<'PY' || status=1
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
exit $status
