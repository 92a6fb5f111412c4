/*
 * Keeps a statement as lines of text with one parameter value, and hands both to the base data set
 * for reading or runs the statement itself in execSql(). Changing the lines closes an open result
 * first, so rows on show do not outlive the text they came from. A schema statement also makes the
 * connection's catalogue forget what it holds.
 */
#include "db/Query.h"

#include "Erro.h"
#include "db/Catalogo.h"
#include "db/Connection.h"
#include "db/ErroSqlite.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace db {

Query::Query(QObject* parent, const QString& connection)
    : DataSet(parent), m_connection(connection) {}

void Query::clearSql() {
    close();
    m_lines.clear();
}

void Query::addSql(const QString& line) {
    close();
    m_lines << line;
}

void Query::setSql(const QStringList& lines) {
    close();
    m_lines = lines;
}

void Query::unprepare() {
    close();
    m_lines.clear();
    m_par0.clear();
}

QString Query::selectStatement() const {
    return m_lines.join(QLatin1Char('\n'));
}

int Query::execSql() {
    close();
    const QString statement = selectStatement();
    if (statement.trimmed().isEmpty())
        throw ErroBanco(QStringLiteral("Nenhum comando SQL foi definido."));
    // Matches a colon followed by a letter or underscore unless the name is exactly Par0 in either
    // case: ":Par01" is refused, while "12:30" passes.
    static const QRegularExpression otherParam(QStringLiteral(":(?!Par0\\b)[A-Za-z_]"),
                                               QRegularExpression::CaseInsensitiveOption);
    if (otherParam.match(statement).hasMatch())
        throw ErroBanco(QStringLiteral("O comando só aceita o parâmetro Par0."));
    QSqlQuery q(Connection::database(m_connection));
    if (!q.prepare(statement))
        throw erroSqlite(q);
    if (statement.contains(QLatin1String(":Par0"), Qt::CaseInsensitive))
        q.bindValue(QStringLiteral(":Par0"), m_par0);
    if (!q.exec())
        throw erroSqlite(q);
    // Read before finish(), which makes the query inactive; numRowsAffected() then gives -1.
    const int changed = q.numRowsAffected();
    q.finish();
    static const QRegularExpression schema(QStringLiteral("^\\s*(CREATE|DROP|ALTER)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    // Runs only after the statement has succeeded, since a failed one throws above.
    if (schema.match(statement).hasMatch())
        Catalogo::of(m_connection).forget();
    return changed;
}

} // namespace db
