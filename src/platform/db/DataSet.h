#pragma once

#include "db/Field.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace db {

// A set of rows read from one connection, with a current row, begin and end
// markers and an edit buffer. When the rows are "SELECT * FROM <table>" with an
// optional WHERE and ORDER BY, the set is live: edits, appends and deletes go
// to the table, addressed by the hidden identity key. Rows are fetched a page
// at a time around the current row (keyset paging on the ordering plus the
// identity key), so a set over a million rows opens as fast as over ten.
class DataSet : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    struct Row {
        qint64 key = 0;           // identity key, 0 for rows of a read-only set
        QVector<QVariant> values; // stored values, one per visible column
    };

    explicit DataSet(QObject* parent = nullptr);
    ~DataSet() override;

    // Opening an open set leaves it unchanged.
    void open();
    void close();
    bool active() const { return m_state != State::Inactive; }
    void setActive(bool active) { active ? open() : close(); }
    State state() const { return m_state; }
    // Reads the rows again, keeping the current row when it still exists.
    void refresh();

    void first();
    void next();
    void prior();
    void last();
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    bool isEmpty() const;
    int recordCount() const;

    // Exact match on one or two fields; false moves nothing.
    bool locate(const QString& field, const QVariant& value);
    bool locate(const QStringList& fields, const QVariantList& values);
    bool locateKey(qint64 key);

    void append();
    void edit(); // on an empty set, appends its first row
    void post();
    void cancel();
    void deleteRecord(); // the next row becomes current, or the previous one after the last

    Field fieldByName(const QString& name);
    Field field(int index) { return Field(this, index); }
    int fieldIndex(const QString& name) const; // -1 when missing
    int fieldCount() const { return m_columns.size(); }
    QStringList fieldNames() const;
    bool isLive() const { return !m_table.isEmpty(); }
    QString tableName() const { return m_table; }
    qint64 currentKey() const;
    bool modified() const;

    // Used by the field objects.
    QString columnName(int index) const;
    FieldType columnType(int index) const;
    int columnSize(int index) const;
    QVariant storedValue(int index) const;
    void setStoredValue(int index, const QVariant& stored);

    // Paging for views: up to `count` rows following `last`, the row at position
    // `offset - 1` (from the first row when `offset` is 0).
    QVector<Row> rowsAfter(const Row* last, int offset, int count) const;
    const Row* currentRow() const;
    // Position of the current row among a read-only set's rows (-1 when none).
    int currentPosition() const { return isLive() ? -1 : m_pos; }
    // Makes a row seen by a view current: by its key when live, else by position.
    void gotoRow(qint64 key, int position);

signals:
    // The set of rows changed (opened, closed, refreshed, a row posted or deleted).
    void rowsChanged();
    // Another row became current.
    void currentChanged();

protected:
    // The statement that defines the rows, and its parameter (null when none).
    virtual QString selectStatement() const = 0;
    virtual QVariant parameter() const { return {}; }
    virtual QString connection() const = 0;

private:
    struct Column {
        QString name;
        FieldType type = FieldType::Text;
        int size = 0;
    };

    void checkActive() const;
    void checkBrowse();
    void readStructure(const QString& statement);
    QVector<Row> runPage(const QString& extraCondition, const QVariantList& extraValues,
                         bool backwards, int limit) const;
    QString keysetCondition(const Row& from, bool backwards, QVariantList& values) const;
    void setWindow(QVector<Row> rows, int pos);
    Row readRow(qint64 key) const;
    void browseMode(); // posts a pending change, the way moving away from a row does
    QString baseWhere() const;
    // Column reference in page statements (qualified when paging through a text index).
    QString col(const QString& name) const;
    QString keyColumn() const;
    void chooseTextIndex();

    State m_state = State::Inactive;
    QString m_table;     // live table, empty for a read-only set
    QString m_where;     // condition of the statement, may name :Par0
    QString m_textIndex; // trigram index driving a "<column> LIKE :Par0" set, if any
    QString m_textColumn;
    QStringList m_orderColumns;
    QVector<bool> m_orderDescending;
    QVector<Column> m_columns;
    QString m_openedStatement;
    QVariant m_openedParameter;

    QVector<Row> m_window; // cached rows around the current one, in order
    int m_pos = -1;
    bool m_bof = true;
    bool m_eof = true;
    QVector<Row> m_all; // rows of a read-only set (fully read)

    QVector<QVariant> m_buffer;
    QVector<bool> m_changed;
};

} // namespace db
