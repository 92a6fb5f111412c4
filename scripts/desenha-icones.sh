#!/usr/bin/env bash
# Renders the application's icon (share/icones/ravelo.svg) into the PNG sizes
# the package and the windows use. Run after changing the drawing; needs
# rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../share/icones"
for n in 16 22 24 32 48 64 128 256; do
    rsvg-convert -w "$n" -h "$n" ravelo.svg -o "ravelo-$n.png"
done
