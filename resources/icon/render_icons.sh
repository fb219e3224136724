#!/usr/bin/env bash
# Renders the nine icon images (32-bit PNG with alpha) from marovik.svg with ImageMagick:
# the artwork over a teal rounded tile, drawn at 1024 px and reduced to each size.
# The PNGs are committed; run this after changing the artwork.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
convert -size 1024x1024 xc:none -fill white -draw "roundrectangle 32,32 991,991 192,192" "$tmp/mask.png"
convert -size 1024x1024 gradient:'#2A6E70-#14393C' "$tmp/mask.png" -alpha off -compose CopyOpacity \
        -composite "$tmp/tile.png"
convert -background none -density 384 marovik.svg -resize 1024x1024 "$tmp/art.png"
convert "$tmp/tile.png" "$tmp/art.png" -compose Over -composite "$tmp/full.png"
for size in 16 20 24 32 40 48 64 128 256; do
    convert "$tmp/full.png" -filter Lanczos -resize "${size}x${size}" -strip PNG32:"marovik_${size}.png"
done
