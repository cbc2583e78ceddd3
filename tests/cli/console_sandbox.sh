#!/bin/bash
# The configurator's console mode as a shell user meets it, inside dv-sandbox:
# qzdrovak run as a child process with no display, as root and as an
# ordinary user, its output and exit status checked row by row, the order of
# the chain's jobs read from the recording stand-ins (the theme tool, the
# daemon restart) and from the log lines, and the roads that end in a real
# PAM logon with pamtester through the product's module.
#
# Usage: console_sandbox.sh QZDROVAK QZEMU_CTL SOURCE_DIR NOPKI_MODULE
set -u
qz=$1 ctl=$2 src=$3 nopki_module=$4
service_files=$src/pam/service-files
daemon_conf=/usr/local/etc/qzdrovak/qzdrovakd.conf
failures=0
pin=24681357
ver="2.0.1.81"

[[ -f /etc/.dv-sandbox && ${DV_IN_SANDBOX:-} == 1 ]] || { echo "REFUSED: not inside dv-sandbox" >&2; exit 1; }
unset QZPKCS11_EMULATOR_STORE DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The theme tool stand-in records its arguments; THEME_RC and THEME_ERR
# choose its answer.
tools=$(mktemp -d /tmp/dv-console-tools.XXXXXX)
chmod 755 "$tools"
cat > "$tools/qz-greeter.py" <<'TOOL'
#!/bin/sh
echo "qz-greeter.py $*" >> /tmp/dv-console-theme.log
[ -n "${THEME_ERR:-}" ] && echo "$THEME_ERR" >&2
[ -n "${THEME_SLEEP:-}" ] && sleep "$THEME_SLEEP"
exit "${THEME_RC:-0}"
TOOL
chmod 755 "$tools/qz-greeter.py"
plain_path=$PATH

useradd -m dvcon || fail "useradd dvcon"

# run [--user] [--lang LANG] ARGS...: sets $out (stdout and stderr) and $rc.
# A run that has not ended after 120 s (a window nobody sees) is ended.
run() {
    local as_user= lang=ru_RU.UTF-8
    while [[ $1 == --user || $1 == --lang ]]; do
        case $1 in
            --user) as_user=1; shift ;;
            --lang) lang=$2; shift 2 ;;
        esac
    done
    if [[ -n $as_user ]]; then
        out=$(timeout -k 10 120 setpriv --reuid=dvcon --regid=dvcon --init-groups env HOME=/home/dvcon \
              LC_ALL="$lang" PATH="$PATH" "$qz" "$@" 2>&1)
    else
        out=$(LC_ALL=$lang timeout -k 10 120 "$qz" "$@" 2>&1)
    fi
    rc=$?
}

# expect WHAT STATUS TEXT...: the last run ended with STATUS and printed
# every TEXT (fixed strings).
expect() {
    local what=$1 status=$2 text
    shift 2
    if [[ $rc -ne $status ]]; then
        fail "$what: status $rc, expected $status; output:"$'\n'"$out"
        return
    fi
    for text in "$@"; do
        if ! grep -qF -- "$text" <<<"$out"; then
            fail "$what: no '$text' in:"$'\n'"$out"
            return
        fi
    done
    echo "ok: $what"
}

# refuses WHAT TEXT: the last run did not print TEXT.
lacks() {
    if grep -qF -- "$2" <<<"$out"; then fail "$1: '$2' printed"; else echo "ok: $1"; fi
}

# ends_with WHAT TEXT: the output's last line is TEXT, where a terminal
# leaves it in sight after a long help.
ends_with() {
    if [[ $(tail -n 1 <<<"$out") == "$2" ]]; then echo "ok: $1"; else fail "$1: not last in:"$'\n'"$out"; fi
}

# in_order WHAT TEXT...: the texts appear in the output in this order.
in_order() {
    local what=$1 line=0 text n
    shift
    for text in "$@"; do
        n=$(grep -nF -- "$text" <<<"$out" | awk -F: -v after="$line" '$1 > after { print $1; exit }')
        if [[ -z $n ]]; then
            fail "$what: '$text' missing or out of order in:"$'\n'"$out"
            return
        fi
        line=$n
    done
    echo "ok: $what"
}

theme_calls() { cat /tmp/dv-console-theme.log 2>/dev/null; }
reset_records() { rm -f /tmp/dv-console-theme.log; : > "$DV_SANDBOX_LOG"; }

conflict="Введена неправильная команда: попытка настроить одновременно несколько типов аутентификации."
eject_refusal="Укажите в качестве параметра флага --qz-greeter-eject-action=<0 - Бездействие, 1 - Блокировать сессию пользователя, 2 - Выключить компьютер>"
reboot_msg="Конфигурирование успешно завершено, требуется перезагрузка"

# ---- Informational modes and refusals: before the root check, for everyone.
for who in "" --user; do
    tag=${who:+user}; tag=${tag:-root}
    run $who --help
    expect "$tag: --help" 0 "--local-pki-install" "--qz-greeter-eject-action <action>" \
        "видны другим пользователям системы, пока программа запускается"
    run $who -h
    expect "$tag: -h" 0 "--network-otp-install"
    run $who --help
    expect "$tag: --help in Russian, slot ids hexadecimal" 0 "Использование:" "Параметры:" "--pin <Введите PIN>" \
        "Показать версию программы." "0x11"
    lacks "$tag: no English heading" "Usage:"
    run $who --help-all
    expect "$tag: --help-all, with Qt's own options" 0 "--local-pki-install" "--platform"
    lacks "$tag: --help-all before the root check" "Права доступа"
    run $who --version
    expect "$tag: --version" 0 "Текущая версия: $ver"
    run $who -v --help-network-install
    expect "$tag: the version wins over an example" 0 "Текущая версия: $ver"
    lacks "$tag: no example beside the version" "Пример настройки"
    run $who --help-network-install
    expect "$tag: network example" 0 \
        "Пример настройки сетевой аутентификации с PKI: ./qzdrovak --network-install --cert '/home/admin/123.cer' '/home/admin/321.cer'"
    run $who --help-network-otp-install
    expect "$tag: OTP example" 0 \
        "Пример настройки сетевой аутентификации с OTP: ./qzdrovak --network-otp-install --otp-server '192.168.1.1' --otp-port '1234' --otp-protocol 'HTTPS' --otp-systemId 'Drovak'"
    run $who --help-network-pki-with-otp-install
    expect "$tag: PKI with OTP example, blank before the endpoint option" 0 \
        "--otp-systemId 'Drovak' --otp-path-to-api-endpoint '/KelvorEngine/Default/AuthenticationService/rest'" \
        "--otp-path-to-api-endpoint - необязательный параметр, по умолчанию - '/api/v4.1'"
    run $who --help-local-pki-install
    expect "$tag: local PKI example" 0 \
        "./qzdrovak --local-pki-install --local-user-name 'userName' --local-cert-id" \
        "Cert id можно получить командой 'pkcs11-tool --module /lib64/libqzPKCS11-2.so -O'"

    run $who --no-such-option
    expect "$tag: unknown option" 1 "Неизвестный параметр 'no-such-option'." "--local-no-pki-install"
    ends_with "$tag: unknown option named after the help" "Неизвестный параметр 'no-such-option'."
    run $who --local-no-pki-install --cert
    expect "$tag: option without its value" 1 "Не задано значение параметра '--cert'." "--help-local-pki-install"
    run $who --rewrite=yes
    expect "$tag: flag with a value" 1 "Параметр '--rewrite' не принимает значения."

    # Validators: message and status 1, never the root check or the GUI.
    while IFS='|' read -r what message args; do
        [[ -z $what ]] && continue
        eval "set -- $args"
        run $who "$@"
        expect "$tag: $what" 1 "$message"
        lacks "$tag: $what: refused before the root check" "Права доступа"
    done <<ROWS
two logon modes|$conflict|--local-no-pki-install --network-no-pki-install
three logon modes|$conflict|--local-no-pki-install --local-pki-install --local-user-name u --local-cert-id 01 --network-no-pki-install
profile without slot|Не задан идентификатор слота slot-id|--generate-profile --pin 1 --profile-user u --password p --domain d
profile without PIN|Не задан PIN-код|--generate-profile --slot-id 11 --profile-user u --password p --domain d
profile without user|Не задан ключевой параметр profile-user|--generate-profile --slot-id 11 --pin 1 --password p --domain d
profile without password|Не задан ключевой параметр password|--generate-profile --slot-id 11 --pin 1 --profile-user u --domain d
local user name with local no-PKI|Параметры --local-user-name и --local-cert-id используются только вместе с --local-pki-install|--local-no-pki-install --local-user-name demo
certificate id without local PKI|Параметры --local-user-name и --local-cert-id используются только вместе с --local-pki-install|--qz-greeter on --local-cert-id 01
session without profile-host|Не задан параметр сессии удаленного доступа --profile-host|--rdp-server 127.0.0.1 --slot-id 11 --profile-user u
session without slot-id|Не задан параметр сессии удаленного доступа --slot-id|--rdp-server 127.0.0.1 --profile-host h --profile-user u
session with an empty port|Не задан параметр сессии удаленного доступа --rdp-port|--rdp-server 127.0.0.1 --rdp-port= --slot-id 11 --profile-host h
smartcard session without a server|Не задан параметр сессии удаленного доступа --rdp-server|--smartcard-rdp --slot-id 11 --profile-host h --profile-user u
network install without --cert|Не задан корневой сертификат сервера (--cert)|--network-install
OTP install without its values|Не задан один из параметров OTP (otp-server, otp-port, otp-protocol, otp-systemId)|--network-otp-install --otp-server 10.0.0.1 --otp-port 80 --otp-protocol HTTP
additional OTP alone|Флаг --additional-otp используется только вместе с --network-install|--additional-otp --otp-server 10.0.0.1 --otp-port 80 --otp-protocol HTTP --otp-systemId S
local PKI without cert id|Не задан ключевой параметр local-cert-id|--local-pki-install --local-user-name u
local PKI without user name|Не задан ключевой параметр local-user-name|--local-pki-install --local-cert-id 01
theme value not on/off|Укажите в качестве параметра флага --qz-greeter=<on/off>|--qz-greeter On
eject action word|$eject_refusal|--qz-greeter-eject-action lock
eject action 3|$eject_refusal|--qz-greeter-eject-action 3
eject action -1|$eject_refusal|--qz-greeter-eject-action=-1
slot id not hexadecimal|Идентификатор слота slot-id должен быть шестнадцатеричным числом|--generate-profile --slot-id zz --pin 1 --profile-user u --password p --domain d
OTP protocol ftp|Протокол подключения должен быть HTTP или HTTPS|--network-otp-install --otp-server h --otp-port 80 --otp-protocol ftp --otp-systemId S
OTP port 0|Порт Kelvor-сервера должен быть числом от 1 до 65535|--network-otp-install --otp-server h --otp-port 0 --otp-protocol https --otp-systemId S
OTP port 65536|Порт Kelvor-сервера должен быть числом от 1 до 65535|--network-otp-install --otp-server h --otp-port 65536 --otp-protocol HTTPS --otp-systemId S
ROWS
done

# English under another locale.
run --user --lang en_US.UTF-8 --version
expect "English version line" 0 "Current version: $ver"
run --user --lang en_US.UTF-8 --help
expect "English help" 0 "Usage:" "--pin <pin>" "Slot identifier, hexadecimal"
lacks "English help: no Russian value name" "Введите PIN"
run --user --lang en_US.UTF-8 --no-such-option
expect "English parse error" 1 "Unknown option 'no-such-option'."
ends_with "English parse error named after the help" "Unknown option 'no-such-option'."
run --user --lang en_US.UTF-8 --generate-profile --slot-id 11 --pin 1 --profile-user u
expect "English: the missing profile option named" 1 "The key parameter password is not given"
run --user --lang en_US.UTF-8 --local-pki-install --local-user-name u
expect "English: the missing local PKI option named" 1 "The key parameter local-cert-id is not given"
run --user --lang en_US.UTF-8 --local-no-pki-install --network-no-pki-install
expect "English conflict message" 1 "Incorrect command: an attempt to configure several authentication types at once."

# A display that cannot be reached (ssh, sudo) does not stop console jobs.
DISPLAY=:77 run --user --version
expect "unreachable display: version" 0 "Текущая версия: $ver"
DISPLAY=:77 run --user --qz-greeter maybe
expect "unreachable display: a refusal" 1 "Укажите в качестве параметра флага --qz-greeter=<on/off>"
DISPLAY=:77 run --qz-greeter-eject-action 0
expect "unreachable display: a configuration job" 0 "Действия при извлечении электронного ключа Orvane - Бездействие"
rm -f "$daemon_conf"

# The session's windows need a display: without one (or on a platform that
# shows nothing) it ends at once with the reason, before the token is asked.
session_without_display="Сессия удаленного доступа не может быть открыта без дисплея"
run --user --rdp-server 127.0.0.1 --slot-id 0 --profile-host h --profile-user u
expect "user: session without a display" 1 "$session_without_display"
QT_QPA_PLATFORM=offscreen run --user --rdp-server 127.0.0.1 --slot-id 0 --profile-host h --profile-user u --smartcard-rdp
expect "user: session on the offscreen platform" 1 "$session_without_display"
run --rdp-server 127.0.0.1 --slot-id 0 --profile-host h --profile-user u
expect "root: session without a display" 1 "$session_without_display"

# A configuration job needs root: the user gets the root check's refusal.
run --user --local-no-pki-install
expect "user: a configuration job stops at the root check" 1 "Права доступа"
lacks "user: nothing configured" "[Начало]"

# ---- Configuration chains as root, the stand-ins recording.
export PATH="$tools:$plain_path"

reset_records
run --qz-greeter off
expect "theme off alone" 0 "Отключение темы входа Drovakd" "$reboot_msg"
[[ $(theme_calls) == "qz-greeter.py -s off" ]] && echo "ok: theme tool run with -s off" || fail "theme calls: $(theme_calls)"
if [[ -e $daemon_conf ]] && grep -q actionOnTokenDisabled "$daemon_conf"; then
    fail "theme alone stored an eject action"
fi

reset_records
run --qz-greeter-eject-action 2
expect "eject action alone" 0 "Действия при извлечении электронного ключа Orvane - Выключить компьютер"
lacks "eject action alone: no reboot message" "$reboot_msg"
[[ -z $(theme_calls) ]] && echo "ok: no theme tool for the eject action alone" || fail "theme tool ran: $(theme_calls)"
grep -Eq '"actionOnTokenDisabled": "?2"?' "$daemon_conf" && echo "ok: action 2 stored" || fail "action 2 not stored: $(cat $daemon_conf)"
grep -q "systemctl restart qzdrovakd" "$DV_SANDBOX_LOG" && echo "ok: changed action restarts the daemon" \
    || fail "no daemon restart: $(cat "$DV_SANDBOX_LOG")"

reset_records
run --qz-greeter-eject-action 2
expect "same eject action again" 0
grep -q "systemctl" "$DV_SANDBOX_LOG" && fail "unchanged action restarted the daemon" || echo "ok: unchanged action, no restart"

reset_records
THEME_RC=3 THEME_ERR="no greeter here" run --qz-greeter on --qz-greeter-eject-action 0
expect "theme tool fails" 1 "Ошибка при включении темы входа Drovakd: no greeter here"
grep -Eq '"actionOnTokenDisabled": "?0"?' "$daemon_conf" && fail "the job behind a failed theme ran" || echo "ok: chain stopped at the theme"

export PATH="$plain_path"
reset_records
run --qz-greeter on
expect "explicit theme without its tool" 1 "qz-greeter.py"
lacks "explicit theme without its tool: no reboot message" "$reboot_msg"

# The daemon settings' time-out for external commands holds for console jobs.
printf '{\n    "actionOnTokenDisabled": "0",\n    "maxProcWaitForFinishedMsecs": 1000\n}\n' > "$daemon_conf"
export PATH="$tools:$plain_path"
reset_records
started=$SECONDS
THEME_SLEEP=20 run --qz-greeter on
expect "a theme tool that outlives the settings' time-out" 1 "Ошибка при включении темы входа Drovakd"
(( SECONDS - started < 15 )) && echo "ok: stopped after the settings' time-out" || fail "waited $((SECONDS - started)) s"
rm -f "$daemon_conf"
export PATH="$plain_path"

# ---- Road: a profile on the token and local no-PKI logon, all from the shell.
"$ctl" init || fail "store init"
slot=$("$ctl" add-reader) || fail "add-reader"
"$ctl" add-token --slot-id "$slot" --model "Orvane Lumen" --serial 0A1B2C3D --label CONSOLE --user-pin "$pin" \
    || fail "add-token"
slot_hex=$(printf '%x' "$slot")
host_label=$(hostname | cut -d. -f1 | tr '[:lower:]' '[:upper:]')
useradd -m -G qz_local_pin,qz_local_pass alice || fail "useradd alice"
echo "alice:Alice-Pass-1" | chpasswd || fail "chpasswd alice"
useradd -m -G qz_local_pin,qz_local_pass bob || fail "useradd bob"
echo "bob:Bob-Pass-1" | chpasswd || fail "chpasswd bob"

run --generate-profile --slot-id "$slot_hex" --pin 11111111 --profile-user alice --password Alice-Pass-1 --domain "$host_label"
expect "profile with a wrong PIN: the attempts left" 1 "неверный PIN-код" "Осталось попыток ввода 9"
lacks "profile with a wrong PIN: no success" "Профиль успешно создан"
[[ $(grep -ci "PIN-код" <<<"$out") -eq 1 ]] && echo "ok: the wrong PIN told once" || fail "wrong PIN told more than once: $out"

# Slot ids are hexadecimal, "0x" allowed; the decimal reading of a wrong id
# is named when it is the token's slot.
slot_dec=$(printf '%d' "$slot")
run --generate-profile --slot-id "$slot_dec" --pin "$pin" --profile-user alice --password Alice-Pass-1 --domain "$host_label"
expect "decimal slot id: the hexadecimal one named" 1 \
    "В слоте $slot_dec нет электронного ключа Orvane. Идентификаторы слотов шестнадцатеричные: $slot_dec — это $slot_hex"
[[ $(grep -c "нет электронного ключа" <<<"$out") -eq 1 ]] && echo "ok: the slot told once" || fail "slot told twice: $out"

run --generate-profile --slot-id "0x$slot_hex" --pin "$pin" --profile-user alice --password Wrong-Pass-0 --domain "$host_label"
expect "profile created, slot id with 0x" 0 "Профиль успешно создан"
"$ctl" dump --slot-id "$slot" | grep -q "Wrong-Pass-0" && echo "ok: profile password on the token" \
    || fail "profile password not on the token: $("$ctl" dump --slot-id "$slot")"

run --generate-profile --slot-id "$slot_hex" --pin "$pin" --profile-user alice --password Alice-Pass-1 --domain "$host_label"
expect "existing profile without --rewrite" 1 "ВНИМАНИЕ: Указанный профиль уже существует, для перезаписи, используйте флаг --rewrite"
"$ctl" dump --slot-id "$slot" | grep -q "Alice-Pass-1" && fail "profile rewritten without --rewrite" || echo "ok: profile kept"

run --generate-profile --slot-id "$slot_hex" --pin "$pin" --profile-user alice --password Alice-Pass-1 --domain "$host_label" --rewrite
expect "existing profile with --rewrite" 0 "Профиль успешно создан"
dump=$("$ctl" dump --slot-id "$slot")
grep -q "Alice-Pass-1" <<<"$dump" && ! grep -q "Wrong-Pass-0" <<<"$dump" && echo "ok: password rewritten" \
    || fail "password not rewritten: $dump"

# Without --domain the profile is a local one, for this machine: bob logs
# on with it below.
run --generate-profile --slot-id "$slot_hex" --pin "$pin" --profile-user bob --password Bob-Pass-1
expect "local profile without --domain" 0 "Профиль успешно создан"
run --generate-profile --slot-id "$slot_hex" --pin "$pin" --profile-user alice --password Alice-Pass-1 --domain "$host_label" --rewrite --local-no-pki-install
expect "profile with an install option: only the profile" 0 "Профиль успешно создан"
lacks "profile with an install option: no logon set-up" "[Начало]"

# The secret arguments are gone from the process's argument memory once
# parsed: a theme tool that blocks keeps the configurator alive to look.
export PATH="$tools:$plain_path"
cat > "$tools/qz-greeter.py" <<'TOOL'
#!/bin/sh
cat /proc/$PPID/cmdline | tr '\0' ' ' > /tmp/dv-console-cmdline
TOOL
run --qz-greeter on --password Secret-Pw-1 --pin=87654321
if grep -q "Secret-Pw-1\|87654321" /tmp/dv-console-cmdline; then
    fail "secrets visible in /proc: $(cat /tmp/dv-console-cmdline)"
else
    grep -q -- "--password" /tmp/dv-console-cmdline && echo "ok: secrets overwritten in /proc" \
        || fail "command line not read: $(cat /tmp/dv-console-cmdline)"
fi
rm -f "$tools/qz-greeter.py"
cat > "$tools/qz-greeter.py" <<'TOOL'
#!/bin/sh
echo "qz-greeter.py $*" >> /tmp/dv-console-theme.log
exit 0
TOOL
chmod 755 "$tools/qz-greeter.py"

# The product's service file with the module's build path, as its package
# would install it, and a pamtester service on the distribution's stack.
sed "s#pam_qz_nopki\.so#$nopki_module#" "$service_files/qz-tf-auth_nopki" > /etc/pam.d/qz-tf-auth_nopki
printf '%s\n' '@include common-auth' 'account required pam_permit.so' > /etc/pam.d/dv-console
logon() { printf '%s\n' "$2" | pamtester dv-console "$1" authenticate >/dev/null 2>&1; }
logon alice "$pin" && fail "PIN logon before the console set it up"

reset_records
rm -f "$daemon_conf"
run --local-no-pki-install --qz-greeter off
expect "local no-PKI set-up" 0 "$reboot_msg"
in_order "local no-PKI: chain order" \
    "Удаленная установка локальной аутентификации без PKI [Начало]" \
    "Удаленная установка локальной аутентификации без PKI [Успех]" \
    "Действия при извлечении электронного ключа Orvane - Блокировать сессию пользователя" \
    "Отключение темы входа Drovakd" "$reboot_msg"
[[ $(theme_calls) == "qz-greeter.py -s off" ]] && echo "ok: only the explicit theme ran" || fail "theme calls: $(theme_calls)"
grep -Eq '"actionOnTokenDisabled": "?1"?' "$daemon_conf" && echo "ok: default action 1 stored" || fail "no action 1"
head -1 /etc/pam.d/common-auth | grep -q "include qz-tf-auth_nopki" && echo "ok: PAM stack switched" \
    || fail "common-auth: $(head -3 /etc/pam.d/common-auth)"
logon alice "$pin" && echo "ok: PIN logon after the console set-up" || fail "PIN logon refused"
logon bob "$pin" && echo "ok: PIN logon with the local profile made without --domain" || fail "bob's PIN logon refused"
logon alice 00000000 && fail "wrong PIN accepted" || echo "ok: wrong PIN refused"

# Defaults behind a logon mode without the theme tool: a warning, and on.
export PATH="$plain_path"
reset_records
run --local-no-pki-install
expect "local no-PKI without the theme tool" 0 "qz-greeter.py" "$reboot_msg"

# ---- One-time-password logon from the shell: the wizard's settings writer,
# then the PAM stack, then the defaults behind it.
export PATH="$tools:$plain_path"
reset_records
run --network-otp-install --otp-server otp.example.com --otp-port 8443 --otp-protocol https --otp-systemId Drovak
expect "OTP set-up" 0 "$reboot_msg"
in_order "OTP: chain order" "Удаленная установка OTP аутентификации [Начало]" \
    "Удаленная установка OTP аутентификации [Успех]" "Включение темы входа Drovakd" \
    "Действия при извлечении электронного ключа Orvane - Блокировать сессию пользователя" "$reboot_msg"
otp_conf=/usr/local/etc/qzdrovak/otp-auth.conf
for line in "isActive=true" "host=otp.example.com" "port=8443" "protocol=HTTPS" "systemId=Drovak" \
    "currentPathToApiEndpoint=/api/v4.1"; do
    grep -qxF "$line" "$otp_conf" || fail "OTP settings lack '$line': $(cat "$otp_conf")"
done
echo "ok: OTP settings written"
grep -q "qz-tf-otp-auth\|otp" /etc/pam.d/common-auth && echo "ok: OTP logon in the PAM stack" \
    || fail "no OTP include: $(head -3 /etc/pam.d/common-auth)"
run --network-otp-install --otp-server otp.example.com --otp-port 8443 --otp-protocol HTTP --otp-systemId "a;b" \
    --otp-path-to-api-endpoint /KelvorEngine/rest
expect "OTP value the logon module would read altered" 2 "SystemId"
grep -qxF "systemId=Drovak" "$otp_conf" && echo "ok: refused OTP values left the settings alone" \
    || fail "settings changed: $(cat "$otp_conf")"
export PATH="$plain_path"

# ---- Network modes' preconditions on a machine that is in no domain yet.
echo "127.0.1.1 ws-console.example.com ws-console" >> /etc/hosts
openssl req -x509 -newkey rsa:2048 -nodes -keyout /tmp/dv-console-ca.key -out /tmp/dv-console-ca.pem \
    -subj "/CN=Console CA" -days 2 >/dev/null 2>&1 || fail "test CA"
pam_before=$(cat /etc/pam.d/common-auth)
mkdir -p /etc/sssd
rm -f /etc/sssd/sssd.conf
run --network-install --cert /tmp/dv-console-ca.pem
expect "network PKI without an sssd domain" 1 "Рабочая станция не введена в домен"
printf '%s\n' '[sssd]' 'domains = EXAMPLE.COM' '[domain/EXAMPLE.COM]' 'id_provider = ipa' > /etc/sssd/sssd.conf
chmod 600 /etc/sssd/sssd.conf
run --network-install --cert /tmp/dv-console-ca.pem
expect "FreeIPA without the domain user (section found whatever its case)" 1 \
    "Для настройки FreeIPA требуется указать логин и пароль доменного пользователя"
run --network-install --cert /tmp/dv-console-ca.pem /tmp/dv-console-missing.pem --profile-user admin --password Pw-1
expect "a further certificate file after --cert that is missing" 1 "Файл /tmp/dv-console-missing.pem не найден"
run --missing-deps
expect "missing packages without a domain" 1 "Рабочая станция не введена в домен"
[[ $(cat /etc/pam.d/common-auth) == "$pam_before" ]] && echo "ok: network refusals left the PAM stack alone" \
    || fail "PAM stack changed by a refused network set-up"
rm -f /etc/sssd/sssd.conf /tmp/dv-console-ca.*

rm -rf "$tools" /tmp/dv-console-theme.log /tmp/dv-console-cmdline
if [[ $failures -ne 0 ]]; then
    echo "$failures console check(s) failed"
    exit 1
fi
echo "console mode: ok"
