#!/bin/bash
# The update road inside dv-sandbox, in a network namespace of its own so the
# default port 13131 is ours: the project's test update server serves a real
# gzip tar with an install.sh; the real update client asks it for the latest
# version and the list and installs; then the real configurator under Xvfb,
# with automatic update on, asks whether to install: "Да" runs the client and
# restarts into the new configurator (a recording stand-in at
# /usr/sbin/qzdrovak), "Нет" opens the wizard, a failing install.sh and a
# server that is down show their error boxes. Pictures in SHOTS.
#   update_road.sh UPDATER QZDROVAK WRITE_CONFIG SERVER_PY SHOTS
set -uo pipefail
[[ -f /etc/.dv-sandbox ]] || { echo "must run inside dv-sandbox"; exit 97; }
if [[ -z ${DV_ROAD_NETNS:-} ]]; then
    export DV_ROAD_NETNS=1
    exec unshare --net "$0" "$@"
fi
updater=$1
app=$2
write_config=$3
server_py=$4
shots=$5
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$shots"
ip link set lo up

work=$(mktemp -d)
failures=0
pass() { echo "PASS: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { local what=$1; shift; if "$@"; then pass "$what"; else fail "$what"; fi; }

# /usr/sbin as the package leaves it: the client and the configurator there.
# An overlay in this namespace only; the sandbox's recorders go back on top,
# since the overlay hides the ones it had bound there.
mkdir -p "$work/sbin-upper" "$work/sbin-work"
mount -t overlay dv-road -o "lowerdir=/usr/sbin,upperdir=$work/sbin-upper,workdir=$work/sbin-work" /usr/sbin \
    || { echo "no overlay on /usr/sbin"; exit 1; }
fakebin="$(dirname "$DV_SANDBOX_LOG")/fakebin"
for fake in "$fakebin"/*; do
    [[ -e /usr/sbin/$(basename "$fake") ]] && cp "$fake" "/usr/sbin/$(basename "$fake")"
done
install -m 0755 "$updater" /usr/sbin/qzdrovakupdater
cat > /usr/sbin/qzdrovak <<STANDIN
#!/bin/sh
echo "restarted \$*" >> "$work/restarted.log"
STANDIN
chmod 0755 /usr/sbin/qzdrovak
# The configurator asks "qzdrovak -v" on the search path for its own version.
mkdir -p "$work/bin"
ln -s "$app" "$work/bin/qzdrovak"
export PATH="$work/bin:$PATH"

"$write_config" /usr/local/etc/qzdrovak/qzdrovak.conf 127.0.0.1 1 > /dev/null || { echo "cannot write the settings"; exit 1; }

# make_archive NAME EXIT_STATUS: a distribution whose install.sh records the
# answer it read and ends with EXIT_STATUS.
make_archive() {
    local src="$work/src-$1"
    mkdir -p "$src"
    cat > "$src/install.sh" <<SCRIPT
#!/bin/sh
read answer
echo "answer=\$answer" > "$work/install.record"
[ $2 -eq 0 ] || echo "no space left for the new version" >&2
exit $2
SCRIPT
    chmod 0755 "$src/install.sh"
    head -c 200000 /dev/urandom > "$src/payload.bin"
    tar -czf "$work/$1.tgz" -C "$src" .
}
make_archive good 0
make_archive failing 1

server_pid=
start_server() {
    stop_server
    /usr/bin/python3 "$server_py" --port 13131 --latest 2.0.2.0 --versions 2.0.1.81,2.0.2.0 \
        --archive "$work/$1.tgz" --piece-size 65536 --record "$work/received.log" > "$work/server.out" 2>&1 &
    server_pid=$!
    for _ in $(seq 1 600); do grep -q '^PORT' "$work/server.out" && return 0; sleep 0.1; done
    echo "the test update server did not start"; cat "$work/server.out"; exit 1
}
stop_server() {
    [[ -n $server_pid ]] || return 0
    kill "$server_pid" 2>/dev/null
    wait "$server_pid" 2>/dev/null
    server_pid=
}
trap 'stop_server; umount -l /usr/sbin 2>/dev/null' EXIT

# ---- The update client by hand.
start_server good
out=$("$updater" --get-last-version 2> "$work/err"); status=$?
check "latest version: status 0, result on the last line" test "$status" -eq 0 -a "$(tail -n 1 <<< "$out")" = "2.0.2.0"
out=$("$updater" --list 2> "$work/err"); status=$?
check "list: status 0 with both versions" test "$status" -eq 0 -a "$(grep -cxE '2\.0\.(1\.81|2\.0)' <<< "$out")" -eq 2
# A link planted where the old fixed download folder was changes nothing.
ln -s /etc /tmp/qzDrovakDistrib
rm -f "$work/install.record"
out=$("$updater" --install 2.0.2.0 2> "$work/err"); status=$?
check "install: status 0" test "$status" -eq 0
check "install.sh read the answer y" grep -qx "answer=y" "$work/install.record"
check "no download folder left behind" test -z "$(find /tmp -maxdepth 1 -name 'qzDrovakDistrib.*')"
check "nothing written through the planted link" test ! -e /etc/update.tgz -a ! -e /etc/distr
rm /tmp/qzDrovakDistrib
out=$("$updater" --install 2.0.1 2> "$work/err"); status=$?
check "a three-part version fails with 255 before connecting" test "$status" -eq 255
check "... and says why" grep -qF "Некорректное значение версии '2.0.1'" "$work/err"
out=$("$updater" 2>&1); status=$?
check "no option prints the help with status 0" test "$status" -eq 0 -a -n "$(grep -F -- '--get-last-version' <<< "$out")"
out=$("$updater" --no-such-option 2>&1); status=$?
check "an unknown option prints the help with status 0" test "$status" -eq 0 -a -n "$(grep -F -- '--install' <<< "$out")"

# ---- The configurator under Xvfb.
cat > "$work/gui.sh" <<'GUI'
#!/bin/bash
# gui.sh WORK APP SHOTS SCENARIO LOCALE: runs one scenario, prints "STATUS n".
set -u
work=$1 app=$2 shots=$3 scenario=$4 locale=$5
wait_painted=$DV_WAIT_PAINTED
# The configurator takes its language from these; the X tools match titles
# in C.UTF-8, which is there even where the language's own locale is not.
LC_ALL=$locale LANG=$locale "$app" > "$work/app.out" 2>&1 &
export LC_ALL=C.UTF-8 LANG=C.UTF-8
pid=$!
# wait_window TITLE: the id of the first window titled TITLE, or nothing.
wait_window() {
    local id
    for _ in $(seq 1 1200); do
        id=$(xwininfo -root -tree | awk -v title="\"$1\":" 'index($0, title) { print $1; exit }')
        [[ -n $id ]] && { echo "$id"; return 0; }
        kill -0 "$pid" 2> /dev/null || break
        sleep 0.1
    done
    echo "no window '$1' among:" >&2
    xwininfo -root -tree >&2
    return 1
}
# gone ID: waits until the window ID is no longer mapped.
gone() {
    for _ in $(seq 1 600); do
        xwininfo -id "$1" 2> /dev/null | grep -q 'IsViewable' || return 0
        sleep 0.1
    done
    return 1
}
# answer ID KEY: the key, typed once the box is drawn and has the focus; the
# box must go away.
answer() {
    "$wait_painted" --window "$1" "$work/box.xwd" || echo "BOX $1 NEVER DRAWN"
    rm -f "$work/box.xwd"
    xdotool windowfocus --sync "$1" 2> /dev/null
    xdotool key "$2"
    gone "$1" || echo "BOX $1 STAYED AFTER $2"
}
picture() {
    "$wait_painted" "$work/$1.xwd" || echo "PICTURE $1 NEVER DRAWN"
}
ended() {
    for _ in $(seq 1 1800); do
        kill -0 "$pid" 2> /dev/null || { wait "$pid"; echo "STATUS $?"; return; }
        sleep 0.1
    done
    echo "STATUS still-running"; kill "$pid"
}
until_wizard() {
    if wait_window Drovak > /dev/null; then picture "$1"; echo "WIZARD shown"; fi
    kill "$pid"; wait "$pid" 2> /dev/null
}
case $scenario in
    yes|failing)
        id=$(wait_window "Обновление ПО") || { echo "NO QUESTION"; kill "$pid"; exit 0; }
        picture "question_$scenario"
        answer "$id" Return
        if [[ $scenario == failing ]]; then
            id=$(wait_window "Установка новой версии") || { echo "NO ERROR BOX"; ended; exit 0; }
            picture install_error
            answer "$id" Return
        fi
        ended ;;
    no)
        id=$(wait_window "Software update") || { echo "NO QUESTION"; kill "$pid"; exit 0; }
        picture question_en
        answer "$id" Escape
        until_wizard wizard_after_no ;;
    down)
        id=$(wait_window "Проверка наличия обновления") || { echo "NO ERROR BOX"; ended; exit 0; }
        picture check_error
        answer "$id" Return
        until_wizard wizard_after_check_error ;;
esac
GUI
chmod +x "$work/gui.sh"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export QT_QUICK_BACKEND=software DV_WAIT_PAINTED="$here/../gui/wait_painted.py"

# scenario NAME LOCALE: runs gui.sh under its own Xvfb, leaves its report in
# $work/NAME.report and the configurator's output in $work/NAME.out.
scenario() {
    rm -f "$work/install.record" "$work/restarted.log"
    "$here/../gui/dv-xvfb-run" --log "$work/$1.xvfb" \
        "$work/gui.sh" "$work" "$app" "$shots" "$1" "$2" > "$work/$1.report" 2>&1
    cp "$work/app.out" "$work/$1.out"
    ! grep -qE 'NEVER DRAWN|STAYED AFTER' "$work/$1.report" || fail "$1: a window was not drawn or not answered"
    for xwd in "$work"/*.xwd; do
        [[ -e $xwd ]] || continue
        "$here/../gui/xwd_to_png.py" "$xwd" "$shots/update_$(basename "$xwd" .xwd).png" || fail "picture $(basename "$xwd") is blank"
        rm -f "$xwd"
    done
}
report_has() { grep -qx "$2" "$work/$1.report"; }
out_has() { grep -qF -- "$2" "$work/$1.out"; }

scenario yes ru_RU.UTF-8
check "Да: the configurator ends with 0 after the installation" report_has yes "STATUS 0"
check "Да: install.sh read y" grep -qx "answer=y" "$work/install.record"
check "Да: the new configurator was started" grep -qx "restarted " "$work/restarted.log"
check "Да: the log says the update succeeded" out_has yes "Обновление Drovak [Успех]"

scenario no en_US.UTF-8
check "No: the wizard opens" report_has no "WIZARD shown"
check "No: nothing installed" test ! -e "$work/install.record" -a ! -e "$work/restarted.log"
check "No: the refusal is logged" out_has no "New version install rejected"

start_server failing
scenario failing ru_RU.UTF-8
check "failing install.sh: the configurator ends with 1" report_has failing "STATUS 1"
check "failing install.sh: its error reaches the log" out_has failing "Обновление Drovak [Ошибка]. Ошибка установки: no space left for the new version"
check "failing install.sh: no restart" test ! -e "$work/restarted.log"

stop_server
scenario down ru_RU.UTF-8
check "server down: the wizard still opens" report_has down "WIZARD shown"
check "server down: the check's error is logged" out_has down "Проверка наличия обновлений выполнена с ошибками:"
check "server down: the client's reason is in it" out_has down "Не удалось подключиться к серверу обновлений 127.0.0.1:13131"

if [[ $failures -gt 0 ]]; then
    for name in yes no failing down; do
        # The end of each file, so a long server log hides neither report.
        echo "--- $name"; tail -q -n 30 "$work/$name.report" "$work/$name.out" "$work/$name.xvfb" 2> /dev/null
    done
fi
exit $((failures > 0))
