#!/bin/bash
# The real configurator's own update check under Xvfb, signalled while its
# update client runs: once while the client looks for the latest version,
# once while it installs (after "Да" to the question). The client at
# /usr/sbin/qzdrovakupdater is a stand-in whose clean-up after SIGTERM takes
# longer than the termination guard gives everything else, as the real one's
# may (it ends its install script's group, then removes its download
# folder). The configurator must give the client its own time: the download
# folder is gone, nothing the run started is left, and the configurator
# ends with SIGTERM's status.
#
# Usage: update_check_grace.sh QZDROVAK WRITE_CONFIG   (inside dv-sandbox)
set -u
app=$1
write_config=$2
failures=0

[[ -f /etc/.dv-sandbox && ${DV_IN_SANDBOX:-} == 1 ]] || { echo "REFUSED: not inside dv-sandbox" >&2; exit 1; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d /tmp/dv-check-grace.XXXXXX)
# /usr/sbin as the package leaves it, with the stand-in client; an overlay
# in the sandbox only, its recorders put back on top as update_road.sh does.
mkdir -p "$work/sbin-upper" "$work/sbin-work"
mount -t overlay dv-check-grace -o "lowerdir=/usr/sbin,upperdir=$work/sbin-upper,workdir=$work/sbin-work" /usr/sbin \
    || { echo "no overlay on /usr/sbin"; exit 1; }
trap 'umount -l /usr/sbin 2>/dev/null; rm -rf "$work"' EXIT
fakebin="$(dirname "$DV_SANDBOX_LOG")/fakebin"
for fake in "$fakebin"/*; do
    [[ -e /usr/sbin/$(basename "$fake") ]] && cp "$fake" "/usr/sbin/$(basename "$fake")"
done
# The scenario's name is in $work/scenario: "query" cuts the version query,
# "install" answers it with a newer version and cuts the installation.
cat > /usr/sbin/qzdrovakupdater <<STANDIN
#!/bin/bash
if [[ \$1 == --get-last-version && \$(cat "$work/scenario") == install ]]; then
    echo 99.0.0.0
    exit 0
fi
download=\$(mktemp -d /tmp/dv-update-download.XXXXXX)
echo "\$download" > "$work/download"
ended=0
trap 'ended=1' TERM
echo "\$1" > "$work/ready"
until ((ended)); do sleep 0.1; done
# Twice what the guard gives the rest of the tree before it kills it.
until_done=\$((\$(date +%s) + 6))
while ((\$(date +%s) < until_done)); do sleep 0.1; done
rm -rf "\$download"
exit 0
STANDIN
chmod 0755 /usr/sbin/qzdrovakupdater
# The configurator asks "qzdrovak -v" on the search path for its own version.
mkdir -p "$work/bin"
ln -s "$app" "$work/bin/qzdrovak"
export PATH="$work/bin:$PATH"
"$write_config" /usr/local/etc/qzdrovak/qzdrovak.conf 127.0.0.1 1 > /dev/null || { echo "cannot write the settings"; exit 1; }

mark_name=DV_CHECK_GRACE_MARK
mark=dv-check-grace-$$-$RANDOM
source "$here/../support/marked_processes.sh"

# Under Xvfb: starts the configurator, answers the question with Return in
# the install scenario, signals it once its client is ready and prints
# "STATUS n" when it has ended.
cat > "$work/gui.sh" <<'GUI'
#!/bin/bash
set -u
work=$1 app=$2 scenario=$3 mark_name=$4 mark=$5
source "$DV_MARKED_PROCESSES"
env "$mark_name=$mark" LC_ALL=ru_RU.UTF-8 LANG=ru_RU.UTF-8 "$app" > "$work/app.out" 2>&1 &
pid=$!
export LC_ALL=C.UTF-8 LANG=C.UTF-8
question() { xwininfo -root -tree | awk 'index($0, "\"Обновление ПО\":") { print $1; exit }'; }
asked() { [[ -n $(question) ]]; }
if [[ $scenario == install ]]; then
    until_true 120 asked || { echo "NO QUESTION"; kill -KILL "$pid"; exit 0; }
    id=$(question)
    "$DV_WAIT_PAINTED" --window "$id" "$work/box.xwd" || echo "QUESTION NEVER DRAWN"
    xdotool windowfocus --sync "$id" 2> /dev/null
    xdotool key Return
fi
until_true 120 test -s "$work/ready" || { echo "CLIENT NEVER READY"; kill -KILL "$pid"; exit 0; }
echo "CLIENT $(cat "$work/ready")"
kill -TERM "$pid"
wait "$pid"
echo "STATUS $?"
GUI
chmod +x "$work/gui.sh"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export QT_QUICK_BACKEND=software DV_WAIT_PAINTED="$here/../gui/wait_painted.py" DV_MARKED_PROCESSES="$here/../support/marked_processes.sh"

for scenario in query install; do
    echo "$scenario" > "$work/scenario"
    rm -f "$work/ready" "$work/download"
    "$here/../gui/dv-xvfb-run" --log "$work/xvfb.log" \
        "$work/gui.sh" "$work" "$app" "$scenario" "$mark_name" "$mark" > "$work/report" 2>&1
    option=--get-last-version
    [[ $scenario == install ]] && option=--install
    grep -qx "CLIENT $option" "$work/report" || fail "$scenario: the client never ran with $option"
    download=$(cat "$work/download" 2>/dev/null)
    if grep -qx "STATUS 143" "$work/report"; then
        echo "ok: $scenario: the configurator ends with SIGTERM's status"
    else
        fail "$scenario: not SIGTERM's status 143"
    fi
    if [[ -n $download && ! -e $download ]]; then
        echo "ok: $scenario: the client removed its download folder"
    else
        fail "$scenario: the download folder '$download' is left"
    fi
    if until_true 60 none_living; then
        echo "ok: $scenario: nothing the configurator started is left"
    else
        fail "$scenario: left behind:"$'\n'"$(living)"
        living | awk '{ print $1 }' | xargs -r kill -KILL
    fi
    [[ -z $download ]] || rm -rf "$download"
    if ((failures)); then
        echo "--- $scenario report"; cat "$work/report"
        echo "--- configurator output"; tail -n 40 "$work/app.out"
    fi
done

if ((failures)); then
    echo "$failures check(s) failed"
    exit 1
fi
echo "update check grace: ok"
