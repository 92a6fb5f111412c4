#include "db/Execucao.h"

#include "Erro.h"
#include "db/Connection.h"
#include "db/Dialeto.h"
#include "db/ErroPostgresql.h"
#include "db/ErroSqlite.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

namespace db {

namespace {

// The name of the connection a statement ran on.
QString conexaoDe(const QSqlQuery& q) {
    for (const QString& nome : QSqlDatabase::connectionNames())
        if (QSqlDatabase::database(nome, false).driver() == q.driver())
            return nome;
    return {};
}

[[noreturn]] void falha(const QSqlQuery& q, const QString& comando) {
    const Dialeto& dialeto = Dialeto::ofDriver(q.driver());
    if (const QString conexao = conexaoDe(q);
        !conexao.isEmpty() && dialeto.reconnectIfLost(conexao))
        throw erroConexaoPerdida(nomeServidor(conexao), q.lastError().text());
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
    const QString texto = Dialeto::ofDriver(q.driver()).adapt(comando);
    if (vinculos.isEmpty()) {
        // Nothing to bind: run as it stands (a server prepares no CREATE or ALTER).
        if (!q.exec(texto))
            falha(q, comando);
        return;
    }
    if (!q.prepare(texto))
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
