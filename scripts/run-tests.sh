#!/bin/bash
# Builds everything and runs every test: the full build with warnings as
# errors, then the non-GUI libraries' unit tests again under ASan and UBSan.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

dv_install_packages "${DV_BUILD_PACKAGES[@]}" "${DV_TEST_PACKAGES[@]}"

dv_build "$DV_ROOT/build" -DDV_WERROR=ON
status=0
(cd "$DV_ROOT/build" && ctest --output-on-failure -j "$DV_JOBS" --timeout 600) || status=1

dv_build "$DV_ROOT/build-sanitize" -DDV_WERROR=ON -DDV_SANITIZE=ON -DDV_BUILD_GUI=OFF -DCMAKE_BUILD_TYPE=Debug
(cd "$DV_ROOT/build-sanitize" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure -j "$DV_JOBS" -L unit --timeout 600) || status=1

# The INI parser fuzz target, for a bounded time.
"$DV_ROOT/scripts/run-fuzz.sh" || status=1

exit $status
