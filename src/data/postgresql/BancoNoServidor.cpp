/*
 * Opens the server's database in stages: the alias is freed, the password is joined to the
 * connection string, the connection is made, pg_trgm is assured and the schema scripts run. When
 * either of the last two stages raises ErroBanco, the alias is closed and the error is passed on
 * to the caller.
 */
#include "data/postgresql/BancoNoServidor.h"

#include "Erro.h"
#include "data/postgresql/ConexaoPostgresql.h"
#include "data/postgresql/MigracoesPostgresql.h"
#include "db/Connection.h"

#include <QSqlError>
#include <QSqlQuery>

namespace postgresql {

namespace {

// The trigram searches need pg_trgm in the database. It is a trusted
// extension: the database's owner may create it; anyone else needs it made.
void exigeTrigramas(QSqlDatabase& banco) {
    QSqlQuery q(banco);
    // A query that runs but returns no row means the extension is absent, and the code goes on to
    // create it.
    if (q.exec(QStringLiteral("SELECT 1 FROM pg_extension WHERE extname = 'pg_trgm'")) && q.next())
        return;
    if (q.exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm")))
        return;
    throw ErroBanco(
        QStringLiteral("O banco de dados \"%1\" do servidor não tem a extensão pg_trgm, "
                       "de que a busca de clientes precisa, e este usuário não pode "
                       "criá-la. Peça a quem cuida do servidor: psql -d %1 -c "
                       "'CREATE EXTENSION pg_trgm' (pacote postgresql-15).\n%2")
            .arg(banco.databaseName(), q.lastError().text()));
}

} // namespace

void abreBancoNoServidor(const QString& alias, const QString& conexao, const QString& senha) {
    if (db::Connection::isOpen(alias))
        db::Connection::closeAlias(alias);
    ParametrosConexao parametros = leConexao(conexao);
    // Appended last, so it wins over a password already in the string: valorConexao keeps the last
    // of a repeated keyword.
    if (!senha.isEmpty())
        parametros.append({QStringLiteral("password"), senha});
    QSqlDatabase banco = abreConexao(alias, escreveConexao(parametros));
    try {
        exigeTrigramas(banco);
        migra(banco, migracoes());
    } catch (const ErroBanco&) {
        // The local handle is dropped first: Qt expects no QSqlDatabase to refer to a connection
        // that is being removed.
        banco = QSqlDatabase();
        db::Connection::closeAlias(alias);
        throw;
    }
}

} // namespace postgresql
