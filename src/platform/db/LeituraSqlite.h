#pragma once

#include "db/Execucao.h"

struct sqlite3;

namespace db {

// Reads a statement's rows straight from the engine of a file database. The
// statement stays prepared on its connection between runs (keyed by its
// text), text is converted from the engine's own UTF-8, and only the columns
// the caller chose are converted at all. The values are those Qt's driver
// gives: integers as qint64, reals as double, text as QString, blobs as
// QByteArray, NULL as a null QString.
//
// Returns false, having run nothing, when a bound value is of a type this
// reader does not bind as Qt's driver would (dates, times); the caller then
// reads through Qt.
bool leLinhasSqlite(sqlite3* conexao, const QString& nomeConexao, const Comando& comando,
                    const EscolheColunas& escolhe, const RecebeLinha& recebe);

// Finalizes the statements kept for `nomeConexao`: before it closes (the
// engine refuses to close with statements alive) and when its schema changes.
void esqueceLeiturasSqlite(const QString& nomeConexao);

} // namespace db
