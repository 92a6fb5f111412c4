#!/usr/bin/env bash
# A throw-away PostgreSQL 15 server for tests and benchmarks.
#
#   servidor-teste-postgresql.sh -- COMMAND [ARGS...]
#       starts a server, runs COMMAND with RAVELO_TESTE_POSTGRESQL set to its
#       libpq connection string, then stops the server and removes its folder
#       (also when COMMAND fails or the script is interrupted); exits with
#       COMMAND's status.
#   servidor-teste-postgresql.sh start
#       starts a server and prints, for eval, the lines
#       export RAVELO_TESTE_POSTGRESQL='...' and
#       export RAVELO_TESTE_POSTGRESQL_PASTA='...'.
#   servidor-teste-postgresql.sh stop [FOLDER]
#       stops the server of FOLDER (default $RAVELO_TESTE_POSTGRESQL_PASTA)
#       and removes the folder.
#
# The server listens on 127.0.0.1 and on a socket in its own folder only, with
# trust authentication for its superuser "ravelo": nothing outside this
# machine reaches it. The database "ravelo_teste" has the extension pg_trgm.
# PostgreSQL refuses to run as root; run as root (as in CI), the server runs
# as the system user "postgres".
set -euo pipefail

BANCO=ravelo_teste
USUARIO=ravelo

falha() {
    echo "servidor-teste-postgresql: $*" >&2
    exit 1
}

# Every "return" names its status: a bare one inside the exit trap would
# return the status the script is exiting with.
binarios() {
    if [ -x /usr/lib/postgresql/15/bin/initdb ]; then
        echo /usr/lib/postgresql/15/bin
        return 0
    fi
    falha "PostgreSQL 15 não encontrado (instale postgresql-15: scripts/instala-dependencias.sh)."
}

# Runs a server program as the user that owns the server folder.
como_dono() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

porta_livre() {
    /usr/bin/python3 -c 'import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])'
}

inicia() {
    local bin pasta porta tentativa
    bin=$(binarios)
    if [ "$(id -u)" -eq 0 ]; then
        id postgres >/dev/null 2>&1 \
            || falha "o usuário de sistema postgres não existe (instale postgresql-15)."
    fi
    pasta=$(mktemp -d "${TMPDIR:-/tmp}/ravelo-postgresql.XXXXXX")
    # Known from here on, so an interruption still removes it; the mark lets
    # stop refuse a folder this script did not make.
    PASTA="$pasta"
    touch "$pasta/.servidor-teste-ravelo"
    # Readable by all, so a client running as another user reaches the socket.
    chmod 755 "$pasta"
    mkdir "$pasta/socket"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$pasta" "$pasta/socket"
    if ! como_dono "$bin/initdb" -D "$pasta/dados" -U "$USUARIO" -A trust -E UTF8 \
        --locale=C.UTF-8 --no-sync >"$pasta/initdb.log" 2>&1; then
        cat "$pasta/initdb.log" >&2
        para "$pasta"
        falha "initdb falhou."
    fi
    # The port is free when chosen; another program may take it before the
    # server binds it, so try a few.
    for tentativa in 1 2 3 4 5; do
        porta=$(porta_livre)
        if como_dono "$bin/pg_ctl" -D "$pasta/dados" -l "$pasta/servidor.log" -w -t 60 \
            -o "-c listen_addresses=127.0.0.1 -c port=$porta -c unix_socket_directories='$pasta/socket' -c fsync=off -c full_page_writes=off -c synchronous_commit=off" \
            start >/dev/null 2>&1; then
            break
        fi
        porta=""
    done
    if [ -z "$porta" ]; then
        cat "$pasta/servidor.log" >&2 || true
        para "$pasta"
        falha "o servidor não iniciou."
    fi
    echo "$porta" >"$pasta/porta"
    if ! "$bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$pasta/socket" -p "$porta" -U "$USUARIO" \
        -d postgres -c "CREATE DATABASE $BANCO TEMPLATE template0 ENCODING 'UTF8'" \
        -c "\\c $BANCO" -c "CREATE EXTENSION pg_trgm" >&2; then
        para "$pasta"
        falha "não foi possível criar o banco $BANCO."
    fi
    CONEXAO="host=$pasta/socket port=$porta dbname=$BANCO user=$USUARIO"
}

para() {
    local pasta=$1 bin
    [ -n "$pasta" ] && [ -d "$pasta" ] || return 0
    [ -f "$pasta/.servidor-teste-ravelo" ] || falha "$pasta não é a pasta de um servidor de teste."
    bin=$(binarios)
    if [ -f "$pasta/dados/postmaster.pid" ]; then
        como_dono "$bin/pg_ctl" -D "$pasta/dados" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$pasta"
}

case "${1:-}" in
start)
    inicia
    printf "export RAVELO_TESTE_POSTGRESQL='%s'\n" "$CONEXAO"
    printf "export RAVELO_TESTE_POSTGRESQL_PASTA='%s'\n" "$PASTA"
    ;;
stop)
    para "${2:-${RAVELO_TESTE_POSTGRESQL_PASTA:-}}"
    ;;
--)
    shift
    [ $# -gt 0 ] || falha "falta o comando depois de --."
    PASTA=""
    FILHO=""
    trap 'para "$PASTA"' EXIT
    # The command runs in the background so a signal is handled at once (a
    # trap waits for a foreground command to end): it is passed on to the
    # command, and the server goes when the command has gone.
    encerra() {
        trap - INT TERM HUP
        [ -n "$FILHO" ] && kill -TERM "$FILHO" 2>/dev/null && wait "$FILHO" 2>/dev/null
        exit "$1"
    }
    trap 'encerra 130' INT
    trap 'encerra 143' TERM
    trap 'encerra 129' HUP
    inicia
    echo "servidor-teste-postgresql: $CONEXAO" >&2
    RAVELO_TESTE_POSTGRESQL="$CONEXAO" RAVELO_TESTE_POSTGRESQL_PASTA="$PASTA" "$@" &
    FILHO=$!
    status=0
    wait "$FILHO" || status=$?
    exit "$status"
    ;;
*)
    sed -n '2,20s/^# \{0,1\}//p' "$0" >&2
    exit 2
    ;;
esac
