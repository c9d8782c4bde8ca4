#!/usr/bin/env bash
# Prints what `scripts/deps.sh SET` would download and install on a fresh Debian 12 (the
# packages of priority required, the essential ones and apt, with their dependencies), whatever
# this machine has installed already: apt simulates the install against a status file of that
# base alone. Needs the package lists (apt-get update) and python3.
# Usage: deps_size.sh [run|test]
set -euo pipefail
set_name=${1:-run}
here="$(cd "$(dirname "$0")" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - /var/lib/dpkg/status "$work/status" <<'PY'
import re, sys
packages, providers = {}, {}
for entry in open(sys.argv[1]).read().split("\n\n"):
    fields = dict(re.findall(r"^([A-Za-z-]+): ?(.*)$", entry, re.M))
    if "install ok installed" not in fields.get("Status", ""):
        continue
    packages[fields["Package"]] = (entry.strip(), fields)
    for provided in fields.get("Provides", "").split(","):
        if provided.strip():
            providers.setdefault(provided.split()[0], []).append(fields["Package"])
todo = [name for name, (_, fields) in packages.items()
        if fields.get("Priority") == "required" or fields.get("Essential") == "yes" or name == "apt"]
base = set()
while todo:
    name = todo.pop()
    if name in base or name not in packages:
        continue
    base.add(name)
    fields = packages[name][1]
    for field in ("Pre-Depends", "Depends"):
        for choice in filter(str.strip, fields.get(field, "").split(",")):
            for option in choice.split("|"):
                option = option.split()[0].split(":")[0]
                found = [option] if option in packages else providers.get(option, [])
                if found:
                    todo.extend(found)
                    break
open(sys.argv[2], "w").write("\n\n".join(packages[name][0] for name in sorted(base)) + "\n\n")
PY
# shellcheck disable=SC2046
apt-get -o Dir::State::status="$work/status" -o Debug::NoLocking=1 -s -y install --no-install-recommends \
    $(bash "$here/deps.sh" --list "$set_name") | awk '/^Inst / {print $2}' >"$work/list"
# shellcheck disable=SC2046
apt-cache show --no-all-versions $(cat "$work/list") | awk -v set="$set_name" -v count="$(wc -l <"$work/list")" '
    /^Size:/ {download += $2} /^Installed-Size:/ {installed += $2}
    END {printf "%s: %d packages, %.0f MB to download, %.0f MB installed\n", set, count, download / 1e6, installed / 1024}'
