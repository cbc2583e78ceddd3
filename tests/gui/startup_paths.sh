#!/bin/bash
# The configurator's start-up failure paths, without a display, inside
# dv-sandbox (as root, with a private /usr/local/etc and token store). Every
# box start-up would show must reach standard error with the right status.
#   startup_paths.sh QZDROVAK QZEMU_CTL
set -uo pipefail
app=$1
ctl=$2
config_dir=/usr/local/etc/qzdrovak
[[ -f /etc/.dv-sandbox ]] || { echo "must run inside dv-sandbox"; exit 97; }

failures=0
out=$(mktemp)
err=$(mktemp)

# run EXPECTED_STATUS STDERR_PATTERN STDOUT_PATTERN -- COMMAND...
run() {
    local want=$1 err_pattern=$2 out_pattern=$3
    shift 4
    local status=0
    "$@" > "$out" 2> "$err" < /dev/null || status=$?
    local ok=1
    [[ $status -eq $want ]] || ok=0
    [[ -z $err_pattern ]] || grep -qF -- "$err_pattern" "$err" || ok=0
    [[ -z $out_pattern ]] || grep -qF -- "$out_pattern" "$out" || ok=0
    if [[ $ok -eq 1 ]]; then
        echo "PASS: $CASE"
    else
        echo "FAIL: $CASE (status $status, wanted $want)"
        echo "--- stdout"; cat "$out"; echo "--- stderr"; cat "$err"
        failures=$((failures + 1))
    fi
}

unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
export LC_ALL=C LANG=C
"$ctl" init > /dev/null

CASE="version as an ordinary user" run 0 "" "2.0.1.81" -- runuser -u nobody -- "$app" --version
CASE="help as an ordinary user" run 0 "" "--version" -- runuser -u nobody -- "$app" --help
CASE="unknown option" run 1 "Unknown option 'no-such-option'" "" -- "$app" --no-such-option
CASE="wizard as an ordinary user" run 1 "The program should run" "" -- runuser -u nobody -- "$app"

rm -rf "$config_dir"
CASE="wizard without a display" run 1 "No display" "" -- "$app"
if [[ -e $config_dir/qzdrovak.conf ]]; then
    echo "FAIL: the settings file was touched before the display check"
    failures=$((failures + 1))
fi

# Qt's offscreen platform chosen on purpose: the GUI path runs, boxes go to
# standard error.
mkdir -p "$config_dir"
echo "not an encrypted settings file" > "$config_dir/qzdrovak.conf"
CASE="broken main settings file" run 1 "Critical error: " "" -- env QT_QPA_PLATFORM=offscreen "$app"
rm -f "$config_dir/qzdrovak.conf"

"$ctl" add-fault --function C_Initialize --rv 5 > /dev/null
CASE="token library refuses to initialise" run 1 "qzPKCS11 initialization error. Error code: 5(" "" -- \
    env QT_QPA_PLATFORM=offscreen "$app"
"$ctl" clear-faults > /dev/null

rm -f "$out" "$err"
exit $((failures > 0))
