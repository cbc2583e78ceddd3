#!/bin/bash
# End-to-end one-time password logon through the real PAM stack, inside
# dv-sandbox: a real user, the product's service file included at the head
# of the family's auth file as the configurator includes it, pam_unix
# checking the account password after the OTP, the fake authentication
# server on 127.0.0.1 (it judges the code and knows one user), and pamtester
# answering the prompts from standard input.
#
# Usage: otp_e2e.sh MODULE SOURCE_DIR
set -u
module=$1 src=$2
service_files=$src/pam/service-files
fake_server=$src/tests/pam/otp/fake_otp_server.py
settings=/usr/local/etc/qzdrovak/otp-auth.conf
api_path=/api/v4.1
otp=314159
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

[[ -f /etc/.dv-sandbox && ${DV_IN_SANDBOX:-} == 1 ]] || { echo "REFUSED: not inside dv-sandbox" >&2; exit 1; }

# A Debian-family fixture: common-auth is the auth file the module's gate
# reads there.
auth_file=/etc/pam.d/common-auth
[[ -f /etc/astra_version && -f $auth_file ]] || { echo "FAIL: run on the astra fixture"; exit 1; }

useradd -m alice || fail "useradd alice"
echo "alice:Alice-Pass-1" | chpasswd || fail "chpasswd alice"
useradd -m bob || fail "useradd bob"
echo "bob:Bob-Pass-1" | chpasswd || fail "chpasswd bob"

sed "s#pam_qz_otp\.so#$module#" "$service_files/qz-tf-net-auth_otp" > /etc/pam.d/qz-tf-net-auth_otp
sed -i '1i auth include qz-tf-net-auth_otp' "$auth_file"
printf '%s\n' '@include common-auth' 'account required pam_permit.so' > /etc/pam.d/dv-e2e

# The server knows alice (as the host's domain and her name) by OTP only,
# and takes her code alone.
server_user="$(hostname | cut -d. -f2-)\\alice"
work=$(mktemp -d)
/usr/bin/python3 - "$server_user" "$otp" > "$work/script.json" <<'EOF'
import json, sys
user, code = sys.argv[1], sys.argv[2]
def error(error_id, text):
    return {"json": {"Result": -1, "ErrorId": error_id, "Error": text}}
unknown = error("E_USER_NOT_FOUND", "Пользователь не найден")
known = lambda reply: {"when": {"Username": user}, "then": reply, "else": unknown}
print(json.dumps({
    "/CheckOtpAuthAvailability": known({"json": {"Result": 1}}),
    "/CheckPushAuthAvailability": unknown,
    "/CheckMessagingAuthAvailability": unknown,
    "/Authenticate": {"when": {"Username": user, "Password": code}, "then": {"json": {"Result": 1}},
                      "else": error("E_INVALID_OTP", "Неверный одноразовый пароль")},
}, ensure_ascii=False))
EOF
/usr/bin/python3 "$fake_server" --script "$work/script.json" --log "$work/requests.jsonl" --api-path "$api_path" \
    > "$work/server.out" &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 600); do
    port=$(sed -n 's/^PORT //p' "$work/server.out")
    [[ -n $port ]] && break
    sleep 0.1
done
[[ -n ${port:-} ]] || { echo "FAIL: the fake server did not start"; exit 1; }

# write_settings ACTIVE
write_settings() {
    mkdir -p "${settings%/*}"
    printf '%s\n' '[General]' "isActive=$1" 'host=127.0.0.1' "port=$port" 'protocol=HTTP' 'systemId=Drovak' \
        'passIfUserNotFound=false' 'passIfTokensNotFound=false' "currentPathToApiEndpoint=$api_path" > "$settings"
}

# expect USER ANSWERS success|failure WHAT [MESSAGE]: the answers one a line,
# and a message the failure must show.
expect() {
    local user=$1 answers=$2 want=$3 what=$4 message=${5:-} out rc
    out=$(printf '%b\n' "$answers" | pamtester dv-e2e "$user" authenticate 2>&1)
    rc=$?
    if [[ $want == success && $rc -ne 0 ]]; then
        fail "$what: $out"
    elif [[ $want == failure && $rc -eq 0 ]]; then
        fail "$what: logged on"
    elif [[ -n $message && $out != *"$message"* ]]; then
        fail "$what: no \"$message\" in: $out"
    else
        echo "ok: $what"
    fi
}

# codes_sent [CODE]: how many codes (or this code) reached the server so far,
# read from the server's request log by their JSON bodies.
codes_sent() {
    /usr/bin/python3 - "$work/requests.jsonl" "$api_path/Authenticate" "$@" <<'EOF'
import json, sys
log, path, code = sys.argv[1], sys.argv[2], sys.argv[3:]
bodies = [json.loads(r["body"]) for r in map(json.loads, open(log, encoding="utf-8")) if r["path"] == path]
print(sum(1 for b in bodies if not code or b.get("Password") == code[0]))
EOF
}

write_settings true
expect alice "$otp\nAlice-Pass-1" success "right OTP and password"
[[ $(codes_sent "$otp") -eq 1 ]] || fail "the typed code did not reach the server once"
expect alice "000000\nAlice-Pass-1" failure "wrong OTP, right password" \
    "Получена ошибка аутентификации: Неверный одноразовый пароль"
expect alice "$otp\nWrong-Pass" failure "right OTP, wrong password: the OTP never decides alone"
expect alice "\nAlice-Pass-1" failure "no OTP typed" "Пароль не задан"
expect bob "$otp\nBob-Pass-1" failure "a user the server does not know" \
    "Для пользователя не настроена OTP аутентификация на сервере"
[[ $(codes_sent 000000) -eq 1 ]] || fail "the wrong code did not reach the server once"

write_settings false
expect bob "Bob-Pass-1" success "OTP checking off: the password alone"
[[ $(codes_sent) -eq 3 ]] || fail "codes sent: $(codes_sent), not the three of alice's logons with a code"

write_settings true
kill "$server_pid"
wait "$server_pid" 2>/dev/null
expect alice "$otp\nAlice-Pass-1" failure "the server down" "OTP сервер не доступен"

if [[ $failures -ne 0 ]]; then
    echo "$failures end-to-end check(s) failed"
    exit 1
fi
echo "OTP end-to-end logon: ok"
