/*
 * Builds the column list of a data set from what the catalogue reports. A live set's columns come
 * from its table's declarations and are kept by the catalogue. A statement's columns are built at
 * each call, and those without a declaration stay marked until tipaExpressoes() sees the first
 * rows, so it must run before their size is used.
 */
#include "db/ColunasConjunto.h"

#include "Erro.h"
#include "db/Catalogo.h"
#include "db/Connection.h"
#include "db/Dialeto.h"

namespace db {

namespace {

// Marks a column of an expression until its values type it.
constexpr int kExpressao = -1;

// What the schema tells of a set's source: the only place the data sets ask it.
QVector<Dialeto::Column> colunasDaOrigem(const QString& conexao, const QString& tabela,
                                         const QString& comando) {
    // An empty `tabela` means that the columns are those of `comando`.
    Catalogo& c = Catalogo::of(conexao);
    return tabela.isEmpty() ? c.statementColumns(comando) : c.tableColumns(tabela);
}

} // namespace

ColunasConjunto colunasDaTabela(const QString& conexao, const QString& tabela) {
    // Remembered only when found: a table missing now may be created.
    return Catalogo::of(conexao).setColumns(tabela, [&] {
        ColunasConjunto colunas;
        bool temChave = false;
        for (const Dialeto::Column& c : colunasDaOrigem(conexao, tabela, {})) {
            // The key is left out of the list, but its presence is noted because a live set
            // requires it.
            if (c.name.compare(QLatin1String(kRowKey), Qt::CaseInsensitive) == 0) {
                temChave = true;
                continue;
            }
            ColunaConjunto col;
            col.nome = c.name;
            col.tipo = typeFromDeclaration(c.declaration, &col.tamanho);
            colunas.push_back(col);
        }
        // Throwing inside the callback is what keeps the failure from being remembered. This test
        // comes before the key's, since a missing table lacks the key too.
        if (colunas.isEmpty())
            throw ErroBanco(QStringLiteral("Tabela %1 não encontrada.").arg(tabela));
        if (!temChave)
            throw ErroBanco(
                QStringLiteral("A tabela %1 não tem a chave de identidade.").arg(tabela));
        return colunas;
    });
}

ColunasConjunto colunasDoComando(const QString& conexao, const QString& comando) {
    ColunasConjunto colunas;
    for (const Dialeto::Column& c : colunasDaOrigem(conexao, {}, comando)) {
        ColunaConjunto col;
        col.nome = c.name;
        // The type stays Text meanwhile; the negative size is the only mark.
        if (c.declaration.isEmpty())
            col.tamanho = kExpressao;
        else
            col.tipo = typeFromDeclaration(c.declaration, &col.tamanho);
        colunas.push_back(col);
    }
    return colunas;
}

void tipaExpressoes(ColunasConjunto& colunas, const QVector<QVector<QVariant>>& linhas) {
    for (int c = 0; c < colunas.size(); ++c) {
        if (colunas[c].tamanho != kExpressao)
            continue;
        // The mark goes even when no value is found, so a column of nulls, or a set without rows,
        // ends as text of size 0.
        colunas[c].tamanho = 0;
        for (const QVector<QVariant>& linha : linhas) {
            // Every row must hold at least as many values as there are columns.
            const QVariant& v = linha[c];
            if (v.isNull())
                continue;
            const int t = v.typeId();
            if (t == QMetaType::LongLong || t == QMetaType::Int || t == QMetaType::UInt ||
                t == QMetaType::ULongLong)
                colunas[c].tipo = FieldType::Integer;
            else if (t == QMetaType::Double)
                colunas[c].tipo = FieldType::Float;
            // The first value that is not null decides: null, 3, 2.5 makes the column Integer.
            break;
        }
    }
}

} // namespace db
