/*
 * Joins the number by concatenation after the client text is filled, so "%1" inside a name stays
 * literal.
 */
#include "quotes/TextoStatus.h"

QString textoStatusOrcamento(int numeroOrc, int codCliente, const QString& nome) {
    QString texto = QStringLiteral("Código do cliente: %1 | Cliente: %2")
                        .arg(QString::number(codCliente), nome);
    if (numeroOrc > 0)
        texto = QStringLiteral("N° Orçamento %1 | ").arg(numeroOrc) + texto;
    return texto;
}
