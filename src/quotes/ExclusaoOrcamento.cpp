#include "quotes/ExclusaoOrcamento.h"

#include "data/MD.h"
#include "db/Connection.h"

void excluiOrcamentoAtual() {
    db::Query& lista = MD->Query2;
    if (!lista.active() || lista.isEmpty()) {
        lista.deleteRecord(); // raises the closed or empty data set's error
        return;
    }
    const int numero = lista.fieldByName(QStringLiteral("NumeroOrc")).asInteger();
    static const char* const partes[] = {"OrcamentoServicos", "OrcamentoServicoExec",
                                         "OrcamentoMatUtilizado", "OrcamentoMatContaCli",
                                         "OrcamentoServicoExtra"};
    db::Query& q = MD->Query3;
    try {
        db::Connection::transaction(kAliasRavelo, [&] {
            for (const char* tabela : partes) {
                q.close();
                q.setSql({QStringLiteral("DELETE FROM ") + QLatin1String(tabela),
                          QStringLiteral("WHERE"), QStringLiteral("(NumeroOrc) = :Par0")});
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
}
