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

} // namespace db
