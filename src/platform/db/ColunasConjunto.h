#pragma once

#include "db/Field.h"

#include <QString>
#include <QVariant>
#include <QVector>

namespace db {

// A column of a data set: its name, how its values convert, and the declared
// size of text (0 when none).
struct ColunaConjunto {
    QString nome;
    FieldType tipo = FieldType::Text;
    int tamanho = 0;
};
using ColunasConjunto = QVector<ColunaConjunto>;

// The columns of a live set over `tabela`, without the hidden identity key.
// A missing table, or one without the key, raises ErroBanco.
ColunasConjunto colunasDaTabela(const QString& conexao, const QString& tabela);
// The columns of a read-only statement keep the type their source column
// declares (dates stay dates); expressions have none and are typed by
// `tipaExpressoes` from the first rows read.
ColunasConjunto colunasDoComando(const QString& conexao, const QString& comando);
// Types the expressions of `colunas` by their first value that is not null in
// `linhas` (values in column order): whole numbers, fractions, else text.
void tipaExpressoes(ColunasConjunto& colunas, const QVector<QVector<QVariant>>& linhas);

} // namespace db
