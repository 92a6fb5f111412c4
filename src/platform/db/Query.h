#pragma once

#include "db/DataSet.h"

namespace db {

// A statement given as lines with at most one parameter, Par0. Opened it gives
// rows (live when it selects all fields of one table); executed it runs a
// statement without result.
class Query : public DataSet {
    Q_OBJECT
public:
    explicit Query(QObject* parent = nullptr, const QString& connection = QStringLiteral("RAVELO"));

    void setConnectionName(const QString& name) { m_connection = name; }
    QString connectionName() const { return m_connection; }

    // The statement lines. Changing them closes the query.
    void clearSql();
    void addSql(const QString& line);
    void setSql(const QStringList& lines);
    QStringList sql() const { return m_lines; }

    void setPar0(const QVariant& value) { m_par0 = value; }
    QVariant par0() const { return m_par0; }

    // Runs a statement that returns no rows; returns the number of rows changed.
    int execSql();

    // Closes the query and forgets its statement and parameter.
    void unprepare();

protected:
    QString selectStatement() const override;
    QVariant parameter() const override { return m_par0; }
    QString connection() const override { return m_connection; }

private:
    QString m_connection;
    QStringList m_lines;
    QVariant m_par0;
};

} // namespace db
