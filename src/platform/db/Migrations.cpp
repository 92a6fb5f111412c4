/*
 * Brings a database's schema up to date from a folder of SQL scripts. The scripts are sorted by
 * number, the version the database has reached is read once, and each script above it runs in
 * turn. The row that records a script is written in that script's own transaction, so progress
 * survives a later script's failure and the next run starts after the last one recorded.
 */
#include "db/Migrations.h"

#include "Erro.h"
#include "db/Connection.h"
#include "db/ErroSqlite.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace db {

Migrations loadMigrations(const QString& folder) {
    Migrations result;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({"*.sql"}, QDir::Files, QDir::Name)) {
        bool ok = false;
        // "012_nomes.sql" gives 12; a name whose part before the first underscore is not a number
        // is skipped.
        const int number = name.section('_', 0, 0).toInt(&ok);
        if (!ok)
            continue;
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            throw ErroBanco(
                QStringLiteral("Não foi possível ler o script %1.").arg(file.fileName()));
        result.push_back({number, QString::fromUtf8(file.readAll())});
    }
    // The folder lists by name, where "10_" comes before "9_"; migrate() runs scripts in the order
    // it gets them.
    std::sort(result.begin(), result.end(),
              [](const Migration& a, const Migration& b) { return a.number < b.number; });
    return result;
}

int schemaVersion(const QString& connection) {
    // A database without the table counts as version 0, so only scripts numbered from 1 up can
    // run.
    if (!Connection::tableExists(connection, QStringLiteral("VersaoEsquema")))
        return 0;
    QSqlQuery q(Connection::database(connection));
    if (!q.exec(QStringLiteral("SELECT COALESCE(MAX(Versao), 0) FROM VersaoEsquema")) || !q.next())
        throw erroSqlite(q);
    return q.value(0).toInt();
}

void migrate(const QString& connection, const Migrations& migrations) {
    const int current = schemaVersion(connection);
    for (const Migration& m : migrations) {
        if (m.number <= current)
            continue;
        Connection::transaction(connection, [&] {
            Connection::execScript(connection,
                                   QStringLiteral("CREATE TABLE IF NOT EXISTS VersaoEsquema "
                                                  "(Versao INTEGER NOT NULL PRIMARY KEY);"));
            Connection::execScript(connection, m.script);
            QSqlQuery q(Connection::database(connection));
            q.prepare(QStringLiteral("INSERT INTO VersaoEsquema (Versao) VALUES (?)"));
            q.addBindValue(m.number);
            if (!q.exec())
                throw erroSqlite(q);
        });
    }
}

} // namespace db
