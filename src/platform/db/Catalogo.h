#pragma once

#include "db/ColunasConjunto.h"
#include "db/Dialeto.h"

#include <QHash>
#include <QString>
#include <QVector>

#include <functional>

namespace db {

// What the layer knows about one connection's schema: table and statement
// columns, whether a table exists, and the indexes the search plans use. The
// connection owns it (Connection.cpp): made at first use, dropped when the
// connection closes, and emptied after statements that change the schema
// (Connection::execScript, CREATE/DROP/ALTER through Query::execSql), so a
// second database under the same alias never answers with the first one's.
class Catalogo {
public:
    explicit Catalogo(const QString& connection);

    // The catalogue of an open connection (ErroBanco when it is not open),
    // kept with the connection in Connection.cpp.
    static Catalogo& of(const QString& connection);

    // Columns of a table in declaration order, read once per schema; empty
    // when the table does not exist (and then asked again next time).
    QVector<Dialeto::Column> tableColumns(const QString& table);
    // The columns of a live set over `table`, made by `work` from tableColumns
    // once per schema: a set opened at every keystroke does not type them again.
    ColunasConjunto setColumns(const QString& table, const std::function<ColunasConjunto()>& work);
    // Columns a statement gives, without running it.
    QVector<Dialeto::Column> statementColumns(const QString& statement);
    // Asked of the schema every time: a table can be dropped or created by
    // another connection (a restore, a free table's file) at any moment.
    bool tableExists(const QString& table);

    // Trigram text index over table.column keyed by the identity key, or empty.
    QString trigramIndex(const QString& table, const QString& column);
    // Table of trigram counts kept beside a trigram index (Trigrama, N), or empty.
    QString trigramCounts(const QString& index);
    // Index a LIKE prefix on `column` can walk as a range, or empty.
    QString prefixIndex(const QString& table, const QString& column);

    // Forgets everything learnt: the schema has changed.
    void forget();

private:
    QString m_connection;
    const Dialeto& m_dialeto;
    QHash<QString, QVector<Dialeto::Column>> m_columns;
    QHash<QString, ColunasConjunto> m_setColumns;
    QHash<QString, QString> m_trigramIndexes;
    QHash<QString, QString> m_trigramCounts;
    QHash<QString, QString> m_prefixIndexes;
};

} // namespace db
