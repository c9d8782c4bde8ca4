#!/usr/bin/env bash
# CPU of 100 runs of `vantrel-tool check` on a small menu file, as a CI step that checks a file a
# run pays it, beside 100 runs of /bin/true (what starting any process costs here). The figures
# are the children's user and system time that bash's `times` reports; use a Release build.
#
#   bench/tool_startup.sh build/vantrel-tool [FILE]
set -euo pipefail
tool=$1
file=${2:-$(dirname "$0")/../tests/data/files/example.pum}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The children's user and system seconds in a snapshot of `times`, summed.
seconds() {
  awk 'NR == 2 { split($1, u, "m"); split($2, s, "m"); printf "%.3f", u[1] * 60 + u[2] + s[1] * 60 + s[2] }' "$1"
}

measure() {
  local label=$1
  shift
  # The snapshots are taken in this shell: a command substitution's subshell has children of
  # its own, and nothing else runs between the two.
  times >"$work/before"
  for _ in {1..100}; do "$@" >/dev/null; done
  times >"$work/after"
  printf '%-20s %.3f s user+system for 100 runs\n' "$label" \
    "$(echo "$(seconds "$work/after") - $(seconds "$work/before")" | bc -l)"
}

"$tool" check "$file" >/dev/null # the file and the program in the page cache
for _ in 1 2 3; do
  measure "vantrel-tool check" "$tool" check "$file"
  measure "/bin/true" /bin/true
done
