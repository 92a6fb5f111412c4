#pragma once

#include "db/Execucao.h"

#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

class QSqlDriver;

namespace db {

class InsercaoEmMassa;

// Everything the storage layer says in one engine's own terms: catalogue
// reads, file settings, bulk loading, index hints, the text index's join, key
// numbering and how NULL and LIKE behave. The rest of the layer writes plain
// SELECT, INSERT, UPDATE, DELETE and CREATE; a second engine is a second
// implementation of this class. It holds no state: what is learnt about a
// schema belongs to the connection's `Catalogo`.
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

    // The dialect of a connection: the stateless singleton of its engine.
    static Dialeto& of(const QString& connection);
    // The dialect of the engine behind `driver` (a statement's own).
    static Dialeto& ofDriver(const QSqlDriver* driver);

    // The statement as this engine must read it to mean what the layer and
    // the windows write: LIKE folding ASCII case (see foldLikeCase).
    virtual QString adapt(const QString& statement) const = 0;

    struct Column {
        QString name;
        QString declaration; // declared type, e.g. "VARCHAR(54)"; empty for expressions
    };

    // Reads of the engine's own catalogue, asked afresh on every call: the
    // layer asks them through the connection's `Catalogo`, which keeps the
    // answers until the schema changes.
    // Columns of `table` in declaration order; empty when it does not exist.
    virtual QVector<Column> readTableColumns(const QString& connection,
                                             const QString& table) const = 0;
    // Columns `statement` gives, without running it.
    virtual QVector<Column> readStatementColumns(const QString& connection,
                                                 const QString& statement) const = 0;
    virtual bool readTableExists(const QString& connection, const QString& table) const = 0;
    // Trigram text index over `table`.`column` keyed by the identity key and
    // folding case at least as LIKE does, or empty.
    virtual QString findTrigramIndex(const QString& connection, const QString& table,
                                     const QString& column) const = 0;
    // Index whose first column is `column` and that a LIKE prefix can walk as a
    // range (same case rules as LIKE), or empty.
    virtual QString findPrefixIndex(const QString& connection, const QString& table,
                                    const QString& column) const = 0;

    // Settings of a connection's file, named for what they are for.
    // A free table's file: its journal exists only while a write runs, so
    // between writes the file stands alone (copied or deleted as one).
    virtual void journalOnlyWhileWriting(const QString& connection) const = 0;
    // A file thrown away after use: writes do not wait for the disk.
    virtual void dontWaitForDisk(const QString& connection) const = 0;
    // Reads the whole file for damaged pages, which opening does not notice;
    // throws ErroBanco (Danificado) naming the file.
    virtual void checkWholeFile(const QString& connection) const = 0;

    // Writer of many rows into the existing `table`, values given for
    // `columns` in that order (see InsercaoEmMassa, which creates the table
    // and asks for it). Used inside one transaction.
    virtual std::unique_ptr<InsercaoEmMassa> bulkInsert(const QString& connection,
                                                        const QString& table,
                                                        const QStringList& columns) const = 0;

    virtual bool nullsFirst() const = 0;
    // Both engines' LIKE (the server's as adapt() writes it, ILIKE over
    // COLLATE "C" text) fold ASCII letters only.
    QString foldLikeCase(const QString& text) const;
    // The range of folded texts that every match of a LIKE `pattern` falls
    // in: from the folded text before its first wildcard up to (not
    // including) `ate`. False when the pattern gives none (it starts with a
    // wildcard).
    bool likePrefixRange(const QString& pattern, QString* de, QString* ate) const;
    // Suffix that makes a text comparison exact (case and accents).
    virtual QString exactComparison() const = 0;
    // Column definition of the hidden identity key `key` of new tables.
    virtual QString identityKeyDefinition(const QString& key) const = 0;
    // The INSERT `insert` written so that insertedKey can read the new key.
    virtual QString insertGivingKey(const QString& insert) const = 0;
    // Key of the row a successful INSERT (made by insertGivingKey) just stored.
    virtual qint64 insertedKey(QSqlQuery& insert) const = 0;

    // Whether the engine picks its own indexes for a "<column> LIKE :Par0"
    // set: the planner then gives it one plain statement (likeCondition)
    // instead of choosing among the layer's plans.
    virtual bool plansItself() const = 0;
    // The condition "<column> LIKE :Par0" for `pattern`, written so that the
    // engine's index can serve it; values it adds are put in `extra`.
    virtual QString likeCondition(const QString& column, const QString& pattern,
                                  Vinculos* extra) const = 0;

    // Whether a prepared statement stays valid for the connection's life, so
    // that the layer may keep it and run it again (executaLendo): a statement
    // prepared anew costs a file engine as much as a small read.
    virtual bool keepsStatements() const = 0;

    // After a failed statement on `connection`: true when the connection to
    // the engine was lost (a server gone away). It is opened again, when it
    // can be, for the next action; the failed one is not repeated.
    virtual bool reconnectIfLost(const QString& connection) const = 0;

    // Row sources for the plans of a "<column> LIKE :Par0" set: `table` read
    // through `index` (Catalogo::prefixIndex), or without any index.
    virtual QString tableWithIndex(const QString& table, const QString& index) const = 0;
    virtual QString tableWithoutIndex(const QString& table) const = 0;
    // Rows of `table` whose text in the trigram index `index` matches :Match
    // (see trigramMatch), joined by key; columns of the table are qualified
    // with "T.".
    virtual QString trigramJoin(const QString& table, const QString& index) const = 0;
    // The row key as trigramJoin's rows give it.
    virtual QString trigramKey() const = 0;
    // The text of :Match for rows containing every one of `trigrams`.
    virtual QString trigramMatch(const QStringList& trigrams) const = 0;

    // Runs a whole script (several statements) on the connection. Callers go
    // through Connection::execScript, which also empties the connection's
    // catalogue.
    virtual void execScript(const QString& connection, const QString& script) = 0;

    // Fragments of the search planner (db/PlanoBusca.h).
    // Number of rows of `source` ("<table> WHERE <condition>"), counted only
    // up to `bound`: the statement gives min(matches, bound).
    virtual QString countUpTo(const QString& source, int bound) const = 0;
};

} // namespace db
