#!/bin/bash
# Prints, for each entry that failed in the last ctest run of a build tree,
# its name and the last lines of its output. The CI log may keep only its
# tail, and ctest prints a failed entry's output where it ends, among the
# others; this puts what failed and why at the end, where it is seen.
#
#   print-failed.sh BUILD_DIR [LINES]
set -euo pipefail

dir="${1:?usage: print-failed.sh BUILD_DIR [LINES]}/Testing/Temporary"
lines=${2:-25}
failed="$dir/LastTestsFailed.log"
[[ -s $failed ]] || exit 0

while IFS=: read -r _ entry; do
    echo "---- failed: $entry (last $lines lines of its output)"
    awk -v entry="$entry" '
        /^[0-9]+\/[0-9]+ Test: / { inEntry = ($3 == entry); inOutput = 0; next }
        inEntry && /^Output:$/ { inOutput = 1; getline; next }
        inEntry && /^<end of output>$/ { inOutput = 0; next }
        inEntry && inOutput { print }
    ' "$dir/LastTest.log" | tail -n "$lines"
done < "$failed"
