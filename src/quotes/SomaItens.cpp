/*
 * Adds up the Valor column over the given tables, skipping null or closed tables and those without
 * that field, and reads each table in pages of 512 rows.
 */
#include "quotes/SomaItens.h"

#include "db/Field.h"

double somaDosItens(const QVector<db::Table*>& tabelas) {
    constexpr int kPagina = 512;
    double soma = 0;
    for (db::Table* t : tabelas) {
        if (!t || !t->active())
            continue;
        const int campo = t->fieldIndex(QStringLiteral("Valor"));
        if (campo < 0)
            continue;
        QVector<db::DataSet::Row> pagina = t->rowsAfter(nullptr, 0, kPagina);
        int lidas = 0;
        while (!pagina.isEmpty()) {
            for (const db::DataSet::Row& linha : std::as_const(pagina))
                soma += db::fromStored(db::FieldType::Float, linha.values.value(campo)).toDouble();
            lidas += int(pagina.size());
            // A short page is the last: 1030 rows come as 512, 512 and 6. With exactly 1024, a
            // further empty page ends the loop.
            if (pagina.size() < kPagina)
                break;
            // Copied, because the next line replaces the page that holds this row.
            const db::DataSet::Row ultima = pagina.last();
            pagina = t->rowsAfter(&ultima, lidas, kPagina);
        }
    }
    return soma;
}
