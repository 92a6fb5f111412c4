/*
 * Reads a stored quote back: its description as text, and its items into the working tables. Both
 * paths reuse MD->Query3, so whatever it had open is replaced. For each list, the query selects
 * the stored rows and copiaLista inserts them straight into the working table's file, past the
 * table object, which is refreshed afterwards.
 */
#include "quotes/CargaOrcamento.h"

#include "Erro.h"
#include "data/MD.h"
#include "db/Connection.h"
#include "quotes/ListasOrcamento.h"

#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>

namespace {

void abre(db::Query& q, const QStringList& linhas, int numeroOrc) {
    q.close();
    q.setSql(linhas);
    q.setPar0(numeroOrc);
    q.open();
}

// One prepared insert for the whole list, in one transaction: a quote of
// thousands of items reopens at once, where appending through the data set
// costs a statement preparation and a read-back per row.
void copiaLista(db::Query& gravados, db::Table& tabela, const ListaOrcamento& lista,
                const std::function<void()>& entreLinhas) {
    // The definitions, names, source positions and placeholders below share one order; binding
    // relies on it.
    const QVector<db::FieldDef> defs = camposDaLista(lista);
    QStringList campos;
    for (const db::FieldDef& f : defs)
        campos << f.name;
    QVector<int> origem;
    for (const QString& campo : campos) {
        // Matched by name, since SELECT * may return the columns in another order. A missing one
        // throws before anything is written.
        const int i = gravados.fieldIndex(campo);
        if (i < 0)
            throw ErroBanco(QStringLiteral("Campo %1 não encontrado.").arg(campo));
        origem << i;
    }
    // Discards an edit not yet posted in the working table, before rows are added behind it.
    tabela.cancel();
    const QString conexao = db::Connection::freeTableConnection(tabela.freeTablePath());
    // Declared ahead of the transaction, so it runs once that has ended, also when an exception
    // passes through.
    auto avisa = qScopeGuard([&] { tabela.refresh(); }); // the grid reads the list again
    db::Connection::transaction(conexao, [&] {
        QSqlQuery insere(db::Connection::database(conexao));
        // Three fields give one "?" and ",?" twice: VALUES (?,?,?).
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (?%3)")
                                .arg(tabela.tableNameSetting(), campos.join(QLatin1Char(',')),
                                     QStringLiteral(",?").repeated(campos.size() - 1));
        if (!insere.prepare(sql))
            throw ErroBanco(insere.lastError().text());
        for (gravados.first(); !gravados.eof(); gravados.next()) {
            for (int i = 0; i < origem.size(); ++i)
                insere.bindValue(
                    i, db::toStored(defs[i].type, defs[i].size, gravados.field(origem[i]).value()));
            if (!insere.exec())
                throw ErroBanco(insere.lastError().text());
            // Runs with the transaction still open; an exception thrown here abandons the list as
            // a failed insert does.
            if (entreLinhas)
                entreLinhas();
        }
    });
}

} // namespace

QString servicoGravado(int numeroOrc, bool* achou) {
    db::Query& q = MD->Query3;
    abre(q,
         {QStringLiteral("SELECT *"), QStringLiteral("FROM OrcamentoServicos"),
          QStringLiteral("WHERE"), QStringLiteral("(NumeroOrc) = :Par0")},
         numeroOrc);
    const bool tem = !q.isEmpty();
    // Tells a quote without a row from one whose stored description is empty, as both return empty
    // text.
    if (achou)
        *achou = tem;
    QString texto;
    if (tem) {
        texto = q.fieldByName(QStringLiteral("Servico")).asString();
        // The pair goes first: replacing the lone "\r" before it would turn each "\r\n" into two
        // line breaks.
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
    // Lists and tables pair up by position, and the shorter of the two ends the loop.
    for (int i = 0; i < listas.size() && i < tabelas.size(); ++i) {
        const ListaOrcamento& lista = listas[i];
        abre(q,
             {QStringLiteral("SELECT *"), QStringLiteral("FROM ") + lista.tabelaGravada,
              QStringLiteral("WHERE"), QStringLiteral("(NumeroOrc) = :Par0"),
              QStringLiteral("Order By NumeroLanc")},
             numeroOrc);
        // Each list has its own transaction: if the third fails, the first two stay loaded. An
        // empty list leaves its table untouched, pending edit included.
        if (!q.isEmpty())
            copiaLista(q, *tabelas[i], lista, entreLinhas);
    }
}
