/*
 * Rebuilds a caller's query so that it lists the clients wanted for labels, and leaves it open.
 */
#include "labels/SelecaoEtiquetas.h"

#include "db/Query.h"

void selecionaClientesEtiquetas(db::Query& query, EtiquetasClientes tipo) {
    query.close();
    query.clearSql();
    query.addSql(QStringLiteral("SELECT *"));
    query.addSql(QStringLiteral("FROM CadClientes"));
    if (tipo != EtiquetasClientes::Todos) {
        query.addSql(QStringLiteral("WHERE"));
        query.addSql(QStringLiteral("(Tipo) = :Par0"));
        query.setPar0(tipo == EtiquetasClientes::PessoaFisica ? QStringLiteral("F")
                                                              : QStringLiteral("J"));
    } else {
        // Clears a Par0 left by an earlier choice, since this SQL has no parameter.
        query.setPar0(QVariant());
    }
    query.open();
}
