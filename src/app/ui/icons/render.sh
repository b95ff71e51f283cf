#!/usr/bin/env bash
# Renders the icon sources (*.svg) to the PNG files the resource file holds.
set -euo pipefail
cd "$(dirname "$0")"
for svg in *.svg; do
    size=32
    [ "$svg" = app.svg ] && size=64
    convert -background none -density 192 -resize ${size}x${size} -depth 8 "$svg" "${svg%.svg}.png"
done
