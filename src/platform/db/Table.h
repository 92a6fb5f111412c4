#pragma once

#include "db/DataSet.h"

namespace db {

struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
    int size = 0; // text length, 0 for none
};

struct IndexDef {
    QString name;
    QStringList fields;
    bool unique = false;
};

// All rows of one table, in the table's own order. A table of the database is
// named by its table name; a free table by the path of its own file.
class Table : public DataSet {
    Q_OBJECT
public:
    explicit Table(QObject* parent = nullptr, const QString& tableName = {},
                   const QString& connection = QStringLiteral("RAVELO"));

    void setTableName(const QString& name);
    QString tableNameSetting() const { return m_name; }
    void setConnectionName(const QString& name);

    // Free tables: the table lives alone in the file at `path`.
    void setFreeTablePath(const QString& path);
    QString freeTablePath() const { return m_path; }
    bool exists() const;
    // Creates the table from its field and index definitions.
    void createTable(const QVector<FieldDef>& fields, const QVector<IndexDef>& indexes = {});
    // Closes the table and removes its file with the companion files.
    void deleteTable();

    // Empties the table in one statement.
    void emptyTable();

protected:
    QString selectStatement() const override;
    QString connection() const override;

private:
    QString m_name;
    QString m_connection;
    QString m_path;
};

} // namespace db
