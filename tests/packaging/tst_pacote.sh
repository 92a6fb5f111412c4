#!/usr/bin/env bash
# Builds the Debian package from this build and checks what `apt install`
# gives a user: the files in their places, the run-time dependencies, no
# lintian error, and a first start of the installed application that prepares
# a new data root from the installed files.
#   tst_pacote.sh <build folder> <source folder> [companion program ...]
set -euo pipefail
BUILD=$1
FONTE=$2
shift 2
PROGRAMAS=("$@")

T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
falhas=0
falha() {
    echo "FALHA: $*" >&2
    falhas=$((falhas + 1))
}

if ! cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$T/pacote" >"$T/cpack.log" 2>&1; then
    cat "$T/cpack.log" >&2
    exit 1
fi
deb=$(echo "$T"/pacote/ravelo_*_*.deb)
[ -f "$deb" ] || { ls -l "$T/pacote" >&2; echo "FALHA: nenhum ravelo_*.deb" >&2; exit 1; }
echo "Pacote: $(basename "$deb") ($(stat -c %s "$deb") bytes)"

# Files.
dpkg-deb -c "$deb" | awk '{print $6}' >"$T/lista"
esperados=(./usr/bin/ravelo
           ./usr/share/applications/ravelo.desktop
           ./usr/share/icons/hicolor/scalable/apps/ravelo.svg
           ./usr/share/ravelo/menu/Configuracoes.txt
           ./usr/share/ravelo/cep/Cep_SP.csv
           ./usr/share/doc/ravelo/copyright
           ./usr/share/doc/ravelo/changelog.gz
           ./usr/share/man/man1/ravelo.1.gz)
for n in 16 22 24 32 48 64 128 256; do
    esperados+=("./usr/share/icons/hicolor/${n}x${n}/apps/ravelo.png")
done
for p in "${PROGRAMAS[@]}"; do
    esperados+=("./usr/libexec/ravelo/$p")
done
for f in "${esperados[@]}"; do
    grep -qxF "$f" "$T/lista" || falha "$f ausente do pacote"
done
# Nothing from the build's own tests and benchmarks, nothing outside /usr.
if grep -E '/(tst_|bench_)|^\./usr/local/|^\./(etc|opt|home)/' "$T/lista"; then
    falha "arquivos que não são do aplicativo no pacote"
fi

# Control fields: what Qt loads at run time (plugins, its pt_BR texts) and the
# fonts the report generator reads by path are not found by dpkg-shlibdeps
# and must be named; the generator's PDF library is.
depende=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depende"
for d in libqt6widgets6 libqt6sql6 libqt6sql6-sqlite qt6-qpa-plugins qt6-translations-l10n \
         libqt6network6 libssl3 libsqlite3-0 libc6 libhpdf-2.3.0 fonts-liberation \
         fonts-dejavu-core; do
    echo "$depende" | grep -qE "(^|, )$d( |,|$)" || falha "Depends sem $d"
done
[ "$(dpkg-deb -f "$deb" Package)" = ravelo ] || falha "nome do pacote"

# The desktop entry and lintian's verdict.
dpkg-deb -x "$deb" "$T/sistema"
desktop-file-validate "$T/sistema/usr/share/applications/ravelo.desktop" ||
    falha "entrada de menu inválida"
grep -qxF 'Name[pt_BR]=Ravelo' "$T/sistema/usr/share/applications/ravelo.desktop" ||
    falha "entrada de menu sem o nome pt_BR"
grep -qE '^Categories=(.*;)?Office;' "$T/sistema/usr/share/applications/ravelo.desktop" ||
    falha "entrada de menu fora da categoria Office"
for n in 16 32 256; do
    tamanho=$(/usr/bin/python3 -c '
import struct, sys
d = open(sys.argv[1], "rb").read(24)
print("%dx%d" % struct.unpack(">II", d[16:24]) if d[:8] == b"\x89PNG\r\n\x1a\n" else "?")' \
        "$T/sistema/usr/share/icons/hicolor/${n}x${n}/apps/ravelo.png")
    [ "$tamanho" = "${n}x${n}" ] || falha "ícone ${n}x${n} tem $tamanho"
done
if ! lintian --fail-on error "$deb" >"$T/lintian.log" 2>&1; then
    cat "$T/lintian.log" >&2
    falha "lintian apontou erros"
else
    sed 's/^/lintian: /' "$T/lintian.log"
fi

# First start of the installed program (unpacked as apt would lay it out),
# off-line, for a user with no data root yet: the main window must come up
# with the installed menu, the sample postal codes and the companion programs.
raiz="$T/usuario/Ravelo"
cat >"$T/Ravelo.ini" <<FIM
[Dados]
Raiz=$raiz
[Download]
Conexao=nao
FIM
if ! RAVELO_CONFIG="$T/Ravelo.ini" RAVELO_CAPTURA="$T/tela.png" QT_QPA_PLATFORM=offscreen \
     HOME="$T/usuario" timeout 60 "$T/sistema/usr/bin/ravelo" >"$T/ravelo.log" 2>&1; then
    cat "$T/ravelo.log" >&2
    falha "o aplicativo instalado não abriu a janela principal"
fi
[ -s "$T/tela.png" ] || falha "sem a imagem da janela principal"
cmp -s "$raiz/Configurações/Configuracoes.txt" "$FONTE/share/menu/Configuracoes.txt" ||
    falha "menu padrão não preparado"
ceps=$(/usr/bin/python3 -c '
import sqlite3, sys
print(sqlite3.connect(sys.argv[1]).execute("SELECT COUNT(*) FROM Cep_SP").fetchone()[0])' \
    "$raiz/Banco/Ravelo.sqlite" 2>&1) || true
amostra=$(($(grep -c . "$FONTE/share/cep/Cep_SP.csv") - 1))
[ "$ceps" = "$amostra" ] || falha "Cep_SP com '$ceps' linhas, esperadas $amostra"
for p in "${PROGRAMAS[@]}"; do
    copia="$raiz/EXE/$p"
    [ -x "$copia" ] || { falha "$p não copiado para EXE"; continue; }
    cmp -s "$copia" "$T/sistema/usr/libexec/ravelo/$p" || falha "$p em EXE difere do instalado"
    digest=$(sha256sum "$copia" | cut -d' ' -f1)
    grep -qxF "$p=$digest" "$T/Ravelo.ini" || falha "Digest/$p não registrado"
done

[ "$falhas" -eq 0 ] || exit 1
echo "Pacote conferido."
