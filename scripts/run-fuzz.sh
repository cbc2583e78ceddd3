#!/bin/bash
# Builds the parser fuzz target with clang and runs it for a bounded time
# (DV_FUZZ_SECONDS, default 60) from the INI fixtures as seed corpus.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

seconds=${DV_FUZZ_SECONDS:-60}
dir="$DV_ROOT/build-fuzz"
CC=clang CXX=clang++ cmake -S "$DV_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DDV_FUZZ=ON -DDV_BUILD_GUI=OFF
cmake --build "$dir" -j "$DV_JOBS" --target fuzz_systemconfig

corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp "$DV_ROOT"/tests/fixtures/ini/* "$corpus"/
# libFuzzer reports every input it keeps, thousands of lines; those go to a
# file beside the build, and the log gets the end: the totals, or the crash.
log="$dir/fuzz_systemconfig.log"
status=0
"$dir/tests/fuzz/fuzz_systemconfig" -max_total_time="$seconds" -max_len=4096 -timeout=10 "$corpus" \
    >"$log" 2>&1 || status=$?
if [[ $status -eq 0 ]]; then
    grep -v -E '^#[0-9]+[[:space:]]+(NEW|REDUCE|pulse)|NEW_FUNC' "$log" | tail -n 8 || true
else
    tail -n 80 "$log"
    echo "fuzzing failed with status $status; the whole log is $log"
fi
exit $status
