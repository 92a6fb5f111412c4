#!/usr/bin/env bash
# Fresh Debian 12 machine: installs what is needed, builds, prepares the data
# root and starts Ravelo.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/instala-dependencias.sh
scripts/compila.sh
scripts/prepara.sh
exec "${BUILD_DIR:-build}/src/ravelo" "$@"
