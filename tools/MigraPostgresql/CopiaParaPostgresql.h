#pragma once

#include <QList>
#include <QString>

// Moves the permanent database from its single file to a PostgreSQL server.
namespace migrapostgresql {

struct ContagemTabela {
    QString tabela; // as the file spells it
    qint64 linhas;
};
using Contagens = QList<ContagemTabela>;

// Copies every table of the file `arquivo` into the server's database named
// by the libpq connection string `conexao`: brings the server's schema
// forward first, then, in one transaction, checks that no table there holds
// a row, copies the rows with their keys and moves each identity sequence
// past the highest key the file ever gave, so no code or number is reused.
// The file is only read. Tables the file keeps only for its own search
// (text indexes, trigram counts) are not copied: the server builds its own.
// Raises ErroBanco, leaving the server's tables as they were, when the file
// is not a Ravelo database, has a table or column the server's schema lacks,
// the server's tables are not empty, or the server refuses a value.
Contagens copiaParaPostgresql(const QString& arquivo, const QString& conexao);

} // namespace migrapostgresql
