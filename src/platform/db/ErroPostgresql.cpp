/*
 * Builds the errors shown for a PostgreSQL connection. A refusal is sorted by its SQLSTATE into a
 * cause and a plain message, a lost connection has its own message, and a server can be named for
 * such texts. The functions return the error and leave throwing to the caller.
 */
#include "db/ErroPostgresql.h"

#include <QSqlDatabase>
#include <QSqlError>

namespace db {

ErroBanco erroPostgresql(const QSqlError& erro) {
    using Causa = ErroBanco::Causa;
    const QString codigo = erro.nativeErrorCode(); // the SQLSTATE
    const QString texto = erro.text();
    // Keeps the server's text on a second line, so the plain wording loses no detail.
    const auto com = [&](const QString& simples, Causa causa) {
        return ErroBanco(simples + QLatin1Char('\n') + texto, causa);
    };
    if (codigo == u"53100")
        return com(QStringLiteral("O disco do servidor de banco de dados está cheio: nada foi "
                                  "gravado. Avise quem cuida do servidor."),
                   Causa::DiscoCheio);
    if (codigo == u"25006")
        return com(QStringLiteral("O servidor de banco de dados só aceita leitura agora: nada "
                                  "foi gravado."),
                   Causa::SomenteLeitura);
    // Serialization failure, deadlock and lock not available: all pass with time, so trying again
    // makes sense.
    if (codigo == u"40001" || codigo == u"40P01" || codigo == u"55P03")
        return com(QStringLiteral("Outra estação estava gravando os mesmos dados: nada foi "
                                  "gravado. Tente de novo."),
                   Causa::Bloqueado);
    // Besides a missing privilege, takes the whole class 28, refused logins.
    if (codigo == u"42501" || codigo.startsWith(u"28"))
        return com(QStringLiteral("O usuário do servidor de banco de dados não tem permissão "
                                  "para esta operação."),
                   Causa::SemAcesso);
    return ErroBanco(texto);
}

ErroBanco erroConexaoPerdida(const QString& servidor, const QString& textoServidor) {
    return ErroBanco(QStringLiteral("A conexão com o servidor de banco de dados %1 foi perdida: a "
                                    "operação não foi concluída e nada dela foi gravado. Confira "
                                    "a rede e o servidor e tente de novo.\n%2")
                         .arg(servidor, textoServidor),
                     ErroBanco::Causa::ConexaoPerdida);
}

// Gives "srv:5432/dados" with a port set and "srv/dados" without; an empty host reads "local".
QString nomeServidor(const QString& conexao) {
    // Does not open the connection, so a lost one can still be named.
    const QSqlDatabase db = QSqlDatabase::database(conexao, false);
    const QString host = db.hostName().isEmpty() ? QStringLiteral("local") : db.hostName();
    return db.port() > 0
               ? QStringLiteral("%1:%2/%3").arg(host).arg(db.port()).arg(db.databaseName())
               : QStringLiteral("%1/%2").arg(host, db.databaseName());
}

} // namespace db
