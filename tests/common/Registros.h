#pragma once

#include "data/MD.h"

#include <QString>
#include <QStringList>

namespace db {
class Query;
}

// Rows stored and read back the way any writer or reader of the tables would.
namespace registros {

// Stores a client through a data set; returns its code.
int cliente(const QString& nome, const QString& fantasia = {}, const QString& cpf = {},
            const QString& cnpj = {}, const QString& tipo = {});

// Stores a client by name with plain SQL on a connection (the test fails when
// the statement does).
void insereCliente(const QString& nome, const QString& conexao = kAliasRavelo);

// The "Nome" of each row of an open data set, in order ("<fechada>" when it
// is closed); the data set is left on its first row.
QStringList nomes(db::Query& q);

// The client names stored in a SQLite file, read through a read-only
// connection of its own (a missing file reads as none and is not created).
QStringList nomesNoArquivo(const QString& arquivo);

} // namespace registros
