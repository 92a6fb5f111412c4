#pragma once

#include "db/Query.h"
#include "db/Table.h"

#include <QDate>
#include <QStringList>

// Stored quotes written the way any writer would, and what the tables hold.
namespace gravados {

// Stores a quote header; returns its number.
inline int orcamento(int codCliente, const QString& nome, const QDate& data, double total) {
    db::Query q;
    q.setSql({QStringLiteral("SELECT * FROM Orcamento")});
    q.open();
    q.append();
    q.fieldByName(QStringLiteral("CodCliente")).setInteger(codCliente);
    q.fieldByName(QStringLiteral("Nome")).setString(nome);
    q.fieldByName(QStringLiteral("DataOrc")).setDate(data);
    q.fieldByName(QStringLiteral("TotalGeral")).setFloat(total);
    q.post();
    return q.fieldByName(QStringLiteral("NumeroOrc")).asInteger();
}

inline void servico(int numeroOrc, const QString& texto) {
    db::Query q;
    q.setSql({QStringLiteral("SELECT * FROM OrcamentoServicos")});
    q.open();
    q.append();
    q.fieldByName(QStringLiteral("NumeroOrc")).setInteger(numeroOrc);
    q.fieldByName(QStringLiteral("Servico")).setString(texto);
    q.post();
}

// One stored item; `quantidade` is ignored by the tables without one.
inline void item(const QString& tabela, const QString& campo, int numeroOrc, int numeroLanc,
                 const QString& descricao, double quantidade, double valor) {
    db::Query q;
    q.setSql({QStringLiteral("SELECT * FROM ") + tabela});
    q.open();
    q.append();
    q.fieldByName(QStringLiteral("NumeroOrc")).setInteger(numeroOrc);
    q.fieldByName(QStringLiteral("NumeroLanc")).setInteger(numeroLanc);
    q.fieldByName(campo).setString(descricao);
    if (q.fieldIndex(QStringLiteral("Quantidade")) >= 0)
        q.fieldByName(QStringLiteral("Quantidade")).setFloat(quantidade);
    q.fieldByName(QStringLiteral("Valor")).setFloat(valor);
    q.post();
}

inline int conta(const QString& tabela, int numeroOrc) {
    db::Query q;
    q.setSql({QStringLiteral("SELECT COUNT(*) AS N FROM %1 WHERE NumeroOrc = :Par0").arg(tabela)});
    q.setPar0(numeroOrc);
    q.open();
    return q.fieldByName(QStringLiteral("N")).asInteger();
}

// The rows of a data set from first to last, each as "field|field|...".
inline QStringList linhas(db::DataSet& ds, const QStringList& campos) {
    QStringList r;
    if (!ds.active())
        return {QStringLiteral("<fechada>")};
    for (ds.first(); !ds.eof(); ds.next()) {
        QStringList valores;
        for (const QString& c : campos)
            valores << ds.fieldByName(c).asString();
        r << valores.join(QLatin1Char('|'));
    }
    return r;
}

} // namespace gravados
