# Shared by the two set-up scripts: Debian packages and the build itself.
set -euo pipefail

DV_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
DV_JOBS=$(nproc)

DV_BUILD_PACKAGES=(
    build-essential cmake pkg-config
    qtbase5-dev qtdeclarative5-dev qttools5-dev qttools5-dev-tools qtquickcontrols2-5-dev
    qml-module-qtquick2 qml-module-qtquick-controls2 qml-module-qtquick-window2
    qml-module-qtquick-layouts qml-module-qtquick-dialogs qml-module-qtquick-controls qml-module-qtgraphicaleffects libqt5svg5
    libssl-dev openssl libengine-gost-openssl
    libpam0g-dev libcurl4-openssl-dev libjsoncpp-dev libp11-kit-dev p11-kit
    util-linux passwd login
)
DV_TEST_PACKAGES=(
    googletest libgtest-dev libgmock-dev libbenchmark-dev qml-module-qttest
    softhsm2 opensc pamtester libnss3-tools xvfb xauth binutils python3 clang
    krb5-kdc krb5-admin-server krb5-user
    x11-apps x11-utils desktop-file-utils xdotool
)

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
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# dv_build <build dir> [cmake options...]: configures once, builds incrementally.
dv_build() {
    local dir=$1
    shift
    cmake -S "$DV_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    cmake --build "$dir" -j "$DV_JOBS"
}
