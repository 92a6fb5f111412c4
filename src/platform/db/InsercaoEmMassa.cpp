/*
 * Creates the table for a bulk load and keeps the part of batching common to the engines. Rows
 * gather as one flat list of values plus one origin per row, and grava hands them to the engine's
 * gravaLote. A full batch is written by insere itself; conclui has to follow the last row, or a
 * partial batch stays unwritten.
 */
#include "db/InsercaoEmMassa.h"

#include "Erro.h"
#include "db/Connection.h"

namespace db {

std::unique_ptr<InsercaoEmMassa>
InsercaoEmMassa::criaTabela(const QString& conexao, const QString& tabela,
                            const QVector<Dialeto::Column>& colunas) {
    if (colunas.isEmpty())
        throw ErroBanco(QStringLiteral("A tabela %1 precisa de campos.").arg(tabela));
    const Dialeto& dialeto = Dialeto::of(conexao);
    // The key is in the definition but not in `nomes`, so a row's values line up with the caller's
    // columns alone.
    QStringList definicoes{dialeto.identityKeyDefinition(QLatin1String(kRowKey))};
    QStringList nomes;
    for (const Dialeto::Column& c : colunas) {
        definicoes << c.name + QLatin1Char(' ') + c.declaration;
        nomes << c.name;
    }
    Connection::execScript(
        conexao,
        QStringLiteral("CREATE TABLE %1 (%2);").arg(tabela, definicoes.join(QLatin1String(", "))));
    return dialeto.bulkInsert(conexao, tabela, nomes);
}

InsercaoEmMassa::InsercaoEmMassa(int colunas, int lote) : m_colunas(colunas), m_lote(lote) {
    m_valores.reserve(size_t(colunas) * size_t(lote));
    m_origens.reserve(size_t(lote));
}

void InsercaoEmMassa::recusaLinha(int origem, int valores) const {
    throw ErroBanco(QStringLiteral("A linha %1 trouxe %2 valores; a tabela tem %3 campos.")
                        .arg(origem)
                        .arg(valores)
                        .arg(m_colunas));
}

void InsercaoEmMassa::grava() {
    if (m_origens.empty())
        return;
    try {
        gravaLote(m_valores, int(m_origens.size()));
    } catch (const ErroBanco&) {
        m_falhou = {m_origens.front(), m_origens.back()};
        throw;
    }
    m_valores.clear();
    m_origens.clear();
}

} // namespace db
