#!/usr/bin/env bash
# Renders the program icons (packaging/icons/*.svg) into the PNG sizes the desktop menus use,
# packaging/icons/png/NAME-SIZE.png. The PNGs are committed, so a package build needs no SVG
# renderer; run this after changing an SVG.
set -euo pipefail
cd "$(dirname "$0")/../packaging/icons"
command -v convert >/dev/null || { echo "needs ImageMagick (apt-get install imagemagick)" >&2; exit 1; }
for svg in *.svg; do
  name="${svg%.svg}"
  for size in 16 24 32 48 64 128 256; do
    convert -background none -density 300 "$svg" -resize "${size}x${size}" -strip \
      "PNG32:png/${name}-${size}.png"
  done
done
