#pragma once

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>

// The connection to a PostgreSQL server, given as a libpq connection string
// ("host=servidor port=5432 dbname=ravelo user=loja sslmode=verify-full").
// Any libpq keyword may appear; the password is best left to ~/.pgpass.
namespace postgresql {

using ParametrosConexao = QList<QPair<QString, QString>>;

// Splits a connection string of the key=value form: values in single quotes
// may hold spaces, \' and \\. Raises ErroBanco naming the fault.
ParametrosConexao leConexao(const QString& texto);

// The string again, every value quoted, in the order given.
QString escreveConexao(const ParametrosConexao& parametros);

// The value of a keyword, empty when absent.
QString valorConexao(const ParametrosConexao& parametros, const QString& chave);

// Opens a connection of Qt's QPSQL driver under the given name (the caller
// removes it with QSqlDatabase::removeDatabase when done). Raises
// ErroBanco with the server's text when the server cannot be reached or
// refuses it.
QSqlDatabase abreConexao(const QString& nome, const QString& texto);

} // namespace postgresql
