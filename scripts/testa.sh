#!/usr/bin/env bash
# Fresh Debian 12 machine: installs what is needed, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/instala-dependencias.sh
scripts/compila.sh
cd "${BUILD_DIR:-build}"
# The tests that need a PostgreSQL server get a throw-away one of their own.
../scripts/servidor-teste-postgresql.sh -- ctest --output-on-failure -j"$(nproc)"
