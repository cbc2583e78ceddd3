# Shared by the two set-up scripts: Debian packages and the build itself.
set -euo pipefail

DV_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
DV_JOBS=$(nproc)

DV_BUILD_PACKAGES=(
    build-essential cmake pkg-config
    qtbase5-dev qtdeclarative5-dev qttools5-dev qttools5-dev-tools qtquickcontrols2-5-dev
    qml-module-qtquick2 qml-module-qtquick-controls2 qml-module-qtquick-window2
    qml-module-qtquick-layouts qml-module-qtquick-dialogs qml-module-qtquick-controls qml-module-qtgraphicaleffects libqt5svg5
    qttranslations5-l10n
    libssl-dev openssl libengine-gost-openssl
    libpam0g-dev libcurl4-openssl-dev libjsoncpp-dev libp11-kit-dev p11-kit
    util-linux passwd login
)
DV_TEST_PACKAGES=(
    googletest libgtest-dev libgmock-dev libbenchmark-dev qml-module-qttest
    softhsm2 opensc pamtester libnss3-tools xvfb xauth binutils python3 clang
    krb5-kdc krb5-admin-server krb5-user krb5-pkinit
    x11-apps x11-utils desktop-file-utils xdotool python3-tk
    samba-ad-dc samba-ad-provision samba winbind sssd sssd-ad sssd-tools sssd-dbus libnss-sss libpam-sss libpam-pwquality
    adcli ldb-tools dnsutils realmd dbus
    xrdp xorgxrdp freerdp2-x11 freerdp2-shadow-x11 winpr-utils
)

# Files of the host that package scripts rewrite (pam-auth-update for
# libpam-sss and pwquality, libnss-sss for nsswitch.conf): the tests' sandbox
# copies the host's /etc, so an install must leave them as they were.
DV_HOST_FILES_KEPT=(/etc/nsswitch.conf /etc/pam.d /var/lib/pam)

# Saves the kept files into the directory given.
dv_save_host_files() {
    local dir=$1 path
    for path in "${DV_HOST_FILES_KEPT[@]}"; do
        [[ -e $path ]] || continue
        mkdir -p "$dir$(dirname "$path")"
        cp -a "$path" "$dir$path"
    done
}

# Puts back what dv_save_host_files saved: changed files get their old bytes
# and state files pam-auth-update added to /var/lib/pam go again; service
# files a package brings into /etc/pam.d are the package's own and stay.
dv_restore_host_files() {
    local dir=$1 path saved
    for path in "${DV_HOST_FILES_KEPT[@]}"; do
        saved=$dir$path
        [[ -e $saved ]] || continue
        if [[ -d $saved ]]; then
            local file
            while IFS= read -r -d '' file; do
                cmp -s "$file" "$path/${file#"$saved"/}" || cp -a "$file" "$path/${file#"$saved"/}"
            done < <(find "$saved" -maxdepth 1 -type f -print0)
            if [[ $path == /var/lib/pam ]]; then
                for file in "$path"/*; do
                    [[ -e $saved/${file##*/} ]] || rm -f "$file"
                done
            fi
        else
            cmp -s "$saved" "$path" || cp -a "$saved" "$path"
        fi
    done
}

# Installs whichever of the given packages are missing, without questions.
dv_install_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    [[ ${#missing[@]} -eq 0 ]] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=
    [[ $(id -u) -eq 0 ]] || sudo=sudo
    local kept
    kept=$(mktemp -d)
    $sudo bash -c "$(declare -p DV_HOST_FILES_KEPT; declare -f dv_save_host_files); dv_save_host_files '$kept'"
    # Servers the packages bring (samba, sssd, winbind) are never started on
    # the host: the tests start their own in namespaces.
    local policy=/usr/sbin/policy-rc.d added_policy=
    if [[ ! -e $policy ]]; then
        printf '#!/bin/sh\nexit 101\n' | $sudo tee "$policy" >/dev/null
        $sudo chmod 755 "$policy"
        added_policy=1
    fi
    local status=0
    $sudo apt-get update -qq || status=$?
    [[ $status -eq 0 ]] && { DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" || status=$?; }
    [[ -z $added_policy ]] || $sudo rm -f "$policy"
    $sudo bash -c "$(declare -p DV_HOST_FILES_KEPT; declare -f dv_restore_host_files); dv_restore_host_files '$kept'"
    $sudo rm -rf "$kept"
    return $status
}

# dv_build <build dir> [--target T... --] [cmake options...]: configures
# once, builds incrementally: everything, or the targets given.
dv_build() {
    local dir=$1 targets=()
    shift
    if [[ ${1:-} == --target ]]; then
        shift
        while [[ $# -gt 0 && $1 != -- ]]; do targets+=(--target "$1"); shift; done
        shift
    fi
    cmake -S "$DV_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    cmake --build "$dir" -j "$DV_JOBS" "${targets[@]}"
}
