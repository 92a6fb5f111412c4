#include "data/postgresql/MigracoesPostgresql.h"

#include "Erro.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

// Outside any namespace, as the resource's initialiser is declared there.
static void iniciaRecursosPostgresql() {
    Q_INIT_RESOURCE(migracoes_postgresql);
}

namespace postgresql {

namespace {

// Any number of the database's choosing: it names the schema's lock among
// the advisory locks of the database.
constexpr qint64 kTravaEsquema = 0x5261'7665'6C6F'0001;

void executa(QSqlDatabase& banco, const QString& sql, const QString& onde) {
    QSqlQuery q(banco);
    if (!q.exec(sql))
        throw ErroBanco(QStringLiteral("O servidor PostgreSQL recusou %1.\n%2")
                            .arg(onde, q.lastError().text()));
}

int versaoNaTransacao(QSqlDatabase& banco) {
    QSqlQuery q(banco);
    if (!q.exec(QStringLiteral("SELECT to_regclass('versaoesquema') IS NOT NULL")) || !q.next())
        throw ErroBanco(QStringLiteral("Não foi possível ler a versão do banco no servidor.\n%1")
                            .arg(q.lastError().text()));
    if (!q.value(0).toBool())
        return 0;
    if (!q.exec(QStringLiteral("SELECT COALESCE(MAX(Versao), 0) FROM VersaoEsquema")) || !q.next())
        throw ErroBanco(QStringLiteral("Não foi possível ler a versão do banco no servidor.\n%1")
                            .arg(q.lastError().text()));
    return q.value(0).toInt();
}

} // namespace

db::Migrations migracoes() {
    iniciaRecursosPostgresql();
    return db::loadMigrations(QStringLiteral(":/migracoes-postgresql"));
}

int versaoEsquema(QSqlDatabase& banco) {
    return versaoNaTransacao(banco);
}

void migra(QSqlDatabase& banco, const db::Migrations& scripts) {
    const auto pendente = [&](int versao) {
        return std::any_of(scripts.begin(), scripts.end(),
                           [versao](const db::Migration& m) { return m.number > versao; });
    };
    if (!pendente(versaoNaTransacao(banco)))
        return;
    // A lock of the session, taken before each script's transaction begins:
    // a transaction reads the catalogue as it stood when it began, so one
    // that waited for a lock inside itself would not see the tables the
    // other workstation has just made.
    const QString trava = QStringLiteral("o bloqueio do esquema");
    executa(banco, QStringLiteral("SELECT pg_advisory_lock(%1)").arg(kTravaEsquema), trava);
    bool emTransacao = false;
    try {
        // Another workstation may have applied some while this one waited.
        const int atual = versaoNaTransacao(banco);
        for (const db::Migration& m : scripts) {
            if (m.number <= atual)
                continue;
            const QString onde = QStringLiteral("o script %1 do esquema").arg(m.number);
            if (!banco.transaction())
                throw ErroBanco(
                    QStringLiteral("Não foi possível iniciar a transação no servidor.\n%1")
                        .arg(banco.lastError().text()));
            emTransacao = true;
            // "Already exists, skipping" and the like are no news to anyone.
            executa(banco, QStringLiteral("SET LOCAL client_min_messages = warning"), onde);
            executa(banco,
                    QStringLiteral("CREATE TABLE IF NOT EXISTS VersaoEsquema "
                                   "(Versao integer NOT NULL PRIMARY KEY)"),
                    onde);
            for (const QString& comando : comandosDoScript(m.script))
                executa(banco, comando, onde);
            executa(banco,
                    QStringLiteral("INSERT INTO VersaoEsquema (Versao) VALUES (%1)").arg(m.number),
                    onde);
            if (!banco.commit())
                throw ErroBanco(QStringLiteral("O servidor PostgreSQL recusou %1.\n%2")
                                    .arg(onde, banco.lastError().text()));
            emTransacao = false;
        }
    } catch (...) {
        if (emTransacao)
            banco.rollback();
        QSqlQuery(banco).exec(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(kTravaEsquema));
        throw;
    }
    executa(banco, QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(kTravaEsquema), trava);
}

} // namespace postgresql
