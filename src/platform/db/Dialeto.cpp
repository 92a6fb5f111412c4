#include "db/Dialeto.h"

#include "Erro.h"
#include "db/Connection.h"
#include "db/ErroSqlite.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <sqlite3.h>

namespace db {

namespace {

[[noreturn]] void fail(const QSqlQuery& q) {
    throw erroSqlite(q);
}

// What was learnt about one connection's schema. Kept per connection, so a
// second database (another alias, a restored file, a test's own) has its own.
struct Learnt {
    QHash<QString, QVector<Dialeto::Column>> columns;
    QHash<QString, QString> trigramIndexes;
    QHash<QString, QString> trigramCounts;
    QHash<QString, QString> prefixIndexes;
};

QHash<QString, Learnt>& learnt() {
    static QHash<QString, Learnt> all;
    return all;
}

QString lowerKey(const QString& a, const QString& b = {}) {
    return a.toLower() + QLatin1Char('|') + b.toLower();
}

class DialetoSqlite final : public Dialeto {
public:
    QVector<Column> tableColumns(const QString& connection, const QString& table) override {
        Learnt& l = learnt()[connection];
        const QString key = table.toLower();
        if (auto it = l.columns.constFind(key); it != l.columns.constEnd())
            return it.value();
        QSqlQuery q(Connection::database(connection));
        if (!q.exec(QStringLiteral("PRAGMA table_info(\"%1\")")
                        .arg(QString(table).replace(QLatin1Char('"'), QLatin1String("\"\"")))))
            fail(q);
        QVector<Column> columns;
        while (q.next())
            columns.push_back({q.value(1).toString(), q.value(2).toString()});
        // A table that does not exist is not remembered: it may be created.
        if (!columns.isEmpty())
            l.columns.insert(key, columns);
        return columns;
    }

    QVector<Column> statementColumns(const QString& connection, const QString& statement) override {
        sqlite3* db = handle(connection);
        sqlite3_stmt* stmt = nullptr;
        const QByteArray utf8 = statement.toUtf8();
        const int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt, nullptr);
        if (rc != SQLITE_OK) {
            const ErroBanco e = erroSqlite(db, rc);
            sqlite3_finalize(stmt);
            throw e;
        }
        QVector<Column> columns;
        for (int i = 0; stmt && i < sqlite3_column_count(stmt); ++i) {
            const char* type = sqlite3_column_decltype(stmt, i);
            columns.push_back({QString::fromUtf8(sqlite3_column_name(stmt, i)),
                               type ? QString::fromUtf8(type) : QString()});
        }
        sqlite3_finalize(stmt);
        return columns;
    }

    bool tableExists(const QString& connection, const QString& table) override {
        // Asked of the schema every time: a table can be dropped or created
        // by another connection (a restore, a free table's file) at any moment,
        // and the lookup costs microseconds.
        QSqlQuery q(Connection::database(connection));
        q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type IN ('table','view') "
                                 "AND name = ? COLLATE NOCASE"));
        q.addBindValue(table);
        if (!q.exec())
            fail(q);
        return q.next();
    }

    QString trigramIndex(const QString& connection, const QString& table,
                         const QString& column) override {
        Learnt& l = learnt()[connection];
        const QString key = lowerKey(table, column);
        if (auto it = l.trigramIndexes.constFind(key); it != l.trigramIndexes.constEnd())
            return it.value();
        QString found;
        QSqlQuery q(Connection::database(connection));
        if (!q.exec(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' "
                                   "AND sql LIKE 'CREATE VIRTUAL TABLE%fts5%trigram%'")))
            fail(q);
        static const QRegularExpression content(QStringLiteral("content\\s*=\\s*'([^']+)'"),
                                                QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression rowid(QStringLiteral("content_rowid\\s*=\\s*'([^']+)'"),
                                              QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression args(QStringLiteral("fts5\\s*\\((.*)\\)"),
                                             QRegularExpression::CaseInsensitiveOption |
                                                 QRegularExpression::DotMatchesEverythingOption);
        while (q.next() && found.isEmpty()) {
            const QString sql = q.value(1).toString();
            // A case-sensitive index would miss rows LIKE finds.
            static const QRegularExpression exact(QStringLiteral("case_sensitive\\W+1"),
                                                  QRegularExpression::CaseInsensitiveOption);
            if (exact.match(sql).hasMatch() ||
                content.match(sql).captured(1).compare(table, Qt::CaseInsensitive) != 0 ||
                rowid.match(sql).captured(1).compare(QLatin1String(kRowKey), Qt::CaseInsensitive) !=
                    0)
                continue;
            for (const QString& arg : args.match(sql).captured(1).split(QLatin1Char(','))) {
                if (arg.trimmed().compare(column, Qt::CaseInsensitive) == 0)
                    found = q.value(0).toString();
            }
        }
        l.trigramIndexes.insert(key, found);
        return found;
    }

    QString trigramCounts(const QString& connection, const QString& index) override {
        Learnt& l = learnt()[connection];
        const QString key = index.toLower();
        if (auto it = l.trigramCounts.constFind(key); it != l.trigramCounts.constEnd())
            return it.value();
        // Kept by the index's own triggers under the index's name + "Trigramas".
        const QString name = index + QStringLiteral("Trigramas");
        QString found;
        const QVector<Column> columns = tableColumns(connection, name);
        bool trigram = false, count = false;
        for (const Column& c : columns) {
            trigram |= c.name.compare(QLatin1String("Trigrama"), Qt::CaseInsensitive) == 0;
            count |= c.name.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0;
        }
        if (trigram && count)
            found = name;
        l.trigramCounts.insert(key, found);
        return found;
    }

    QString prefixIndex(const QString& connection, const QString& table,
                        const QString& column) override {
        Learnt& l = learnt()[connection];
        const QString key = lowerKey(table, column);
        if (auto it = l.prefixIndexes.constFind(key); it != l.prefixIndexes.constEnd())
            return it.value();
        QString found;
        // LIKE walks an index as a range only when the column and the index
        // compare without case (NOCASE), the way LIKE itself does.
        const char* collation = nullptr;
        const QByteArray t = table.toUtf8(), c = column.toUtf8();
        if (sqlite3_table_column_metadata(handle(connection), nullptr, t.constData(), c.constData(),
                                          nullptr, &collation, nullptr, nullptr,
                                          nullptr) == SQLITE_OK &&
            collation && qstricmp(collation, "NOCASE") == 0) {
            QSqlQuery list(Connection::database(connection));
            if (!list.exec(QStringLiteral("PRAGMA index_list(\"%1\")").arg(table)))
                fail(list);
            QStringList indexes;
            while (list.next())
                if (list.value(4).toInt() == 0) // not a partial index
                    indexes << list.value(1).toString();
            for (const QString& index : indexes) {
                QSqlQuery info(Connection::database(connection));
                if (!info.exec(QStringLiteral("PRAGMA index_xinfo(\"%1\")").arg(index)))
                    fail(info);
                if (info.next() &&
                    info.value(2).toString().compare(column, Qt::CaseInsensitive) == 0 &&
                    info.value(4).toString().compare(QLatin1String("NOCASE"),
                                                     Qt::CaseInsensitive) == 0 &&
                    info.value(3).toInt() == 0) {
                    found = index;
                    break;
                }
            }
        }
        l.prefixIndexes.insert(key, found);
        return found;
    }

    bool nullsFirst() const override { return true; }

    QString foldLikeCase(const QString& text) const override {
        QString folded = text;
        for (QChar& ch : folded)
            if (ch.unicode() >= 'A' && ch.unicode() <= 'Z')
                ch = QChar(ch.unicode() + ('a' - 'A'));
        return folded;
    }

    QString exactComparison() const override { return QStringLiteral(" COLLATE BINARY"); }

    QString identityKeyDefinition(const QString& key) const override {
        // AUTOINCREMENT: a number once given is never given again.
        return QStringLiteral("%1 INTEGER PRIMARY KEY AUTOINCREMENT").arg(key);
    }

    qint64 insertedKey(const QSqlQuery& insert) const override {
        return insert.lastInsertId().toLongLong();
    }

    QString tableWithIndex(const QString& table, const QString& index) const override {
        return QStringLiteral("%1 INDEXED BY %2").arg(table, index);
    }

    QString tableWithoutIndex(const QString& table) const override {
        // The key itself still serves ranges and order.
        return QStringLiteral("%1 NOT INDEXED").arg(table);
    }

    QString trigramJoin(const QString& table, const QString& index) const override {
        // CROSS JOIN keeps the text index outside: it yields keys in order.
        return QStringLiteral(
                   "%2 AS F CROSS JOIN %1 AS T ON T.%3 = F.rowid WHERE F.%2 MATCH :Match")
            .arg(table, index, QLatin1String(kRowKey));
    }

    QString trigramKey() const override { return QStringLiteral("F.rowid"); }

    QString trigramMatch(const QStringList& trigrams) const override {
        QStringList phrases;
        for (QString t : trigrams)
            phrases << QLatin1Char('"') + t.replace(QLatin1Char('"'), QLatin1String("\"\"")) +
                           QLatin1Char('"');
        return phrases.join(QLatin1String(" AND "));
    }

    void execScript(const QString& connection, const QString& script) override {
        char* error = nullptr;
        const QByteArray utf8 = script.toUtf8();
        sqlite3* db = handle(connection);
        const int rc = sqlite3_exec(db, utf8.constData(), nullptr, nullptr, &error);
        // Whatever the script did to the schema, what was learnt may be stale.
        forget(connection);
        sqlite3_free(error);
        if (rc != SQLITE_OK)
            throw erroSqlite(db, rc);
    }

    QString countUpTo(const QString& source, int bound) const override {
        return QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM %1 LIMIT %2)")
            .arg(source)
            .arg(bound);
    }

private:
    static sqlite3* handle(const QString& connection) {
        const QVariant v = Connection::database(connection).driver()->handle();
        if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
            throw ErroBanco(QStringLiteral("Conexão %1 não é SQLite.").arg(connection));
        return *static_cast<sqlite3* const*>(v.constData());
    }
};

} // namespace

Dialeto& Dialeto::of(const QString& connection) {
    Q_UNUSED(connection);
    static DialetoSqlite sqlite;
    return sqlite;
}

void Dialeto::forget(const QString& connection) {
    learnt().remove(connection);
}

} // namespace db
