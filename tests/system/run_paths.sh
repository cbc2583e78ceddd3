#!/bin/bash
# The run paths of every ELF file in the build tree. The loader reads an
# empty element as the current folder and a relative one against it, so such
# an element lets whoever chooses the folder a program (su, a PAM stack) runs
# in choose the libraries it loads. An absolute element naming the build
# folder breaks the tree when it is seen at another path (a bind mount, a
# sandbox that hides /tmp or /home): the build finds its own libraries by
# $ORIGIN instead.
#
# Usage: run_paths.sh BUILD_DIR
set -uo pipefail
build=$(realpath "$1")
failures=0 files=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# check_run_path FILE PATHS: each element of one run path.
check_run_path() {
    local file=$1 paths=$2 element
    local -a elements
    # The separator added keeps a trailing empty element, which read drops.
    IFS=: read -r -a elements <<<"$paths:"
    for element in "${elements[@]}"; do
        case $element in
            '') fail "$file: empty element (the current folder) in its run path \"$paths\"" ;;
            '$ORIGIN' | '$ORIGIN/'* | '${ORIGIN}' | '${ORIGIN}/'*) ;;
            "$build" | "$build/"*) fail "$file: the build folder's own path $element in its run path \"$paths\"" ;;
            /*) ;;
            *) fail "$file: element $element relative to the current folder in its run path \"$paths\"" ;;
        esac
    done
}

# Programs and shared objects: the linker makes them executable. Objects and
# archives have no run path.
while IFS= read -r -d '' file; do
    LC_ALL=C read -r -N 4 magic <"$file" 2>/dev/null || continue
    [[ $magic == $'\x7fELF' ]] || continue
    files=$((files + 1))
    while IFS= read -r paths; do
        check_run_path "${file#"$build"/}" "$paths"
    done < <(readelf -d "$file" 2>/dev/null | sed -n 's/.*Library \(runpath\|rpath\): \[\(.*\)\]$/\2/p')
done < <(find "$build" -type f \( -perm -u+x -o -name '*.so' -o -name '*.so.*' \) -print0)

[[ $files -gt 0 ]] || fail "no ELF file in $build"
[[ $failures -eq 0 ]] || exit 1
echo "run paths of $files ELF files: no empty, relative or build-folder element"
