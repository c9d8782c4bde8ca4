#!/usr/bin/env bash
# Regenerates the BMP corpus in corpus/: small BMP files written by ImageMagick 6, GraphicsMagick
# and Pillow (never by our own encoder), and beside each the pixels that those tools decode from
# it, as PAM files (TUPLTYPE RGB_ALPHA): NAME.im.pam decoded by ImageMagick, NAME.pil.pam by
# Pillow. graphics/TBmpCorpus_test.cpp compares our decoder with them. The files are committed;
# run this script again only to change the corpus (needs imagemagick, graphicsmagick, python3-pil).
set -euo pipefail
cd "$(dirname "$0")/corpus"
rm -f ./*.bmp ./*.pam
py=/usr/bin/python3   # Debian's Python, which has python3-pil
im=convert-im6.q16    # ImageMagick 6 itself, not whatever "convert" is
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Sources: 13 x 7 (odd width, rows need padding) with varied colours and alpha, and 40 x 24 of
# flat blocks so that run-length encoders find runs.
"$py" - "$work" <<'PY'
import sys
from PIL import Image
out = sys.argv[1]
w, h = 13, 7
im = Image.new("RGBA", (w, h))
for y in range(h):
    for x in range(w):
        im.putpixel((x, y), ((x * 19 + y * 7) % 256, (y * 37 + x * 3) % 256, (x * y * 11 + 40) % 256,
                             255 if (x + y) % 5 else (x * 20) % 256))
im.save(f"{out}/small_rgba.png")
im.convert("RGB").save(f"{out}/small_rgb.png")
blocks = Image.new("RGB", (40, 24))
for y in range(24):
    for x in range(40):
        blocks.putpixel((x, y), ((x // 8) * 50, (y // 6) * 60, ((x // 8 + y // 6) % 3) * 100))
blocks.putpixel((5, 5), (255, 255, 255))
blocks.save(f"{out}/blocks_rgb.png")
PY
s=$work/small_rgb.png a=$work/small_rgba.png b=$work/blocks_rgb.png

# ImageMagick: BMP3 = 40-byte header, BMP2 = 12-byte core header, BMP = 124-byte V5 header.
$im "$s" -type Bilevel BMP3:im_1bit.bmp
$im "$s" -colors 16 -type Palette BMP3:im_4bit.bmp
$im "$s" -colors 200 -type Palette -compress None BMP3:im_8bit.bmp
$im "$s" -colors 60 -type Palette BMP3:im_rle8.bmp
$im "$b" -type Palette BMP3:im_rle8_blocks.bmp
$im "$s" -define bmp:subtype=RGB565 BMP:im_565.bmp
$im "$s" -define bmp:subtype=RGB555 BMP:im_555.bmp
$im "$a" -define bmp:subtype=ARGB1555 BMP:im_1555.bmp
$im "$s" -type TrueColor BMP3:im_24bit.bmp
$im "$a" BMP:im_32bit_v5.bmp
$im "$s" -type TrueColor BMP:im_24bit_v5.bmp
$im "$s" -type Bilevel BMP2:im_core_1bit.bmp
$im "$s" -colors 16 -type Palette BMP2:im_core_4bit.bmp
$im "$s" -colors 100 -type Palette BMP2:im_core_8bit.bmp
$im "$s" -type TrueColor BMP2:im_core_24bit.bmp
# GraphicsMagick: 40-byte headers, and the 108-byte V4 header with alpha.
gm convert "$s" BMP:gm_24bit.bmp
gm convert "$s" -colors 50 BMP:gm_rle8.bmp
gm convert "$a" BMP:gm_32bit_v4.bmp
# Pillow: 40-byte headers, 1, 8, 24 and 32 bits (32 bits uncompressed with alpha in the fourth byte).
"$py" - "$s" "$a" <<'PY'
import sys
from PIL import Image
rgb, rgba = Image.open(sys.argv[1]), Image.open(sys.argv[2])
rgb.convert("1").save("pil_1bit.bmp")
rgb.convert("L").save("pil_8bit_gray.bmp")
rgb.convert("P", palette=Image.ADAPTIVE, colors=40).save("pil_8bit.bmp")
rgb.save("pil_24bit.bmp")
rgba.save("pil_32bit.bmp")
PY

# What the tools decode: ImageMagick for every file, Pillow for every file it reads.
for f in *.bmp; do
  "$py" - "$f" <<'PY'
import subprocess, sys
from PIL import Image
name = sys.argv[1][:-4]
def pam(path, w, h, rgba):
    with open(path, "wb") as out:
        out.write(f"P7\nWIDTH {w}\nHEIGHT {h}\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n".encode() + rgba)
w, h = Image.open(sys.argv[1]).size
rgba = subprocess.run(["convert-im6.q16", sys.argv[1], "-depth", "8", "rgba:-"], check=True, capture_output=True).stdout
pam(name + ".im.pam", w, h, rgba)
try:
    pam(name + ".pil.pam", w, h, Image.open(sys.argv[1]).convert("RGBA").tobytes())
except Exception:
    pass
PY
done
ls -l
