#!/bin/bash
# Builds the suite and runs what exists of it against the emulated token,
# inside the test sandbox so that trying it never reconfigures this machine.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

dv_install_packages "${DV_BUILD_PACKAGES[@]}" xvfb xauth x11-apps x11-utils python3

dv_build "$DV_ROOT/build"
exec "$DV_ROOT/scripts/demo.sh" "$DV_ROOT/build" "$@"
