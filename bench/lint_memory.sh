#!/usr/bin/env bash
# Peak resident memory of `vantrel-tool lint` and `lint --json` on a deep design with about
# 100,400 findings: a chain of DEPTH levels (default 250), each holding SIBLINGS items captioned
# "X" (default 401) beside the item that leads deeper. Every "X" after the first repeats a
# caption (duplicate-caption), and the items on the sixth level get the deep-nesting note, so
# each finding carries a long path. Measured with /usr/bin/time -v; use a Release build.
#
#   bench/lint_memory.sh build/vantrel-tool [DEPTH] [SIBLINGS]
set -euo pipefail
tool=$1
depth=${2:-250}
siblings=${3:-401}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

awk -v depth="$depth" -v siblings="$siblings" 'BEGIN {
  print "object TPopupMenu"
  for (d = 1; d <= depth; d++) {
    pad = sprintf("%" (2 * d) "s", "")
    for (s = 0; s < siblings; s++)
      printf "%sobject TMenuItem\n%s  Caption = \"X\"\n%send\n", pad, pad, pad
    printf "%sobject TMenuItem\n%s  Caption = \"Level %d\"\n", pad, pad, d
  }
  for (d = depth; d >= 1; d--)
    printf "%send\n", sprintf("%" (2 * d) "s", "")
  print "end"
}' >"$work/deep.txt"
"$tool" build "$work/deep.txt" -o "$work/deep.pum"

for mode in text json; do
  args=("$work/deep.pum")
  [ "$mode" = json ] && args+=(--json)
  status=0
  /usr/bin/time -v "$tool" lint "${args[@]}" >"$work/out" 2>"$work/time" || status=$?
  findings=$(if [ "$mode" = json ]; then grep -c '"id":' "$work/out"; else wc -l <"$work/out"; fi)
  rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time")
  secs=$(awk -F': ' '/Elapsed \(wall clock\)/ { print $2 }' "$work/time")
  printf 'lint %-5s status %d, %d findings, peak RSS %d KB (%.1f MB), %s\n' \
    "$mode" "$status" "$findings" "$rss" "$(echo "$rss / 1024" | bc -l)" "$secs"
done
