#!/usr/bin/env bash
# Fresh Debian 12 machine: installs what is needed, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/instala-dependencias.sh
scripts/compila.sh
cd "${BUILD_DIR:-build}"
# The suite runs inside a throw-away PostgreSQL server: once with the permanent
# database in its SQLite file (the server tests use the server), then once more
# with it on the server (RAVELO_TESTE_MOTOR=postgresql), leaving out the tests
# about the file itself (label so-sqlite). MOTORES=sqlite runs the first only.
../scripts/servidor-teste-postgresql.sh -- bash -c '
    set -e
    ctest --output-on-failure -j"$(nproc)"
    if [ "${MOTORES:-ambos}" != sqlite ]; then
        echo "== De novo, com o banco no servidor PostgreSQL =="
        RAVELO_TESTE_MOTOR=postgresql ctest --output-on-failure -j"$(nproc)" -LE so-sqlite
    fi'

