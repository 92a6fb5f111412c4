/*
 * Gives a data set over all the fields of one table, and creates, empties or drops that table. The
 * table lives either in a named connection or, as a free table, in a file of its own; a non-empty
 * m_path marks the second kind and decides the route in each operation. Operations that change the
 * table or its identity close the data set first. Names are checked before they enter SQL text.
 */
#include "db/Table.h"

#include "Erro.h"
#include "db/Connection.h"
#include "db/Dialeto.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace db {

namespace {

// Identifiers cannot be bound as parameters, so they are pasted into the statements; this check
// limits them to ASCII letters, digits and underscores, not starting with a digit.
void checkName(const QString& name) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!re.match(name).hasMatch())
        throw ErroBanco(QStringLiteral("Nome de tabela ou campo inválido: %1").arg(name));
}

QString declaration(const FieldDef& f) {
    switch (f.type) {
    case FieldType::Integer:
        return QStringLiteral("INTEGER");
    case FieldType::Float:
        return QStringLiteral("REAL");
    case FieldType::Date:
        return QStringLiteral("DATE");
    case FieldType::Time:
        return QStringLiteral("TIME");
    case FieldType::Text:
        // Size 20 gives VARCHAR(20); zero or a negative size gives TEXT.
        return f.size > 0 ? QStringLiteral("VARCHAR(%1)").arg(f.size) : QStringLiteral("TEXT");
    }
    return QStringLiteral("TEXT");
}

} // namespace

Table::Table(QObject* parent, const QString& tableName, const QString& connection)
    : DataSet(parent), m_name(tableName), m_connection(connection) {}

void Table::setTableName(const QString& name) {
    close();
    m_name = name;
}

// Clearing the path turns a free table back into one of the named connection. setTableName()
// leaves the path alone.
void Table::setConnectionName(const QString& name) {
    close();
    m_connection = name;
    m_path.clear();
}

// The table is named after its file: "/dados/precos.sqlite" holds "precos". A base name with a dot
// or space is accepted here but throws once a statement is built.
void Table::setFreeTablePath(const QString& path) {
    close();
    m_path = QFileInfo(path).absoluteFilePath();
    m_name = QFileInfo(path).completeBaseName();
}

QString Table::selectStatement() const {
    checkName(m_name);
    return QStringLiteral("SELECT * FROM %1").arg(m_name);
}

QString Table::connection() const {
    if (!m_path.isEmpty()) {
        // Checked first because opening the connection would create the file, and a mistyped path
        // would look like an empty database.
        if (!QFileInfo::exists(m_path))
            throw ErroBanco(QStringLiteral("A tabela %1 não existe.").arg(m_path));
        return Connection::freeTableConnection(m_path);
    }
    return m_connection;
}

bool Table::exists() const {
    if (!m_path.isEmpty())
        return QFileInfo::exists(m_path);
    return Connection::tableExists(m_connection, m_name);
}

// Does not go through connection(), which throws while a free table's file does not exist yet.
void Table::createTable(const QVector<FieldDef>& fields, const QVector<IndexDef>& indexes) {
    close();
    checkName(m_name);
    if (fields.isEmpty())
        throw ErroBanco(QStringLiteral("A tabela %1 precisa de campos.").arg(m_name));
    // A free table's file is made on this call: its engine is the file's.
    const QString conn = m_path.isEmpty() ? m_connection : Connection::freeTableConnection(m_path);
    // The row key is the first column of each table made here, ahead of the caller's fields.
    QStringList cols{Dialeto::of(conn).identityKeyDefinition(QLatin1String(kRowKey))};
    for (const FieldDef& f : fields) {
        checkName(f.name);
        cols << f.name + QLatin1Char(' ') + declaration(f);
    }
    QString script =
        QStringLiteral("CREATE TABLE %1 (%2);").arg(m_name, cols.join(QLatin1String(", ")));
    // A unique index "Nome" over A and B becomes CREATE UNIQUE INDEX Nome_idx with columns (A,B).
    for (const IndexDef& idx : indexes) {
        checkName(idx.name);
        for (const QString& f : idx.fields)
            checkName(f);
        script += QStringLiteral("CREATE %1INDEX %2 ON %3 (%4);")
                      .arg(idx.unique ? QStringLiteral("UNIQUE ") : QString(),
                           idx.name + QStringLiteral("_idx"), m_name, idx.fields.join(','));
    }
    if (!m_path.isEmpty())
        Dialeto::of(conn).journalOnlyWhileWriting(conn);
    // Table and indexes share one transaction, so a failing index does not leave a table without
    // it.
    Connection::transaction(conn, [&] { Connection::execScript(conn, script); });
}

void Table::deleteTable() {
    close();
    if (m_path.isEmpty()) {
        checkName(m_name);
        Connection::execScript(m_connection,
                               QStringLiteral("DROP TABLE IF EXISTS %1;").arg(m_name));
        return;
    }
    // The connection must let go of the file before it is removed.
    Connection::closeFreeTable(m_path);
    // Missing files are passed over. The journal files go too, since SQLite could take a leftover
    // one as belonging to a new file of the same name.
    for (const QString& suffix :
         {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        QFile f(m_path + suffix);
        if (f.exists() && !f.remove())
            throw ErroBanco(QStringLiteral("Não foi possível excluir %1: %2")
                                .arg(f.fileName(), f.errorString()));
    }
}

// Removes the rows and keeps the table and its indexes. For a free table, connection() throws when
// the file is missing.
void Table::emptyTable() {
    close();
    checkName(m_name);
    Connection::execScript(connection(), QStringLiteral("DELETE FROM %1;").arg(m_name));
}

} // namespace db
