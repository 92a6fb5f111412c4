#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>

namespace db {

enum class FieldType { Integer, Float, Text, Date, Time };

class DataSet;

// One field of a data set's current row (or of its edit buffer while the data
// set is being edited). Reading and writing across kinds converts the way the
// windows expect; a text that does not convert raises ErroConversao.
class Field {
public:
    Field(DataSet* dataSet, int index) : m_dataSet(dataSet), m_index(index) {}

    QString name() const;
    FieldType type() const;
    int size() const; // 0 when unbounded
    bool isNull() const;

    QVariant value() const; // the stored value: qint64, double, QString, QDate or QTime
    QString asString() const;
    int asInteger() const;
    double asFloat() const;
    QDate asDate() const;
    QTime asTime() const;

    void setValue(const QVariant& value);
    void setString(const QString& text);
    void setInteger(qint64 value);
    void setFloat(double value);
    void setDate(const QDate& value);
    void setTime(const QTime& value);
    void clear();

private:
    DataSet* m_dataSet;
    int m_index;
};

// Conversions shared by fields, grids and parameters. `stored` is the value as
// the database holds it (dates and times as ISO text).
QString displayText(FieldType type, const QVariant& stored);
QVariant toStored(FieldType type, int size, const QVariant& value); // throws ErroConversao
QVariant fromStored(FieldType type, const QVariant& stored);
FieldType typeFromDeclaration(const QString& declared, int* size);

} // namespace db
