#include "quotes/CargaOrcamento.h"

#include "data/MD.h"
#include "db/Connection.h"
#include "quotes/ListasOrcamento.h"

#include <QScopeGuard>
#include <QSignalBlocker>

namespace {

void abre(db::Query& q, const QStringList& linhas, int numeroOrc) {
    q.close();
    q.setSql(linhas);
    q.setPar0(numeroOrc);
    q.open();
}

void copiaLista(db::Query& gravados, db::Table& tabela, const ListaOrcamento& lista,
                const std::function<void()>& entreLinhas) {
    QStringList campos = {QStringLiteral("NumeroLanc"), lista.campoDescricao};
    if (lista.temQuantidade)
        campos << QStringLiteral("Quantidade");
    campos << QStringLiteral("Valor");
    // The grid hears of the new rows once, at the end, instead of once per row.
    auto avisa = qScopeGuard([&] { tabela.refresh(); });
    const QSignalBlocker silencio(&tabela);
    const QString conexao = db::Connection::freeTableConnection(tabela.freeTablePath());
    try {
        db::Connection::transaction(conexao, [&] {
            for (gravados.first(); !gravados.eof(); gravados.next()) {
                tabela.append();
                for (const QString& campo : campos)
                    tabela.fieldByName(campo).setValue(gravados.fieldByName(campo).value());
                tabela.post();
                if (entreLinhas)
                    entreLinhas();
            }
        });
    } catch (...) {
        tabela.cancel();
        throw;
    }
}

} // namespace

QString servicoGravado(int numeroOrc, bool* achou) {
    db::Query& q = MD->Query3;
    abre(q,
         {QStringLiteral("SELECT *"), QStringLiteral("FROM OrcamentoServicos"),
          QStringLiteral("WHERE"), QStringLiteral("(NumeroOrc) = :Par0")},
         numeroOrc);
    const bool tem = !q.isEmpty();
    if (achou)
        *achou = tem;
    QString texto;
    if (tem) {
        texto = q.fieldByName(QStringLiteral("Servico")).asString();
        texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    q.close();
    return texto;
}

void carregaItensOrcamento(int numeroOrc, const QVector<db::Table*>& tabelas,
                           const std::function<void()>& entreLinhas) {
    const QVector<ListaOrcamento>& listas = listasOrcamento();
    db::Query& q = MD->Query3;
    auto fecha = qScopeGuard([&] { q.close(); });
    for (int i = 0; i < listas.size() && i < tabelas.size(); ++i) {
        const ListaOrcamento& lista = listas[i];
        abre(q,
             {QStringLiteral("SELECT *"), QStringLiteral("FROM ") + lista.tabelaGravada,
              QStringLiteral("WHERE"), QStringLiteral("(NumeroOrc) = :Par0"),
              QStringLiteral("Order By NumeroLanc")},
             numeroOrc);
        if (!q.isEmpty())
            copiaLista(q, *tabelas[i], lista, entreLinhas);
    }
}
