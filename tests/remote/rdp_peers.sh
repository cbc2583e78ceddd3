# Real RDP servers for the remote-desktop tests, sourced by their scripts:
# an X server, xrdp for whole sessions of a local user and FreeRDP's shadow
# server with network level authentication (the only local server that
# refuses a wrong password at authentication). The caller runs in a private
# mount, network and pid namespace of its own, so everything started here
# ends with it and nothing listens on the host.

# rdp_enter_namespace SCRIPT ARGS...: runs the calling script again in a
# private mount, network and pid namespace (the kernel ends whatever is left
# there when the script ends). Inside, it sets the namespace up: a work
# folder in $work, removed at the end, the private system and the display.
rdp_enter_namespace() {
    if [[ ${DV_RDP_INSIDE:-} != 1 ]]; then
        local script=$1
        shift
        exec unshare --mount --net --pid --fork --kill-child --mount-proc env DV_RDP_INSIDE=1 bash "$script" "$@"
    fi
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    # The servers keep files for the user running them (the shadow server
    # its generated key and certificate under the configuration folder):
    # a home of the namespace's own, never the machine's /root.
    mkdir "$work/home"
    export HOME=$work/home XDG_CACHE_HOME=$work/home/.cache XDG_CONFIG_HOME=$work/home/.config \
        XDG_DATA_HOME=$work/home/.local/share
    rdp_private_system "$work" "$0" "$@"
    rdp_start_display "$work"
}

# rdp_private_system WORK [PATH...]: a private /etc (where the RDP user and
# the servers' settings go), private homes, runtime files and logs. The
# paths given (the script and its arguments), the source tree and the
# current folder stay reachable: a checkout under /home is brought back over
# the private homes.
rdp_private_system() {
    local work=$1
    shift
    ip link set lo up
    # Only the X socket folder is private: the source and build trees may
    # live under /tmp themselves.
    mkdir -p /tmp/.X11-unix
    mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix
    if [[ -z ${DV_SANDBOX_LOG:-} ]]; then
        cp -a /etc "$work/etc"
        mount --bind "$work/etc" /etc
        rdp_private_homes "$work" "$(dirname "${BASH_SOURCE[0]}")" "$PWD" "$@"
        mkdir -p "$work/log"
        mount --bind "$work/log" /var/log
        mount -t tmpfs tmpfs /run
        return
    fi
    # Inside the test sandbox, /etc, /home and /var/log are its own already
    # (and may hold the source and build trees); /run is the host's, and the
    # sandbox's recorders and log there are carried over a private /run.
    local sandbox_run carried=/tmp/.dv-sandbox-run
    sandbox_run=$(dirname "$DV_SANDBOX_LOG")
    mkdir -p "$carried"
    mount --bind "$sandbox_run" "$carried"
    mount -t tmpfs tmpfs /run
    mkdir -p "$sandbox_run"
    mount --bind "$carried" "$sandbox_run"
}

# rdp_private_homes WORK PATH...: an empty /home of the namespace's own,
# where the RDP users are made, with the folders of /home that hold any of
# the paths given brought back where they were.
rdp_private_homes() {
    local work=$1 path top i=0
    shift
    local tops=()
    for path in "$@"; do
        [[ $path == /* ]] || path=$PWD/$path
        [[ -e $path ]] || continue
        path=$(realpath -- "$path")
        [[ $path == /home/?* ]] || continue
        top=${path#/home/}
        top=/home/${top%%/*}
        [[ " ${tops[*]} " == *" $top "* ]] || tops+=("$top")
    done
    for top in "${tops[@]}"; do
        mkdir -p "$work/kept/$i"
        mount --rbind "$top" "$work/kept/$i"
        i=$((i + 1))
    done
    mount -t tmpfs tmpfs /home
    i=0
    for top in "${tops[@]}"; do
        mkdir -p "$top"
        mount --move "$work/kept/$i" "$top"
        i=$((i + 1))
    done
}

# rdp_new_display WORK NAME: a new Xvfb; prints its display (":N").
rdp_new_display() {
    local work=$1 name=$2
    # Without -noreset the shadow server fails a good share of its starts.
    Xvfb -displayfd 3 -noreset -screen 0 1280x800x24 3> "$work/$name.display" > "$work/$name.log" 2>&1 &
    for _ in $(seq 600); do [[ -s $work/$name.display ]] && break; sleep 0.1; done
    echo ":$(head -n 1 "$work/$name.display")"
}

# rdp_start_display WORK: the test's X server, exported as DISPLAY.
rdp_start_display() {
    DISPLAY=$(rdp_new_display "$1" xvfb)
    export DISPLAY
}

# rdp_start_servers WORK USER PASSWORD DESKTOP: the user made with that
# password; xrdp on 127.0.0.1:3389 running DESKTOP (a shell script's text)
# as the session's desktop; the shadow server with network level
# authentication on 127.0.0.1:3392, knowing the same user and password.
rdp_start_servers() {
    local work=$1 user=$2 password=$3 desktop=$4
    useradd -m -s /bin/bash "$user"
    # chpasswd reads the secret on its standard input, never from arguments.
    printf '%s:%s\n' "$user" "$password" | chpasswd
    usermod -a -G ssl-cert xrdp
    sed -i -e 's|^port=3389$|port=tcp://127.0.0.1:3389|' \
        -e 's|^#\?require_credentials=.*|require_credentials=true|' /etc/xrdp/xrdp.ini
    printf '%s\n' "$desktop" > /etc/xrdp/startwm.sh
    chmod 755 /etc/xrdp/startwm.sh
    sh /usr/share/xrdp/socksetup
    install -o xrdp -g xrdp -m 640 /dev/null /var/log/xrdp.log
    xrdp-sesman --nodaemon > "$work/sesman.out" 2>&1 &
    setpriv --reuid=xrdp --regid=xrdp --init-groups xrdp --nodaemon > "$work/xrdp.out" 2>&1 &
    winpr-hash -u "$user" -p "$password" -f sam > "$work/sam"
    # The shadow server shares a screen of its own, with a window on it.
    local shared
    shared=$(rdp_new_display "$work" shared)
    DISPLAY=$shared xlogo -geometry 500x400+300+200 &
    DISPLAY=$shared freerdp-shadow-cli /bind-address:127.0.0.1 /port:3392 /sec:nla "/sam-file:$work/sam" \
        > "$work/shadow.log" 2>&1 &
    # The shadow server, xrdp, and xrdp's session manager (on the IPv6
    # loopback), which xrdp asks for the session only once the client has
    # logged on: a session manager still starting on a busy machine fails the
    # session.
    local address
    for address in 127.0.0.1/3392 127.0.0.1/3389 ::1/3350; do
        for _ in $(seq 600); do
            (exec 4<>"/dev/tcp/$address") 2>/dev/null && break
            sleep 0.1
        done
    done
}
