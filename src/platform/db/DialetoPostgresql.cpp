/*
 * Speaks to a PostgreSQL server for the storage layer: it reads the schema, loads rows in batches,
 * and rewrites the layer's SQL where the server would read it differently. Text rewriting goes
 * through one scanner that leaves quotes and comments alone; it serves both the LIKE change and
 * the blanking of placeholders before a statement is described. Failed statements become ErroBanco
 * through erroPostgresql and are thrown. The dialect object keeps no state, so one instance serves
 * all connections, while a bulk writer holds its own connection handle and prepared statement.
 */
#include "db/DialetoPostgresql.h"

#include "Erro.h"
#include "db/ComandosScript.h"
#include "db/Connection.h"
#include "db/Dialeto.h"
#include "db/ErroPostgresql.h"
#include "db/InsercaoEmMassa.h"

#include <QMetaType>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

namespace db {

namespace {

// Rows per INSERT of a bulk load: one round trip carries many rows.
constexpr int kBatch = 200;

// Reads the error still held by the query, so it must be called before that query runs anything
// else.
[[noreturn]] void fail(const QSqlQuery& q) {
    throw erroPostgresql(q.lastError());
}

// For statements with no bound values; those with values are prepared and call fail themselves.
void exec(QSqlQuery& q, const QString& sql) {
    if (!q.exec(sql))
        fail(q);
}

// `change` applied to each stretch of `sql` outside quotes ('...', "...")
// and comments; those are kept as they are.
template <typename F> QString outsideQuotes(const QString& sql, F&& change) {
    QString out;
    out.reserve(sql.size() + 8);
    const qsizetype n = sql.size();
    // Start of the plain text not yet written; it stays behind `i` until a quote or comment is
    // met.
    qsizetype plain = 0;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        qsizetype stop = -1; // end of a quoted or commented stretch starting at i
        if (c == u'\'' || c == u'"') {
            // A doubled quote needs no case of its own: 'a''b' is read as 'a' followed at once by
            // 'b', with an empty plain stretch between them. A quote that is not closed runs to
            // the end.
            const qsizetype e = sql.indexOf(c, i + 1);
            stop = e < 0 ? n : e + 1;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const qsizetype e = sql.indexOf(u'\n', i);
            // The newline is left out of the comment, so it opens the next plain stretch and still
            // ends the comment in the output.
            stop = e < 0 ? n : e;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype e = sql.indexOf(QStringLiteral("*/"), i + 2);
            stop = e < 0 ? n : e + 2;
        }
        if (stop < 0) {
            ++i;
            continue;
        }
        // Flushes the plain text before the quote or comment, then the stretch itself, and moves
        // both positions past it so nothing is written twice.
        out += change(sql.mid(plain, i - plain));
        out += QStringView(sql).mid(i, stop - i);
        i = plain = stop;
    }
    out += change(sql.mid(plain));
    return out;
}

// The declaration the layer reads types and sizes from (Field.cpp), made from
// the server's name of a column's type.
QString declarationOf(const QString& type, int length) {
    // Matches integer, bigint and smallint alike.
    if (type.contains(QLatin1String("int")))
        return QStringLiteral("INTEGER");
    if (type == u"double precision" || type == u"real" || type == u"numeric")
        return QStringLiteral("REAL");
    if (type == u"date")
        return QStringLiteral("DATE");
    if (type.startsWith(QLatin1String("time")))
        return QStringLiteral("TIME");
    // A "character varying" column of length 54 gives VARCHAR(54). A column with no length arrives
    // here as 0, because the server's NULL converts to 0, and gives TEXT.
    return length > 0 ? QStringLiteral("VARCHAR(%1)").arg(length) : QStringLiteral("TEXT");
}

// The same, from the type the driver gives a result's column.
QString declarationOf(QMetaType type) {
    // A driver type carries no declared length, so text is plain TEXT here; readStatementColumns
    // uses this only until it can ask the schema.
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return QStringLiteral("INTEGER");
    case QMetaType::Double:
        return QStringLiteral("REAL");
    case QMetaType::QDate:
        return QStringLiteral("DATE");
    case QMetaType::QTime:
        return QStringLiteral("TIME");
    default:
        return QStringLiteral("TEXT");
    }
}

// Placeholders (:Nome, ?) as NULL: the statement can then be described
// without values. "::" is a cast, not a placeholder.
QString withoutPlaceholders(const QString& statement) {
    // The lookbehind stops a match at the second colon of a cast, and the first colon is not
    // followed by a letter: "x::text = :Nome OR y = ?" becomes "x::text = NULL OR y = NULL".
    static const QRegularExpression mark(
        QStringLiteral("(?<![:A-Za-z0-9_]):[A-Za-z_][A-Za-z0-9_]*|\\?"));
    return outsideQuotes(statement,
                         [](QString part) { return part.replace(mark, QStringLiteral("NULL")); });
}

// Writes rows as multi-row INSERTs. The base class is told the column count and the batch size and
// hands batches to gravaLote; the statement for a full batch is prepared once and reused, and a
// shorter batch gets a statement of its own size.
class InsercaoPostgresql final : public InsercaoEmMassa {
public:
    InsercaoPostgresql(const QString& connection, const QString& table, const QStringList& columns)
        : InsercaoEmMassa(int(columns.size()), kBatch), m_db(Connection::database(connection)),
          m_table(table), m_columns(columns), m_full(m_db) {
        // Runs in the constructor body, once the table, columns and query are set. A table or
        // column the server refuses therefore throws here, before a row is written.
        prepare(m_full, kBatch);
    }

private:
    void prepare(QSqlQuery& q, int rows) const {
        // Starts with one mark, so at least one column is required. Three columns and two rows
        // give (?,?,?),(?,?,?).
        QString marks = QStringLiteral("(?");
        for (qsizetype i = 1; i < m_columns.size(); ++i)
            marks += QStringLiteral(",?");
        marks += QLatin1Char(')');
        QStringList all;
        for (int i = 0; i < rows; ++i)
            all << marks;
        if (!q.prepare(
                QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                    .arg(m_table, m_columns.join(QLatin1Char(',')), all.join(QLatin1Char(',')))))
            fail(q);
    }

    // `values` holds the rows end to end, each in column order, so its size must be `rows` times
    // the number of columns to fill the marks exactly.
    void gravaLote(const std::vector<Valor>& values, int rows) override {
        QSqlQuery rest(m_db);
        if (rows < kBatch)
            prepare(rest, rows);
        QSqlQuery& q = rows < kBatch ? rest : m_full;
        // Binding by position starts again at the first mark after each exec, which lets m_full be
        // filled anew for the next batch.
        for (const Valor& v : values)
            q.addBindValue(v.ehTexto ? QVariant(QString::fromUtf8(v.texto)) : QVariant(v.inteiro));
        if (!q.exec())
            fail(q);
    }

    // Must stay declared before m_full, which is built from it; members are initialised in
    // declaration order.
    QSqlDatabase m_db;
    QString m_table;
    QStringList m_columns;
    QSqlQuery m_full;
};

class DialetoPostgresql final : public Dialeto {
public:
    QVector<Column> readTableColumns(const QString& connection,
                                     const QString& table) const override {
        return schemaColumns(connection, table, QStringLiteral("current_schema()"));
    }

    // Describes the statement in two steps: an empty run gives names and driver types, then a
    // temporary view gives declared types and lengths. The statement must be able to stand as a
    // subquery, since both steps wrap it in SELECT * FROM (...).
    QVector<Column> readStatementColumns(const QString& connection,
                                         const QString& statement) const override {
        const QString select = adapt(withoutPlaceholders(statement));
        QSqlQuery q(Connection::database(connection));
        // LIMIT 0 returns no rows but still a full record of the columns.
        exec(q, QStringLiteral("SELECT * FROM (%1) AS c LIMIT 0").arg(select));
        const QSqlRecord record = q.record();
        QVector<Column> columns;
        QSet<QString> names;
        for (int i = 0; i < record.count(); ++i) {
            // Lower case makes names differing only in case count as repeats. SELECT a.id, b.id
            // gives two columns but one name, so the driver's types are returned.
            names.insert(record.fieldName(i).toLower());
            columns.push_back({record.fieldName(i), declarationOf(record.field(i).metaType())});
        }
        if (names.size() < columns.size())
            return columns; // a view cannot repeat a name; sizes stay unknown
        // A view keeps the declared types and lengths of the columns it
        // shows; a temporary one, dropped at once, is this session's alone.
        exec(q, QStringLiteral("DROP VIEW IF EXISTS ravelo_colunas"));
        exec(q, QStringLiteral("CREATE TEMPORARY VIEW ravelo_colunas AS SELECT * FROM (%1) AS c")
                    .arg(select));
        try {
            // Temporary views live in a schema private to the session, whose name the server works
            // out from this expression; current_schema() would not find the view.
            columns = schemaColumns(connection, QStringLiteral("ravelo_colunas"),
                                    QStringLiteral("pg_my_temp_schema()::regnamespace::text"));
        } catch (const ErroBanco&) {
            // The result is ignored on purpose: the error worth reporting is the one being
            // rethrown.
            q.exec(QStringLiteral("DROP VIEW IF EXISTS ravelo_colunas"));
            throw;
        }
        exec(q, QStringLiteral("DROP VIEW ravelo_colunas"));
        return columns;
    }

    bool readTableExists(const QString& connection, const QString& table) const override {
        QSqlQuery q(Connection::database(connection));
        q.prepare(QStringLiteral("SELECT 1 FROM information_schema.tables WHERE table_schema = "
                                 "current_schema() AND lower(table_name) = lower(?)"));
        q.addBindValue(table);
        if (!q.exec())
            fail(q);
        return q.next();
    }

    // The server's own statistics choose among its indexes (plansItself);
    // these answer only what is asked of the schema.
    QString findTrigramIndex(const QString& connection, const QString& table,
                             const QString& column) const override {
        // Compared with the server's own printing of the index definition, so spacing and lower
        // case matter. Column Nome looks for "USING gin (nome gin_trgm_ops)" anywhere in it.
        return indexLike(connection, table,
                         QStringLiteral("%USING gin (%1 gin_trgm_ops)%").arg(column.toLower()));
    }

    QString findPrefixIndex(const QString& connection, const QString& table,
                            const QString& column) const override {
        return indexLike(connection, table,
                         QStringLiteral("%USING btree (lower((%1)::text) text_pattern_ops)%")
                             .arg(column.toLower()));
    }

    // A server keeps its own files: these settings are for local files only.
    void journalOnlyWhileWriting(const QString&) const override {}
    void dontWaitForDisk(const QString&) const override {}
    void checkWholeFile(const QString&) const override {}

    std::unique_ptr<InsercaoEmMassa> bulkInsert(const QString& connection, const QString& table,
                                                const QStringList& columns) const override {
        return std::make_unique<InsercaoPostgresql>(connection, table, columns);
    }

    // PostgreSQL treats NULL as larger than any value, so it comes last in ascending order.
    bool nullsFirst() const override { return false; }

    QString exactComparison() const override { return QStringLiteral(" COLLATE \"C\""); }

    // BY DEFAULT lets an INSERT supply its own key; GENERATED ALWAYS would refuse it.
    QString identityKeyDefinition(const QString& key) const override {
        return QStringLiteral("%1 bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY").arg(key);
    }

    // The word boundaries leave an existing ILIKE alone, so adapting a statement twice changes
    // nothing more. Literals and quoted names containing "like" are kept by outsideQuotes.
    QString adapt(const QString& statement) const override {
        // The server's LIKE tells case apart; the layer's folds ASCII letters.
        static const QRegularExpression like(QStringLiteral("\\bLIKE\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
        if (!statement.contains(QLatin1String("like"), Qt::CaseInsensitive))
            return statement;
        return outsideQuotes(
            statement, [](QString part) { return part.replace(like, QStringLiteral("ILIKE")); });
    }

    QString insertGivingKey(const QString& insert) const override {
        return insert + QStringLiteral(" RETURNING ") + QLatin1String(kRowKey);
    }

    // Call once per INSERT: next() steps onto the single RETURNING row, and a second call would
    // find none and throw.
    qint64 insertedKey(QSqlQuery& insert) const override {
        if (!insert.next())
            throw ErroBanco(
                QStringLiteral("O servidor não devolveu a chave do registro incluído."));
        return insert.value(0).toLongLong();
    }

    bool plansItself() const override { return true; }

    // For the pattern 'Ab%' the range starts at 'ab'. The ~>=~ and ~<~ operators compare byte by
    // byte, as the text_pattern_ops index found by findPrefixIndex is ordered. A pattern without a
    // fixed start adds nothing to `extra`.
    QString likeCondition(const QString& column, const QString& pattern,
                          Vinculos* extra) const override {
        const QString like = QStringLiteral("%1 LIKE :Par0").arg(column);
        QString prefix, after;
        if (!likePrefixRange(pattern, &prefix, &after))
            return QStringLiteral("(%1)").arg(like);
        // A range of the folded prefix walks the lower(column) index even in
        // a plan made for any value; the LIKE decides.
        extra->push_back({QStringLiteral(":PrefixoDe"), prefix});
        extra->push_back({QStringLiteral(":PrefixoAte"), after});
        return QStringLiteral("(lower(%1) ~>=~ :PrefixoDe AND lower(%1) ~<~ :PrefixoAte AND %2)")
            .arg(column, like);
    }

    // A statement prepared on the server goes with its session, which a lost
    // connection ends (reconnectIfLost): prepared afresh every time.
    bool keepsStatements() const override { return false; }

    // Tells a refused statement from a lost connection by running a trivial query. True means the
    // connection was lost, not that it is open again.
    bool reconnectIfLost(const QString& connection) const override {
        // The false keeps Qt from opening the connection here, which would hide that it was
        // closed.
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        if (!db.isValid())
            return false;
        {
            // The inner block destroys the probe before the connection it uses is closed.
            QSqlQuery probe(db);
            if (db.isOpen() && probe.exec(QStringLiteral("SELECT 1")))
                return false;
        }
        db.close();
        db.open(); // may fail: the next action says so again
        return true;
    }

    // PostgreSQL has no index hint in FROM, so the index name is dropped.
    QString tableWithIndex(const QString& table, const QString&) const override { return table; }
    QString tableWithoutIndex(const QString& table) const override { return table; }

    // No plan of the layer's joins a text index here (plansItself).
    QString trigramJoin(const QString& table, const QString&) const override { return table; }
    QString trigramKey() const override { return QLatin1String(kRowKey); }
    QString trigramMatch(const QStringList& trigrams) const override {
        return trigrams.join(QLatin1Char(' '));
    }

    // Statements run one by one, and the first failure throws and leaves the rest unrun. No
    // transaction is opened here.
    void execScript(const QString& connection, const QString& script) override {
        QSqlQuery q(Connection::database(connection));
        for (const QString& statement : comandosDoScript(script))
            exec(q, adapt(statement));
    }

    // The inner LIMIT ends the scan early: with a bound of 100, 5000 matches give 100 and 7 give
    // 7.
    QString countUpTo(const QString& source, int bound) const override {
        return QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM %1 LIMIT %2) AS contagem")
            .arg(source)
            .arg(bound);
    }

private:
    // Columns of a table or view of `schema` (an SQL expression), in order.
    static QVector<Column> schemaColumns(const QString& connection, const QString& table,
                                         const QString& schema) {
        QSqlQuery q(Connection::database(connection));
        q.prepare(QStringLiteral("SELECT column_name, data_type, character_maximum_length FROM "
                                 "information_schema.columns WHERE table_schema = %1 AND "
                                 "table_name = lower(?) ORDER BY ordinal_position")
                      .arg(schema));
        q.addBindValue(table);
        if (!q.exec())
            fail(q);
        QVector<Column> columns;
        while (q.next())
            columns.push_back(
                {q.value(0).toString(), declarationOf(q.value(1).toString(), q.value(2).toInt())});
        return columns;
    }

    // Sorting by name makes the choice stable when several indexes fit. No match gives a null
    // string, which callers see as empty.
    static QString indexLike(const QString& connection, const QString& table,
                             const QString& definition) {
        QSqlQuery q(Connection::database(connection));
        q.prepare(QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = "
                                 "current_schema() AND tablename = lower(?) AND indexdef LIKE ? "
                                 "ORDER BY indexname"));
        q.addBindValue(table);
        q.addBindValue(definition);
        if (!q.exec())
            fail(q);
        return q.next() ? q.value(0).toString() : QString();
    }
};

} // namespace

// Built on the first call and kept until the program ends; callers must not delete it.
Dialeto& dialetoPostgresql() {
    static DialetoPostgresql postgresql;
    return postgresql;
}

} // namespace db
