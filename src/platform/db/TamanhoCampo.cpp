/*
 * Looks up a column's declared text size by scanning the table's catalogue columns and parsing the
 * declaration of the one that matches.
 */
#include "db/TamanhoCampo.h"

#include "Erro.h"
#include "db/Catalogo.h"
#include "db/Field.h"

namespace db {

int tamanhoCampo(const QString& conexao, const QString& tabela, const QString& campo) {
    for (const Dialeto::Column& c : Catalogo::of(conexao).tableColumns(tabela)) {
        // Case is ignored, so "NOME" finds "nome".
        if (c.name.compare(campo, Qt::CaseInsensitive) == 0) {
            int tamanho = 0;
            typeFromDeclaration(c.declaration, &tamanho);
            return tamanho;
        }
    }
    throw ErroBanco(QStringLiteral("Campo %1 não encontrado na tabela %2.").arg(campo, tabela));
}

} // namespace db
