#!/usr/bin/env bash
# Renders the application icon's hicolor PNG sizes from its SVG. The PNGs
# are committed, so a build needs no SVG renderer; run this again after
# changing the SVG (needs Debian's librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "hicolor/${size}x${size}"
  rsvg-convert -w "$size" -h "$size" org.zorbalin.Zorbalin.svg -o "hicolor/${size}x${size}/org.zorbalin.Zorbalin.png"
done
