#pragma once

#include "Erro.h"

#include <QString>

class QSqlDriver;
class QSqlError;
class QSqlQuery;
struct sqlite3;

namespace db {

// The error to raise for an engine failure on the database file `arquivo`.
// The common failures of the file itself (disk full, read-only file or
// folder, locked by another program, damaged, no access) get a Portuguese
// text naming the file and their `ErroBanco::Causa`; any other failure keeps
// the engine's own text.
ErroBanco erroSqlite(int codigo, const QString& textoMotor, const QString& arquivo);
ErroBanco erroSqlite(const QSqlError& erro, const QString& arquivo);
// The same for a failed statement, naming the file of the query's connection.
ErroBanco erroSqlite(const QSqlQuery& q);
// The same for a failed call on a raw connection handle.
ErroBanco erroSqlite(sqlite3* conexao, int codigo);

// The raw engine handle behind a driver of Qt's; null for another engine's
// driver or a closed connection.
sqlite3* conexaoSqlite(const QSqlDriver* driver);

// File name of a raw connection's main database.
QString arquivoDe(sqlite3* conexao);

} // namespace db
