#!/usr/bin/env bash
# Prepares the data root for a first start from this build, as the installed
# application does by itself: the default tree menu, the sample postal-code
# table and the companion programs this build produced (with their digests in
# the settings), so a fresh installation works off-line.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
exec "$BUILD_DIR/tools/prepara-ravelo" share "$BUILD_DIR/tools"
