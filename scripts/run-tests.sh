#!/bin/bash
# Builds everything and runs every test: the full build with warnings as
# errors, then the non-GUI libraries' unit tests again under ASan and UBSan.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

dv_install_packages "${DV_BUILD_PACKAGES[@]}" "${DV_TEST_PACKAGES[@]}"

# Each stage that fails is named again at the very end, with the output of
# its failed entries, so that the log's tail says what went wrong.
failed=()
failed_trees=()
dv_stage_failed() {
    failed+=("$1")
    [[ -z ${2:-} ]] || failed_trees+=("$2")
}

# The benchmarks are run by hand; the test script builds only what it runs.
# Optimised as shipped, but without debug information: it makes the compiler
# and the linker a quarter slower and nothing here reads it (the sanitizer
# build below keeps it for its reports).
dv_build "$DV_ROOT/build" -DDV_WERROR=ON -DDV_BUILD_BENCHMARKS=OFF \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG"
# ctest starts the longest entries first when it knows their times from an
# earlier run; a fresh build tree knows none and would start the domain roads
# last, leaving the other cores idle while they run. It gets the seconds the
# long entries took in a whole run (tests/ctest-costs.txt, in ctest's own
# format: name, runs, seconds); only their order matters.
costs="$DV_ROOT/build/Testing/Temporary/CTestCostData.txt"
[[ -e $costs ]] || install -D -m 644 "$DV_ROOT/tests/ctest-costs.txt" "$costs"
# The tests write only under their own temporary folders: a whole run leaves
# root's home, and that of the account running it, as they were. Compared are
# the entries a program would make there: those at the top, and all under
# the cache, configuration and data folders where programs keep files for
# their user (Qt's QML disk cache, a server's generated key). What changes
# inside files that were there before, or deeper in other folders (a shell's
# history, the checkout where it lives there), is left to whoever uses the
# account meanwhile.
homes=(/root)
[[ -z ${HOME:-} || $HOME == /root ]] || homes+=("$HOME")
home_entries() {
    local home
    for home in "${homes[@]}"; do
        # A folder that is missing, or a file that goes while find walks past
        # it, is no reason to stop the run.
        find "$home" -mindepth 1 -maxdepth 1 -printf '%y %p\n' 2>/dev/null || true
        find "$home/.cache" "$home/.config" "$home/.local" -xdev -mindepth 1 -printf '%y %p\n' 2>/dev/null || true
    done | sort
}
home_before=$(home_entries)
# One entry per core. The long entries leave a core partly idle while they
# wait on servers and windows, but more at once, on a machine busy with
# other work, doubled the domain roads' time towards their limits.
(cd "$DV_ROOT/build" && ctest --output-on-failure -j "$DV_JOBS" --timeout 600) \
    || dv_stage_failed "tests" "$DV_ROOT/build"
"$DV_ROOT/scripts/print-skipped.sh" "$DV_ROOT/build" || dv_stage_failed "list of skipped cases"

dv_build "$DV_ROOT/build-sanitize" --target dv_unit_tests -- \
    -DDV_WERROR=ON -DDV_SANITIZE=ON -DDV_BUILD_GUI=OFF -DCMAKE_BUILD_TYPE=Debug
(cd "$DV_ROOT/build-sanitize" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure -j "$DV_JOBS" -L unit --timeout 600) \
    || dv_stage_failed "unit tests under ASan and UBSan" "$DV_ROOT/build-sanitize"

# Two PAM logons at once on two threads, with the modules, the token stand-in
# and the harness built under ThreadSanitizer: the no-PKI module twice, and
# the certificate logon and the OTP module's token look beside it, sharing
# the modules' state library; only what those tests need is built. Not
# instrumented: libpam, the C and C++ runtime, OpenSSL, GoogleTest.
cmake -S "$DV_ROOT" -B "$DV_ROOT/build-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDV_WERROR=ON -DDV_TSAN=ON \
    -DDV_BUILD_GUI=OFF >/dev/null \
    && cmake --build "$DV_ROOT/build-tsan" --target pam_concurrency_test pam_pki_concurrency_test \
        pam_otp_concurrency_test -j "$DV_JOBS" \
    && (for t in pam_concurrency_test pki/pam_pki_concurrency_test otp/pam_otp_concurrency_test; do
        TSAN_OPTIONS="halt_on_error=1 exitcode=66 suppressions=$DV_ROOT/tests/pam/tsan.supp" \
            "$DV_ROOT/build-tsan/tests/pam/$t" || exit 1
    done) || dv_stage_failed "concurrent logons under ThreadSanitizer"

# The INI parser fuzz target, for a bounded time.
"$DV_ROOT/scripts/run-fuzz.sh" || dv_stage_failed "parser fuzzing"

home_changes=$(diff <(echo "$home_before") <(home_entries) | grep '^[<>]' || true)
if [[ -n $home_changes ]]; then
    echo "The run changed ${homes[*]} (< gone, > new):"
    head -n 50 <<<"$home_changes"
    dv_stage_failed "the homes of root and of the account running the tests left as they were"
fi

[[ ${#failed[@]} -eq 0 ]] && { echo "All test stages passed."; exit 0; }
for tree in "${failed_trees[@]}"; do
    "$DV_ROOT/scripts/print-failed.sh" "$tree"
done
printf 'FAILED stage: %s\n' "${failed[@]}"
exit 1
