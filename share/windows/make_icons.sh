#!/usr/bin/env bash
# Makes the Windows icons from their drawings: vantrel.ico (the application, from the freedesktop
# icon), vantrel-project.ico (.mp files) and vantrel-menu.ico (.pum files), each with the sizes
# 16, 24, 32, 48 and 256 pixels. Each size is drawn from the vector drawing itself rather than
# scaled down from the largest. The .ico files are committed; run this after changing a drawing.
#
#   share/windows/make_icons.sh
#
# GraphicsMagick draws the SVG (Debian's ImageMagick 6 reads SVG only through rsvg-convert, which
# is not installed), ImageMagick writes the .ico; deps.sh test installs both.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
sizes=(16 24 32 48 256)
work=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-icons.XXXXXX")
trap 'rm -rf "$work"' EXIT

make_icon() {
  local svg=$1 ico=$2 size
  local pngs=()
  for size in "${sizes[@]}"; do
    # The drawings are 48 by 48 user units with a viewBox: a larger canvas draws them sharp.
    sed "s/width=\"48\" height=\"48\"/width=\"$size\" height=\"$size\"/" "$svg" >"$work/$size.svg"
    grep -q "width=\"$size\" height=\"$size\"" "$work/$size.svg" \
      || { echo "make_icons.sh: $svg is not 48 by 48" >&2; exit 1; }
    gm convert -background none "$work/$size.svg" "PNG32:$work/$size.png"
    pngs+=("$work/$size.png")
  done
  # No time stamps, so that the same drawing gives the same bytes.
  convert-im6.q16 "${pngs[@]}" -define png:exclude-chunks=date,time +set date:create +set date:modify \
    "$work/out.ico"
  mv "$work/out.ico" "$ico"
  echo "$ico"
}

make_icon "$here/../icons/hicolor/scalable/apps/vantrel.svg" "$here/vantrel.ico"
make_icon "$here/vantrel-project.svg" "$here/vantrel-project.ico"
make_icon "$here/vantrel-menu.svg" "$here/vantrel-menu.ico"
