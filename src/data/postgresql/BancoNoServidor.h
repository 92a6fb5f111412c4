#pragma once

#include <QString>

// The permanent database on a PostgreSQL server, opened under an alias as the
// SQLite file is: the rest of the application reaches it by the alias alone.
namespace postgresql {

// Opens `conexao` (a libpq connection string) under `alias`, with the password
// `senha` (empty: libpq finds it, in ~/.pgpass or PGPASSWORD), makes sure of
// pg_trgm and brings the schema forward. Raises
// ErroBanco in plain words naming the server and what to do; the alias is then
// left closed and nothing is written.
void abreBancoNoServidor(const QString& alias, const QString& conexao, const QString& senha);

} // namespace postgresql
