#!/bin/bash
# Builds what the demo runs (the configurator, the PAM modules, the token
# emulator and its control tool; no tests) in build-demo/, apart from the
# test build, and runs the configurator against the emulated token inside
# the test sandbox, so that trying it never reconfigures this machine.
#   run-configurator.sh [--try-logon] [configurator options...]
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

dv_install_packages "${DV_BUILD_PACKAGES[@]}" xvfb xauth x11-apps x11-utils python3 pamtester

build="$DV_ROOT/build-demo"
cmake -S "$DV_ROOT" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDV_BUILD_TESTS=OFF
cmake --build "$build" -j "$DV_JOBS" --target qzdrovak qzemu-ctl pam_qz_nopki pam_qz_pki pam_qz_otp
exec "$DV_ROOT/scripts/demo.sh" "$build" "$@"
