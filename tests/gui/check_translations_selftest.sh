#!/bin/bash
# The translation check itself: on a tiny source tree it passes only when
# every text has a finished English translation, and fails for a text that
# has none, in any context, for a tr() call the extraction tool cannot place
# in a context, and for a Russian text shown without tr() or, in QML, without
# qsTr() (neither would ever reach the catalogue).
#   check_translations_selftest.sh LUPDATE CHECK_SCRIPT
set -uo pipefail
lupdate=$1
check=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# tree NAME: a source root with one class text and one catalogue.
tree() {
    local root=$scratch/$1
    mkdir -p "$root/common" "$root/main" "$root/screens_controllers"
    cat >"$root/common/texts.cpp" <<'CPP'
#include <QCoreApplication>
class Texts
{
    Q_DECLARE_TR_FUNCTIONS(Texts)
};
QString first() { return Texts::tr("Первый"); }
CPP
    # Russian in a comment, and the text kept untranslated on purpose.
    mkdir -p "$root/main/qml"
    cat >"$root/main/qml/Kept.qml" <<'QML'
import QtQuick 2.15
// "Второй" in a comment is shown to nobody.
Text { text: "Не выбрана учетная запись пользователя" }
QML
    cat >"$root/en.ts" <<'TS'
<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ru_RU">
<context>
    <name>Texts</name>
    <message>
        <source>Первый</source>
        <translation>First</translation>
    </message>
</context>
</TS>
TS
    echo "$root"
}

expect() {
    local want=$1 what=$2 root=$3
    if "$check" "$lupdate" "$root" "$root/en.ts" >"$scratch/out" 2>&1; then got=pass; else got=fail; fi
    if [[ $got != "$want" ]]; then
        echo "FAILED: $what: expected $want, got $got"
        cat "$scratch/out"
        failures=$((failures + 1))
    else
        echo "ok: $what ($got)"
    fi
}

root=$(tree complete)
expect pass "every text translated" "$root"

root=$(tree untranslated)
cat >>"$root/screens_controllers/other.cpp" <<'CPP'
#include <QCoreApplication>
class Other
{
    Q_DECLARE_TR_FUNCTIONS(Other)
};
QString second() { return Other::tr("Второй"); }
CPP
expect fail "a text of another context without English" "$root"

root=$(tree contextless)
cat >>"$root/main/free.cpp" <<'CPP'
#include <QCoreApplication>
namespace {
QString tr(const char* text) { return QCoreApplication::translate("Free", text); }
}
QString third() { return tr("Третий"); }
CPP
expect fail "a tr() call without a class context" "$root"

root=$(tree qml)
mkdir -p "$root/main/qml"
printf 'import QtQuick 2.15\nText { text: qsTr("Четвёртый") }\n' >"$root/main/qml/Screen.qml"
expect fail "a QML text without English" "$root"

root=$(tree qmlbypassed)
printf 'import QtQuick 2.15\nText { text: "Шестой" }\n' >"$root/main/qml/Screen.qml"
expect fail "a Russian QML text without qsTr()" "$root"

root=$(tree bypassed)
cat >>"$root/main/thrower.cpp" <<'CPP'
#include <QString>
struct DVException { explicit DVException(const QString&) {} };
void fail() { throw DVException(QStringLiteral("Пятый")); }
CPP
expect fail "a Russian exception text without tr()" "$root"

echo "$((6 - failures)) passed, $failures failed"
[[ $failures -eq 0 ]]
