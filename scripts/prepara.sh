#!/usr/bin/env bash
# Prepares the data root for a first start: the database with its tables and
# the sample postal-code table, the default tree menu and the companion
# programs this build produced (with their digests in the settings), so a
# fresh installation works off-line.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
# Creates the database on first use; the sample table only where there is none.
"$BUILD_DIR/tools/importa-cep" --se-faltar SP share/cep/Cep_SP.csv

CONFIG=${RAVELO_CONFIG:-${XDG_CONFIG_HOME:-$HOME/.config}/Ravelo/Ravelo.ini}

# le_ini GROUP KEY: the value in the settings file, empty when absent.
le_ini() {
    [ -f "$CONFIG" ] || return 0
    awk -v g="[$1]" -v k="$2" '
        /^\[/ { dentro = ($0 == g); next }
        dentro && index($0, k "=") == 1 {
            v = substr($0, length(k) + 2); gsub(/^"|"$/, "", v); print v; exit
        }' "$CONFIG"
}

# grava_ini GROUP KEY VALUE: sets one value, keeping the rest of the file.
grava_ini() {
    mkdir -p "$(dirname "$CONFIG")"
    touch "$CONFIG"
    local tmp
    tmp=$(mktemp "$CONFIG.XXXXXX")
    awk -v g="[$1]" -v k="$2" -v v="$3" '
        $0 == g { print; dentro = 1; achou = 1; next }
        /^\[/ { if (dentro && !feito) { print k "=" v; feito = 1 } dentro = 0 }
        dentro && index($0, k "=") == 1 { if (!feito) { print k "=" v; feito = 1 } next }
        { print }
        END { if (!feito) { if (!achou) print g; print k "=" v } }' "$CONFIG" >"$tmp"
    mv "$tmp" "$CONFIG"
}

RAIZ=$(le_ini Dados Raiz)
RAIZ=${RAIZ:-$HOME/Ravelo}
MENU="$RAIZ/Configurações/Configuracoes.txt"
if [ ! -f "$MENU" ]; then
    mkdir -p "$RAIZ/Configurações"
    cp share/menu/Configuracoes.txt "$MENU.novo"
    mv "$MENU.novo" "$MENU"
fi

for nome in OrcamentoRavelo BackupRavelo; do
    origem="$BUILD_DIR/tools/$nome"
    [ -f "$origem" ] && [ -x "$origem" ] || continue
    mkdir -p "$RAIZ/EXE"
    install -m 755 "$origem" "$RAIZ/EXE/$nome.novo"
    mv "$RAIZ/EXE/$nome.novo" "$RAIZ/EXE/$nome"
    grava_ini Digest "$nome" "$(sha256sum "$RAIZ/EXE/$nome" | cut -d' ' -f1)"
done
