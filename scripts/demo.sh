#!/bin/bash
# Runs the configurator against the emulated token inside the sandbox.
# Usage: demo.sh BUILD_DIR [configurator options...]
set -euo pipefail
build=$1
shift
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
store="$build/demo-token-store"
ctl="$build/token_emulator/qzemu-ctl"
app="$build/main/qzdrovak"

if [[ ! -x $app ]]; then
    echo "The configurator is not built yet; running the foundation checks instead."
    exec "$root/tests/sandbox/dv-sandbox" --distro astra --keep "$root" --keep "$build" -- \
        "$build/tests/unit/core/test_core_foundation"
fi
