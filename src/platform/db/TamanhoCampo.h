#pragma once

#include <QString>

namespace db {

// The declared size of a table's text column ("VARCHAR(54)" gives 54), 0 when
// unbounded. Throws ErroBanco when the table has no such column, so a box
// limited by a misspelt name fails where it is built.
int tamanhoCampo(const QString& conexao, const QString& tabela, const QString& campo);

} // namespace db
