/*
 * Turns SQLite failures into ErroBanco with a cause and a message naming the file. The overloads
 * taking a query, a Qt error or a raw connection gather code, text and file name, and all SQLite
 * cases end in the one that switches on the code. A query running on PostgreSQL is passed to
 * erroPostgresql instead, so callers need not know the engine.
 */
#include "db/ErroSqlite.h"

#include "db/ErroPostgresql.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <sqlite3.h>

namespace db {

ErroBanco erroSqlite(int codigo, const QString& textoMotor, const QString& arquivo) {
    using Causa = ErroBanco::Causa;
    const QString nome = arquivo.isEmpty() ? QStringLiteral("(em memória)") : arquivo;
    // SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is 5, SQLITE_BUSY.
    switch (codigo & 0xff) { // the primary code of an extended one
    case SQLITE_FULL:
        return ErroBanco(
            QStringLiteral("O disco está cheio: não há espaço para gravar no banco de dados %1.")
                .arg(nome),
            Causa::DiscoCheio);
    case SQLITE_READONLY:
        return ErroBanco(QStringLiteral("O banco de dados %1 não pode ser gravado: o arquivo ou "
                                        "a pasta dele é somente leitura.")
                             .arg(nome),
                         Causa::SomenteLeitura);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return ErroBanco(QStringLiteral("O banco de dados %1 está bloqueado por outro programa. "
                                        "Feche o outro programa e tente de novo.")
                             .arg(nome),
                         Causa::Bloqueado);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return ErroBanco(QStringLiteral("O banco de dados %1 está danificado. Restaure a última "
                                        "cópia de segurança.")
                             .arg(nome),
                         Causa::Danificado);
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return ErroBanco(QStringLiteral("Não foi possível abrir o banco de dados %1: sem acesso "
                                        "ao arquivo ou à pasta dele.")
                             .arg(nome),
                         Causa::SemAcesso);
    default:
        return ErroBanco(textoMotor);
    }
}

ErroBanco erroSqlite(const QSqlError& erro, const QString& arquivo) {
    bool ok = false;
    const int codigo = erro.nativeErrorCode().toInt(&ok);
    const QString texto = erro.databaseText().isEmpty() ? erro.text() : erro.databaseText();
    // A native code that is not a number becomes SQLITE_ERROR, which falls to the default case and
    // shows the engine's text.
    return erroSqlite(ok ? codigo : SQLITE_ERROR, texto, arquivo);
}

// The type name is checked before the cast, so another engine's driver, or none, gives null. The
// handle still belongs to the driver and must not be closed.
sqlite3* conexaoSqlite(const QSqlDriver* driver) {
    const QVariant v = driver ? driver->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

// Gives an empty string for a null connection or an in-memory database, which erroSqlite then
// names "(em memória)".
QString arquivoDe(sqlite3* conexao) {
    const char* nome = conexao ? sqlite3_db_filename(conexao, "main") : nullptr;
    return QString::fromUtf8(nome ? nome : "");
}

ErroBanco erroSqlite(const QSqlQuery& q) {
    if (q.driver() && q.driver()->dbmsType() == QSqlDriver::PostgreSQL)
        return erroPostgresql(q.lastError());
    return erroSqlite(q.lastError(), arquivoDe(conexaoSqlite(q.driver())));
}

// sqlite3_errmsg describes the latest call on the connection, so use this before making another.
ErroBanco erroSqlite(sqlite3* conexao, int codigo) {
    return erroSqlite(codigo, QString::fromUtf8(sqlite3_errmsg(conexao)), arquivoDe(conexao));
}

} // namespace db
