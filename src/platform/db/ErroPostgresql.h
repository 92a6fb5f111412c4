#pragma once

#include "Erro.h"

#include <QString>

class QSqlError;

namespace db {

// The layer's error for a PostgreSQL server's refusal: the conditions a user
// can act on (disk full, read only, a lock, no access) in plain words, the
// server's text after them; any other refusal as the server's text.
ErroBanco erroPostgresql(const QSqlError& erro);

// The connection to the server `servidor` was lost in the middle of an
// action: nothing of it was stored, the next action connects again.
ErroBanco erroConexaoPerdida(const QString& servidor, const QString& textoServidor);

// "host/dbname" of a server connection, as messages name it.
QString nomeServidor(const QString& conexao);

} // namespace db
