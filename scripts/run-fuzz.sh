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
"$dir/tests/fuzz/fuzz_systemconfig" -max_total_time="$seconds" -max_len=4096 -timeout=10 "$corpus"
