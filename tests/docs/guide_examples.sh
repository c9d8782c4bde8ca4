#!/usr/bin/env bash
# Runs every vantrel-tool example of the user's guide from the checkout's root, with its /tmp
# files in a folder of its own, and fails when one of them fails, prints nothing, or prints
# something other than the output that the guide shows under it.
set -euo pipefail
root="$1"
tool="$2"
guide="$root/docs/guide.md"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$root"

failures=0
examples=0
# Commands are the indented lines that start with build-run/vantrel-tool or cmp; a comment line
# right after a command ("    # text") is the output that the guide promises for it.
mapfile -t lines < <(sed -n '/^## The command-line companion/,$p' "$guide")
for ((i = 0; i < ${#lines[@]}; i++)); do
  line="${lines[$i]}"
  case "$line" in
    "    build-run/vantrel-tool "* | "    cmp "*) ;;
    *) continue ;;
  esac
  command="${line#    }"
  command="${command//\/tmp\//$work/}"
  command="${command/#build-run\/vantrel-tool/$tool}"
  expected=""
  next="${lines[$((i + 1))]:-}"
  if [[ "$next" == "    # "* ]]; then
    expected="${next#    # }"
  fi
  examples=$((examples + 1))
  status=0
  output="$(bash -c "$command" 2>&1)" || status=$?
  # lint's status 1 means "warnings found", which is what its example shows.
  if [[ "$command" == *" lint "* && $status -eq 1 ]]; then
    status=0
  fi
  if [ $status -ne 0 ]; then
    echo "FAIL ($status): $line"
    echo "$output" | head -5
    failures=$((failures + 1))
  elif [ -n "$expected" ] && [ "$output" != "$expected" ]; then
    echo "FAIL (output): $line"
    echo "  guide: $expected"
    echo "  tool:  $output"
    failures=$((failures + 1))
  elif [[ "$command" != cmp* && "$command" != *" -o "* && "$command" != *"--save"* && -z "$output" ]]; then
    echo "FAIL (no output): $line"
    failures=$((failures + 1))
  fi
done

if [ $examples -lt 1 ]; then
  echo "no examples found in $guide"
  exit 1
fi
echo "$examples examples, $failures failed"
[ $failures -eq 0 ]
