#!/usr/bin/env bash
# Prepares the data root for a first start: the database with its tables and
# the sample postal-code table, so a fresh installation works off-line.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
if [ ! -f "$BUILD_DIR/.cep-importado" ]; then
    "$BUILD_DIR/tools/importa-cep" SP share/cep/Cep_SP.csv
    touch "$BUILD_DIR/.cep-importado"
fi
