#!/usr/bin/env bash
# Builds the Debian package: ravelo_<version>_<arch>.deb in the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/instala-dependencias.sh
scripts/compila.sh
cd "${BUILD_DIR:-build}"
cpack -G DEB
ls -1 "$PWD"/ravelo_*.deb
