#!/usr/bin/env bash
# scripts/servidor-teste-postgresql.sh: the server it starts is reachable from
# this machine only and has pg_trgm; the command's status comes back; the
# server and its folder go when the command ends, fails or is interrupted.
set -uo pipefail
SCRIPT="$1"
[ -x /usr/lib/postgresql/15/bin/initdb ] || { echo "PostgreSQL 15 não instalado"; exit 77; }
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
falha() {
    echo "FALHA: $*" >&2
    exit 1
}
sobrou() { # a server process or the folder left behind
    [ -d "$1" ] && return 0
    pgrep -f -- "$1/dados" >/dev/null
}

# The command runs with the connection; its status is the script's.
"$SCRIPT" -- sh -c '
    echo "$RAVELO_TESTE_POSTGRESQL_PASTA" >"$0/pasta"
    psql -X -At "$RAVELO_TESTE_POSTGRESQL" -c "SELECT extname FROM pg_extension ORDER BY 1" \
        -c "SHOW listen_addresses" \
        -c "SELECT DISTINCT address FROM pg_hba_file_rules WHERE type LIKE '"'host%'"' ORDER BY 1" \
        >"$0/consulta" || exit 50
    exit 7' "$T" 2>"$T/erros"
status=$?
[ "$status" -eq 7 ] || { cat "$T/erros" >&2; falha "status $status em vez de 7"; }
esperado=$'pg_trgm\nplpgsql\n127.0.0.1\n127.0.0.1\n::1'
[ "$(cat "$T/consulta")" = "$esperado" ] || falha "consulta: $(cat "$T/consulta")"
pasta=$(cat "$T/pasta")
[ -n "$pasta" ] || falha "RAVELO_TESTE_POSTGRESQL_PASTA vazia"
sobrou "$pasta" && falha "o servidor de $pasta ficou depois do comando"

# Interrupted: the command gets the signal, the server goes.
"$SCRIPT" -- sh -c 'echo $$ >"$0/comando"; echo "$RAVELO_TESTE_POSTGRESQL_PASTA" >"$0/pasta2"
    exec sleep 120' "$T" 2>/dev/null &
pid=$!
for _ in $(seq 300); do
    [ -s "$T/pasta2" ] && break
    sleep 0.1
done
[ -s "$T/pasta2" ] || falha "o comando não começou"
kill -TERM "$pid"
wait "$pid"
status=$?
[ "$status" -eq 143 ] || falha "status $status depois de TERM"
pasta=$(cat "$T/pasta2")
sobrou "$pasta" && falha "o servidor de $pasta ficou depois de TERM"
kill -0 "$(cat "$T/comando")" 2>/dev/null && falha "o comando ficou depois de TERM"

# start / stop; stop refuses a folder it did not make.
saida=$("$SCRIPT" start 2>/dev/null) || falha "start falhou"
eval "$saida"
[ "$(psql -X -At "$RAVELO_TESTE_POSTGRESQL" -c 'SELECT 1')" = 1 ] || falha "sem conexão depois de start"
"$SCRIPT" stop || falha "stop falhou"
sobrou "$RAVELO_TESTE_POSTGRESQL_PASTA" && falha "o servidor ficou depois de stop"
mkdir "$T/alheia"
"$SCRIPT" stop "$T/alheia" 2>/dev/null && falha "stop aceitou uma pasta alheia"
[ -d "$T/alheia" ] || falha "stop apagou uma pasta alheia"
echo "ok"
