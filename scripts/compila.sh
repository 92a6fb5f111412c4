#!/usr/bin/env bash
# Configures and builds Ravelo into build/ (BUILD_DIR overrides).
#   AVISOS_SAO_ERROS=1  warnings stop the build (CI)
#   SANITIZA=1          AddressSanitizer + UndefinedBehaviorSanitizer build
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
opcoes=(-G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo})
[ "${AVISOS_SAO_ERROS:-0}" = 1 ] && opcoes+=(-DCMAKE_COMPILE_WARNING_AS_ERROR=ON)
[ "${SANITIZA:-0}" = 1 ] && opcoes+=(-DRAVELO_SANITIZA=ON)
command -v ccache >/dev/null && opcoes+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$BUILD_DIR" "${opcoes[@]}" >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
