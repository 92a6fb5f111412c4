/*
 * Schema questions about one connection go to its dialect, and most answers are kept in hashes
 * under lower-cased names, so Cliente and CLIENTE share an entry. Index searches and set columns
 * go through remembered(), while tableColumns() handles its own hash because it must not keep an
 * empty answer. statementColumns() and tableExists() ask afresh each time. forget() has to follow
 * a schema change, or the old answers stay.
 */
#include "db/Catalogo.h"

namespace db {

namespace {

// The bar keeps pairs apart: "ab" with "c" gives "ab|c", "a" with "bc" gives "a|bc".
QString lowerKey(const QString& a, const QString& b = {}) {
    return a.toLower() + QLatin1Char('|') + b.toLower();
}

// The answer kept under `key`, or `find()`'s, kept from now on.
template <typename Value, typename Find>
Value remembered(QHash<QString, Value>& known, const QString& key, const Find& find) {
    if (auto it = known.constFind(key); it != known.constEnd())
        return it.value();
    // An empty answer is kept as well, so an index that is missing is not searched for again until
    // forget(). If `find` throws, nothing is kept and the next call asks again.
    const Value found = find();
    known.insert(key, found);
    return found;
}

} // namespace

Catalogo::Catalogo(const QString& connection)
    : m_connection(connection), m_dialeto(Dialeto::of(connection)) {}

QVector<Dialeto::Column> Catalogo::tableColumns(const QString& table) {
    const QString key = table.toLower();
    if (auto it = m_columns.constFind(key); it != m_columns.constEnd())
        return it.value();
    const QVector<Dialeto::Column> columns = m_dialeto.readTableColumns(m_connection, table);
    // A table that does not exist is not remembered: it may be created.
    if (!columns.isEmpty())
        m_columns.insert(key, columns);
    return columns;
}

ColunasConjunto Catalogo::setColumns(const QString& table,
                                     const std::function<ColunasConjunto()>& work) {
    return remembered(m_setColumns, table.toLower(), work);
}

QVector<Dialeto::Column> Catalogo::statementColumns(const QString& statement) {
    return m_dialeto.readStatementColumns(m_connection, statement);
}

bool Catalogo::tableExists(const QString& table) {
    return m_dialeto.readTableExists(m_connection, table);
}

QString Catalogo::trigramIndex(const QString& table, const QString& column) {
    return remembered(m_trigramIndexes, lowerKey(table, column),
                      [&] { return m_dialeto.findTrigramIndex(m_connection, table, column); });
}

QString Catalogo::trigramCounts(const QString& index) {
    return remembered(m_trigramCounts, index.toLower(), [&] {
        // Kept by the index's own triggers under the index's name + "Trigramas".
        const QString name = index + QStringLiteral("Trigramas");
        // Both columns must be there. A missing table has no columns and so gives the same empty
        // answer as a table of another shape.
        bool trigram = false, count = false;
        for (const Dialeto::Column& c : tableColumns(name)) {
            trigram |= c.name.compare(QLatin1String("Trigrama"), Qt::CaseInsensitive) == 0;
            count |= c.name.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0;
        }
        return trigram && count ? name : QString();
    });
}

QString Catalogo::prefixIndex(const QString& table, const QString& column) {
    return remembered(m_prefixIndexes, lowerKey(table, column),
                      [&] { return m_dialeto.findPrefixIndex(m_connection, table, column); });
}

void Catalogo::forget() {
    // A statement prepared on the old schema may name what is gone.
    esqueceComandos(m_connection);
    m_columns.clear();
    m_setColumns.clear();
    m_trigramIndexes.clear();
    m_trigramCounts.clear();
    m_prefixIndexes.clear();
}

} // namespace db
