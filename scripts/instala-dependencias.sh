#!/usr/bin/env bash
# Installs the Debian 12 packages Ravelo needs to build, run and test.
set -euo pipefail
# One package a line: merges of new needs stay simple.
PACOTES=(
    cmake
    ninja-build
    ccache
    g++
    pkg-config
    qt6-base-dev
    qt6-base-dev-tools
    libqt6sql6-sqlite
    libgl-dev
    libsqlite3-dev
    libssl-dev
    libsimpleini-dev
    qtkeychain-qt6-dev
    python3
    openssl
    xvfb
    xauth
    fonts-dejavu-core
    clang-format
    python3-aiosmtpd
    xdg-utils
    dpkg-dev
    file
    lintian
    desktop-file-utils
    fonts-liberation
    poppler-utils
    libcurl4-openssl-dev
    libzstd-dev
    libavahi-client-dev
    python3-pyftpdlib
    python3-openssl
    qt6-translations-l10n
    postgresql-15
    libqt6sql6-psql
    libpq-dev
    libhpdf-dev
)
faltam=()
for p in "${PACOTES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || faltam+=("$p")
done
[ ${#faltam[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Instalando: ${faltam[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${faltam[@]}"
