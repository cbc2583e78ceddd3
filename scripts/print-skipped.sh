#!/bin/bash
# Lists every GoogleTest case that skipped itself during the last ctest run
# of a build tree, with the ctest entry it ran in and the reason it gave.
# ctest shows the output of failed entries only, and an entry that runs many
# cases inside the sandbox passes with some of them skipped, so without this
# a case that never runs in CI would go unnoticed.
#
#   print-skipped.sh BUILD_DIR
set -euo pipefail

log="${1:?usage: print-skipped.sh BUILD_DIR}/Testing/Temporary/LastTest.log"
[[ -f $log ]] || { echo "print-skipped: no $log" >&2; exit 1; }

# GoogleTest prints "file:line: Skipped", the reason's lines, an empty line,
# then "[  SKIPPED ] Suite.Case (N ms)".
awk '
    /^[0-9]+\/[0-9]+ Test: / { entry = $3; next }
    / Skipped$/ && !inReason { inReason = 1; reason = ""; next }
    /^\[  SKIPPED \] .* \([0-9]+ ms\)$/ {
        sub(/[ \t\n]+$/, "", reason)
        gsub(/\n/, " / ", reason)
        printf "skipped: %s: %s: %s\n", entry, $4, (reason == "" ? "(no reason given)" : reason)
        count++
        inReason = 0
        next
    }
    inReason { reason = reason (reason == "" ? "" : "\n") $0 }
    /^<end of output>$/ { inReason = 0 }
    END { printf "%d test cases skipped\n", count }
' "$log"
