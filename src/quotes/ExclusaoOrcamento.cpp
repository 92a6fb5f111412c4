#include "quotes/ExclusaoOrcamento.h"

#include "Erro.h"
#include "data/MD.h"
#include "data/PdfsOrcamento.h"
#include "db/Connection.h"
#include "quotes/ListasOrcamento.h"

void excluiOrcamentoAtual() {
    db::Query& lista = MD->Query2;
    if (!lista.active() || lista.isEmpty()) {
        lista.deleteRecord(); // raises the closed or empty data set's error
        return;
    }
    const int numero = lista.fieldByName(QStringLiteral("NumeroOrc")).asInteger();
    QStringList partes{QStringLiteral("OrcamentoServicos")};
    for (const ListaOrcamento& l : listasOrcamento())
        partes.push_back(l.tabelaGravada);
    db::Query& q = MD->Query3;
    try {
        db::Connection::transaction(kAliasRavelo, [&] {
            for (const QString& tabela : partes) {
                q.close();
                q.setSql({QStringLiteral("DELETE FROM ") + tabela, QStringLiteral("WHERE"),
                          QStringLiteral("(NumeroOrc) = :Par0")});
                q.setPar0(numero);
                q.execSql();
            }
            lista.deleteRecord();
        });
    } catch (...) {
        // Nothing was deleted; bring the list's cached rows back in line. The
        // error to report is the one that stopped the delete.
        try {
            q.unprepare();
            lista.refresh();
        } catch (...) {
        }
        throw;
    }
    q.unprepare();
    // Its documents go too: the attach dialog would keep offering them.
    try {
        apagaPdfsOrcamento(numero);
    } catch (const Erro& e) {
        throw Erro(QStringLiteral("O orçamento nº %1 foi excluído, mas os seus PDFs não puderam "
                                  "ser apagados.\n\n")
                       .arg(numero) +
                   e.mensagem());
    }
}
