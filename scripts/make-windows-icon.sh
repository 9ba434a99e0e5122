#!/usr/bin/env bash
# Draws packaging/sorvane-editor.svg again, shape by shape (Debian's ImageMagick reads no SVG
# without a delegate), as the Windows icon packaging/windows/sorvane-editor.ico, which is kept in
# the repository so that building needs no ImageMagick. Run it after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The SVG's 64 x 64 units, four pixels each.
scale="affine 4,0,0,4,0,0"
convert -size 256x256 xc:none \
    -draw "$scale fill '#2f3a56' stroke '#1b2235' stroke-width 2
           path 'M14 4 H42 L54 16 V58 a2 2 0 0 1 -2 2 H14 a2 2 0 0 1 -2 -2 V6 a2 2 0 0 1 2 -2 Z'" \
    -draw "$scale stroke none fill '#e8c547' rectangle 18,8 21.9,17.9 rectangle 25,8 28.9,17.9
           rectangle 32,8 35.9,17.9 rectangle 39,8 42.9,17.9
           fill '#f4f1e8' roundrectangle 17,24 48.9,53.9 3,3" \
    -draw "$scale stroke '#2f3a56' stroke-width 3 fill none line 37,29 37,45
           stroke none fill '#2f3a56' path 'M37 29 L45 32 V36 L37 33 Z' ellipse 33,46 5,4 0,360" \
    -depth 8 "$work/icon.png"
convert "$work/icon.png" -define icon:auto-resize=256,64,48,32,24,16 packaging/windows/sorvane-editor.ico
