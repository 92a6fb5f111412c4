#include "db/Execucao.h"

#include "Erro.h"
#include "db/Connection.h"
#include "db/ErroSqlite.h"

#include <QSqlQuery>

namespace db {

namespace {

[[noreturn]] void falha(const QSqlQuery& q, const QString& comando) {
    const ErroBanco erro = erroSqlite(q);
    // The file's own conditions already say all the user can act on.
    if (erro.causa() != ErroBanco::Causa::Outra)
        throw erro;
    throw ErroBanco(
        QStringLiteral("%1\nComando SQL: %2").arg(erro.mensagem(), comando.simplified()));
}

} // namespace

void executa(QSqlQuery& q, const QString& comando, const Vinculos& vinculos) {
    q.setForwardOnly(true);
    if (!q.prepare(comando))
        falha(q, comando);
    for (const Vinculo& v : vinculos) {
        if (v.nome.isEmpty())
            q.addBindValue(v.valor);
        else
            q.bindValue(v.nome, v.valor);
    }
    if (!q.exec())
        falha(q, comando);
}

void executa(QSqlQuery& q, const Comando& comando) {
    executa(q, comando.texto, comando.vinculos);
}

QVariant executaValor(const QString& conexao, const Comando& comando) {
    QSqlQuery q(Connection::database(conexao));
    executa(q, comando);
    if (!q.next())
        falha(q, comando.texto);
    return q.value(0);
}

} // namespace db
