#pragma once

#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVector>

namespace db {

// Everything the storage layer says in one engine's own terms: catalogue
// reads, index hints, the text index's join, key numbering and how NULL and
// LIKE behave. The rest of the layer writes plain SELECT, INSERT, UPDATE and
// DELETE; a second engine is a second implementation of this class.
//
// Two traps belong here, not to the callers:
//  - NULL placement: keyset pages must know where the engine sorts NULL
//    (`nullsFirst()`), or a page boundary on a NULL skips or repeats rows.
//  - LIKE case rules: the engine's LIKE folds case for ASCII letters only
//    ('a' LIKE 'A', not 'á' LIKE 'Á'); `foldLikeCase` folds the same way, and
//    anything that narrows candidates for a LIKE must find a superset of what
//    the LIKE finds and let the LIKE decide.
class Dialeto {
public:
    virtual ~Dialeto() = default;

    // The dialect of a connection.
    static Dialeto& of(const QString& connection);
    // Forgets what was learnt about a connection's schema: on close and after
    // statements that change the schema.
    static void forget(const QString& connection);

    struct Column {
        QString name;
        QString declaration; // declared type, e.g. "VARCHAR(54)"; empty for expressions
    };

    // Columns of a table in declaration order, read once per connection and
    // schema; empty when the table does not exist.
    virtual QVector<Column> tableColumns(const QString& connection, const QString& table) = 0;
    // Columns a statement gives, without running it.
    virtual QVector<Column> statementColumns(const QString& connection,
                                             const QString& statement) = 0;
    virtual bool tableExists(const QString& connection, const QString& table) = 0;

    // Trigram text index over table.column keyed by the identity key, or empty.
    virtual QString trigramIndex(const QString& connection, const QString& table,
                                 const QString& column) = 0;
    // Table of trigram counts kept beside a trigram index (Trigrama, N), or empty.
    virtual QString trigramCounts(const QString& connection, const QString& index) = 0;
    // Index whose first column is `column` and that a LIKE prefix can walk as a
    // range (same case rules as LIKE), or empty.
    virtual QString prefixIndex(const QString& connection, const QString& table,
                                const QString& column) = 0;

    virtual bool nullsFirst() const = 0;
    virtual QString foldLikeCase(const QString& text) const = 0;
    // Suffix that makes a text comparison exact (case and accents).
    virtual QString exactComparison() const = 0;
    // Column definition of the hidden identity key of new tables.
    virtual QString identityKeyDefinition(const QString& key) const = 0;
    // Key of the row a successful INSERT just stored.
    virtual qint64 insertedKey(const QSqlQuery& insert) const = 0;

    // Row sources for the plans of a "<column> LIKE :Par0" set. `key` is the
    // identity key column, `after` an optional extra condition on it.
    virtual QString tableWithIndex(const QString& table, const QString& index) const = 0;
    virtual QString tableWithoutIndex(const QString& table) const = 0;
    // Rows of `table` whose indexed text matches :Match (see trigramMatch),
    // joined by key; columns of the table are qualified with "T.".
    virtual QString trigramJoin(const QString& table, const QString& index) const = 0;
    virtual QString trigramKey() const = 0;
    // The text of :Match for rows containing every one of `trigrams`.
    virtual QString trigramMatch(const QStringList& trigrams) const = 0;

    // Runs a whole script (several statements) on the connection.
    virtual void execScript(const QString& connection, const QString& script) = 0;

    // Fragments of the search planner (db/PlanoBusca.h).
    // Number of rows of `source` ("<table> WHERE <condition>"), counted only
    // up to `bound`: the statement gives min(matches, bound).
    virtual QString countUpTo(const QString& source, int bound) const = 0;
};

} // namespace db
