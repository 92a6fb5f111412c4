#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Copies of the database on a PostgreSQL server, made with pg_dump and put
// back with pg_restore (the client programs of PostgreSQL 15). The password
// reaches them only through PGPASSWORD in their own environment: never on a
// command line, where any user of the machine could read it.
namespace backupravelo {

struct ServidorBanco {
    QString conexao; // libpq connection string, without any password
    QString senha;   // in clear; empty: libpq looks in ~/.pgpass
};

// The server as the settings name it: Dados/Servidor (a libpq connection
// string; a password written in it is moved to `senha`) and
// Dados/SenhaServidor (in the form of data/SenhaProtegida.h). None when
// Dados/Servidor is empty: the database is the SQLite file. Throws a Falha
// when the string is malformed or the password cannot be decrypted.
std::optional<ServidorBanco> servidorDasConfiguracoes();
ServidorBanco servidorDe(const QString& conexao, const QString& senhaArmazenada);

// Makes the compressed copy `destino` (owner-only, `inicio` first) from
// `pg_dump --format=custom`, streamed into the compressor as it comes, then
// reads `destino` back (confereComprimido). Throws a Falha with pg_dump's own
// text when it fails (server down, wrong password, no such database) or gives
// nothing, and leaves no `destino`. Returns the dump's length.
qint64 copiaServidor(const ServidorBanco& servidor, const QString& destino,
                     const QByteArray& inicio);

// The other sessions of client programs on the server's database, one line
// each (who and from where). Throws Erro when the server cannot be reached.
QStringList outrasConexoes(const ServidorBanco& servidor);

// Puts a server copy back into the server's database with
// `pg_restore --clean --if-exists --single-transaction --no-owner`: all or
// nothing. Refused, with the server untouched, for a copy of the SQLite file,
// a damaged copy (the whole of it is checked first) and while any other
// session is connected to that database. Throws Falha.
void restauraCopiaServidor(const QString& copia, const ServidorBanco& servidor);

} // namespace backupravelo
