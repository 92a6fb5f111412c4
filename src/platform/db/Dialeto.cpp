/*
 * Gives the SQL text and the catalogue answers that differ between database engines, with SQLite
 * implemented here. Dialeto::of() finds the driver behind a connection name and ofDriver() returns
 * one shared object per engine. DialetoSqlite has no fields, so its methods take the connection
 * name and look the connection up on each call that needs it. Some work goes through QSqlQuery,
 * while scripts, statement preparation and bulk loads use the raw sqlite3 handle of that same
 * connection. Errors from both routes leave as exceptions built by erroSqlite. The prefix search
 * rests on three parts that must agree on case: foldLikeCase, likePrefixRange and the NOCASE
 * comparisons of likeCondition.
 */
#include "db/Dialeto.h"

#include "Erro.h"
#include "db/Connection.h"
#include "db/DialetoPostgresql.h"
#include "db/ErroSqlite.h"
#include "db/InsercaoEmMassa.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <sqlite3.h>
#include <vector>

namespace db {

namespace {

[[noreturn]] void fail(const QSqlQuery& q) {
    throw erroSqlite(q);
}

// Rows per INSERT of a bulk load: one statement per batch spreads the
// per-statement work (the key sequence's update among it) over many rows.
constexpr int kBatch = 100;

// The returned handle still belongs to the Qt driver, so callers must not close it, and whatever
// they prepare on it must be finalized while the connection is open.
sqlite3* handle(const QString& connection) {
    sqlite3* h = conexaoSqlite(Connection::database(connection).driver());
    if (!h)
        throw ErroBanco(QStringLiteral("Conexão %1 não é SQLite.").arg(connection));
    return h;
}

// Runs one or more statements separated by semicolons and discards the rows they return. It stops
// at the first statement that fails, and opens no transaction of its own, so what ran before the
// failure is undone only if the script or the caller began one.
void exec(const QString& connection, const QString& sql) {
    char* error = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    sqlite3* db = handle(connection);
    const int rc = sqlite3_exec(db, utf8.constData(), nullptr, nullptr, &error);
    // The message string is allocated by SQLite and has to be freed here. The exception is built
    // from the connection and the result code instead.
    sqlite3_free(error);
    if (rc != SQLITE_OK)
        throw erroSqlite(db, rc);
}

// Many rows in one prepared multi-row INSERT, bound straight from the
// caller's bytes and reused batch after batch.
class InsercaoSqlite final : public InsercaoEmMassa {
public:
    InsercaoSqlite(sqlite3* db, const QString& table, const QStringList& columns)
        : InsercaoEmMassa(int(columns.size()), kBatch), m_db(db), m_table(table),
          m_columns(columns) {
        // If this throws, the destructor does not run, but nothing leaks because prepare()
        // finalizes its own statement before throwing.
        m_full = prepare(kBatch);
    }
    ~InsercaoSqlite() override { sqlite3_finalize(m_full); }

private:
    // Builds the INSERT with one group of marks per row: two columns and three rows give VALUES
    // (?,?),(?,?),(?,?). The parameter count is rows times columns, so a full batch of a wide
    // table needs 100 times its column count and must fit SQLite's limit on parameters. The caller
    // owns the result and finalizes it.
    sqlite3_stmt* prepare(int rows) const {
        QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES ")
                          .arg(m_table, m_columns.join(QLatin1Char(',')));
        QString marks = QStringLiteral("?");
        for (qsizetype i = 1; i < m_columns.size(); ++i)
            marks += QStringLiteral(",?");
        for (int i = 0; i < rows; ++i)
            sql += (i ? QStringLiteral(",(") : QStringLiteral("(")) + marks + QLatin1Char(')');
        sqlite3_stmt* stmt = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        const int rc = sqlite3_prepare_v2(m_db, utf8.constData(), -1, &stmt, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(stmt);
            throw erroSqlite(m_db, rc);
        }
        return stmt;
    }

    // Values arrive row after row in column order, matching parameters numbered from 1. With 50
    // rows of two columns, a temporary statement with parameters 1 to 100 is used; with 100 rows,
    // the kept one is.
    void gravaLote(const std::vector<Valor>& values, int rows) override {
        // A last, shorter batch gets a statement of its own length.
        sqlite3_stmt* rest = rows < kBatch ? prepare(rows) : nullptr;
        sqlite3_stmt* stmt = rest ? rest : m_full;
        int par = 1;
        for (const Valor& v : values) {
            // SQLITE_STATIC makes SQLite read the caller's bytes without copying them, so the
            // values must stay unchanged until the step below has finished. Pointers left in the
            // kept statement are replaced by the next batch before it is stepped again.
            if (v.ehTexto)
                sqlite3_bind_text(stmt, par++, v.texto.constData(), int(v.texto.size()),
                                  SQLITE_STATIC);
            else
                sqlite3_bind_int64(stmt, par++, v.inteiro);
        }
        const int step = sqlite3_step(stmt);
        // The reset comes before the result is checked, so the kept statement can be bound again
        // even after a failure. Finalizing a null rest does nothing.
        sqlite3_reset(stmt);
        sqlite3_finalize(rest);
        if (step != SQLITE_DONE)
            throw erroSqlite(m_db, step);
    }

    sqlite3* m_db;
    QString m_table;
    QStringList m_columns;
    sqlite3_stmt* m_full = nullptr;
};

class DialetoSqlite final : public Dialeto {
public:
    QVector<Column> readTableColumns(const QString& connection,
                                     const QString& table) const override {
        QSqlQuery q(Connection::database(connection));
        if (!q.exec(QStringLiteral("PRAGMA table_info(\"%1\")")
                        .arg(QString(table).replace(QLatin1Char('"'), QLatin1String("\"\"")))))
            fail(q);
        QVector<Column> columns;
        while (q.next())
            columns.push_back({q.value(1).toString(), q.value(2).toString()});
        return columns;
    }

    // Prepares the statement without running it, so its parameters need no values and no data is
    // read.
    QVector<Column> readStatementColumns(const QString& connection,
                                         const QString& statement) const override {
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
        // The statement stays null when the text holds nothing to run, such as only a comment, and
        // the list is then empty.
        for (int i = 0; stmt && i < sqlite3_column_count(stmt); ++i) {
            // Only a result taken directly from a table column has a declared type. An expression
            // such as COUNT(*) gives null, which becomes an empty type.
            const char* type = sqlite3_column_decltype(stmt, i);
            columns.push_back({QString::fromUtf8(sqlite3_column_name(stmt, i)),
                               type ? QString::fromUtf8(type) : QString()});
        }
        sqlite3_finalize(stmt);
        return columns;
    }

    // Views count as tables here, and names match without regard to ASCII case.
    bool readTableExists(const QString& connection, const QString& table) const override {
        QSqlQuery q(Connection::database(connection));
        q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type IN ('table','view') "
                                 "AND name = ? COLLATE NOCASE"));
        q.addBindValue(table);
        if (!q.exec())
            fail(q);
        return q.next();
    }

    // Finds an FTS5 trigram table by reading the CREATE statements the engine stores. It must take
    // its content from this table, use the identity key as its rowid, so that keys found in it
    // address table rows, and list the column. The options are recognised only with their values
    // in single quotes. An empty result means there is none.
    QString findTrigramIndex(const QString& connection, const QString& table,
                             const QString& column) const override {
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
        // A case-sensitive index would miss rows LIKE finds.
        static const QRegularExpression exact(QStringLiteral("case_sensitive\\W+1"),
                                              QRegularExpression::CaseInsensitiveOption);
        while (q.next()) {
            const QString sql = q.value(1).toString();
            if (exact.match(sql).hasMatch() ||
                content.match(sql).captured(1).compare(table, Qt::CaseInsensitive) != 0 ||
                rowid.match(sql).captured(1).compare(QLatin1String(kRowKey), Qt::CaseInsensitive) !=
                    0)
                continue;
            // The captured text holds columns and options together, split at commas. An option
            // such as content='x' cannot equal a plain column name, so it needs no separate
            // filtering.
            for (const QString& arg : args.match(sql).captured(1).split(QLatin1Char(',')))
                if (arg.trimmed().compare(column, Qt::CaseInsensitive) == 0)
                    return q.value(0).toString();
        }
        return {};
    }

    // Returns the first full index whose leading column is this one, ascending and NOCASE; further
    // columns after it do not matter. An empty result means there is none.
    QString findPrefixIndex(const QString& connection, const QString& table,
                            const QString& column) const override {
        // LIKE walks an index as a range only when the column and the index
        // compare without case (NOCASE), the way LIKE itself does.
        const char* collation = nullptr;
        const QByteArray t = table.toUtf8(), c = column.toUtf8();
        if (sqlite3_table_column_metadata(handle(connection), nullptr, t.constData(), c.constData(),
                                          nullptr, &collation, nullptr, nullptr,
                                          nullptr) != SQLITE_OK ||
            !collation || qstricmp(collation, "NOCASE") != 0)
            return {};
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
            // Only the first row, the index's leading column, is looked at, since a range on a
            // later column could not be walked. Fields 2, 3 and 4 are the column name, the
            // descending flag and the collation.
            if (info.next() && info.value(2).toString().compare(column, Qt::CaseInsensitive) == 0 &&
                info.value(4).toString().compare(QLatin1String("NOCASE"), Qt::CaseInsensitive) ==
                    0 &&
                info.value(3).toInt() == 0)
                return index;
        }
        return {};
    }

    void journalOnlyWhileWriting(const QString& connection) const override {
        exec(connection, QStringLiteral("PRAGMA journal_mode=DELETE;"));
    }

    // Writes are handed to the system without waiting for them to reach the disk, so a power cut
    // can corrupt the file. The setting lasts for this connection only and is not stored in the
    // database.
    void dontWaitForDisk(const QString& connection) const override {
        exec(connection, QStringLiteral("PRAGMA synchronous=OFF;"));
    }

    // The check answers with the single row "ok" or with rows describing problems, the first of
    // which goes into the error. It reads the whole file, so its time grows with the database.
    void checkWholeFile(const QString& connection) const override {
        const QSqlDatabase db = Connection::database(connection);
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("PRAGMA quick_check")))
            fail(q);
        if (!q.next() || q.value(0).toString() != QLatin1String("ok"))
            throw erroSqlite(SQLITE_CORRUPT, q.value(0).toString(), db.databaseName());
    }

    // The returned object keeps the raw handle and a prepared statement, so it must be destroyed
    // before the connection is closed.
    std::unique_ptr<InsercaoEmMassa> bulkInsert(const QString& connection, const QString& table,
                                                const QStringList& columns) const override {
        return std::make_unique<InsercaoSqlite>(handle(connection), table, columns);
    }

    bool nullsFirst() const override { return true; }

    // Overrides a NOCASE column so that 'abc' and 'ABC' differ. The leading space lets it be
    // appended straight after an operand.
    QString exactComparison() const override { return QStringLiteral(" COLLATE BINARY"); }

    // The type has to be exactly INTEGER for the key to be the table's rowid, which the trigram
    // join relies on.
    QString identityKeyDefinition(const QString& key) const override {
        // AUTOINCREMENT: a number once given is never given again.
        return QStringLiteral("%1 INTEGER PRIMARY KEY AUTOINCREMENT").arg(key);
    }

    QString adapt(const QString& statement) const override { return statement; }

    QString insertGivingKey(const QString& insert) const override { return insert; }

    // Has to be given the query that ran the insert, since the key is read from its result.
    qint64 insertedKey(QSqlQuery& insert) const override {
        return insert.lastInsertId().toLongLong();
    }

    bool plansItself() const override { return false; }

    QString likeCondition(const QString& column, const QString& pattern,
                          Vinculos* extra) const override {
        // "+:Par0": the engine reads no plain parameter there, so it does not
        // prepare the statement again for every new pattern to find the
        // pattern's range itself; the range is given here instead, compared
        // as LIKE folds case (and as the prefix index is ordered).
        const QString like = QStringLiteral("%1 LIKE +:Par0").arg(column);
        // Without a usable prefix, as in "%ana", the LIKE stands alone and extra is left as it
        // was. For "Jo%" the range runs from "jo" up to but not including "jp", and the LIKE still
        // decides on each row inside it.
        QString de, ate;
        if (!likePrefixRange(pattern, &de, &ate))
            return QStringLiteral("(%1)").arg(like);
        extra->push_back({QStringLiteral(":PrefixoDe"), de});
        extra->push_back({QStringLiteral(":PrefixoAte"), ate});
        return QStringLiteral(
                   "(%1 COLLATE NOCASE >= :PrefixoDe AND %1 COLLATE NOCASE < :PrefixoAte AND %2)")
            .arg(column, like);
    }

    bool keepsStatements() const override { return true; }

    bool reconnectIfLost(const QString& connection) const override {
        Q_UNUSED(connection);
        return false; // a file is not lost between statements
    }

    // INDEXED BY is an order, not a hint: the statement fails to prepare if the index is missing
    // or cannot be used.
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

    // Each trigram becomes a quoted phrase with inner quotes doubled, so characters with a meaning
    // in the FTS5 query language are taken as text. AND demands all of them, in any position, so
    // the matches are candidates that the LIKE must still confirm.
    QString trigramMatch(const QStringList& trigrams) const override {
        QStringList phrases;
        for (QString t : trigrams)
            phrases << QLatin1Char('"') + t.replace(QLatin1Char('"'), QLatin1String("\"\"")) +
                           QLatin1Char('"');
        return phrases.join(QLatin1String(" AND "));
    }

    void execScript(const QString& connection, const QString& script) override {
        exec(connection, script);
    }

    // The inner LIMIT stops the reading at the bound, so the cost does not grow with the table.
    // With a bound of 3, ten rows count as 3: a result equal to the bound means at least that
    // many.
    QString countUpTo(const QString& source, int bound) const override {
        return QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM %1 LIMIT %2)")
            .arg(source)
            .arg(bound);
    }
};

} // namespace

// Folds only A to Z, as SQLite's LIKE and NOCASE do: "ÁB" becomes "Áb". Folding accented letters
// too would move the range away from rows the LIKE finds.
QString Dialeto::foldLikeCase(const QString& text) const {
    QString folded = text;
    for (QChar& ch : folded)
        if (ch.unicode() >= 'A' && ch.unicode() <= 'Z')
            ch = QChar(ch.unicode() + ('a' - 'A'));
    return folded;
}

// Takes the text before the first %, _ or backslash, or the whole pattern when it has none, and
// sets the half-open range [de, ate) of texts beginning with it. False means no range can be
// given; ate is then not set and must not be used.
bool Dialeto::likePrefixRange(const QString& pattern, QString* de, QString* ate) const {
    static const QRegularExpression wildcard(QStringLiteral("[%_\\\\]"));
    *de = foldLikeCase(pattern.left(pattern.indexOf(wildcard)));
    // The first code point after every text that begins with the prefix.
    QList<uint> points = de->toUcs4();
    // Raises the last code point by one. If it is already the highest, 0x10FFFF, it is dropped and
    // the one before it is raised instead, so "a" followed by U+10FFFF gives "b". Working on code
    // points rather than QChar units keeps surrogate pairs whole.
    while (!points.isEmpty()) {
        uint last = points.takeLast() + 1;
        if (last == 0xD800)
            last = 0xE000; // no text holds a surrogate
        if (last <= 0x10FFFF) {
            points.append(last);
            *ate = QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()),
                                     points.size());
            return !de->isEmpty();
        }
    }
    return false;
}

// Anything that is not PostgreSQL, a null driver included, gets the SQLite dialect. The object is
// shared and lives until the program ends, so callers must not delete it.
Dialeto& Dialeto::ofDriver(const QSqlDriver* driver) {
    static DialetoSqlite sqlite;
    if (driver && driver->dbmsType() == QSqlDriver::PostgreSQL)
        return dialetoPostgresql();
    return sqlite;
}

// The false argument looks the connection up without opening it, so a dialect can be chosen before
// the database is open.
Dialeto& Dialeto::of(const QString& connection) {
    return ofDriver(QSqlDatabase::database(connection, false).driver());
}

} // namespace db
