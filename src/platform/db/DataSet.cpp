#include "db/DataSet.h"

#include "Erro.h"
#include "db/Connection.h"
#include "db/ErroSqlite.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace db {

namespace {

constexpr int kPageSize = 64;

struct ParsedSelect {
    QString table;
    QString where;
    QStringList orderColumns;
    QVector<bool> descending;
};

// Recognises "SELECT * FROM <table> [WHERE <cond>] [ORDER BY <col> [ASC|DESC], ...]",
// the statements whose rows can be written back.
bool parseLiveSelect(const QString& statement, ParsedSelect& out) {
    static const QRegularExpression re(
        QStringLiteral("^\\s*SELECT\\s+\\*\\s+FROM\\s+([A-Za-z_][A-Za-z0-9_]*)\\s*"
                       "(?:WHERE\\s+(.*?))?\\s*(?:ORDER\\s+BY\\s+(.+?))?\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(statement);
    if (!m.hasMatch())
        return false;
    static const QRegularExpression unsafe(QStringLiteral("\\b(JOIN|GROUP|UNION|LIMIT|HAVING)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (unsafe.match(statement).hasMatch())
        return false;
    out.table = m.captured(1);
    out.where = m.captured(2).trimmed();
    if (!m.captured(3).isEmpty()) {
        static const QRegularExpression col(
            QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*(ASC|DESC)?\\s*$"),
            QRegularExpression::CaseInsensitiveOption);
        for (const QString& part : m.captured(3).split(',')) {
            const auto c = col.match(part);
            if (!c.hasMatch())
                return false;
            out.orderColumns << c.captured(1);
            out.descending << (c.captured(2).compare(QLatin1String("DESC"), Qt::CaseInsensitive) ==
                               0);
        }
    }
    return true;
}

[[noreturn]] void fail(const QSqlQuery& q) {
    throw erroSqlite(q);
}

QString nextName(int& counter) {
    return QStringLiteral(":k%1").arg(counter++);
}

} // namespace

DataSet::DataSet(QObject* parent) : QObject(parent) {}

DataSet::~DataSet() = default;

QString DataSet::col(const QString& name) const {
    return m_textIndex.isEmpty() ? name : QStringLiteral("T.") + name;
}

QString DataSet::keyColumn() const {
    return m_textIndex.isEmpty() ? QString::fromLatin1(kRowKey) : QStringLiteral("F.rowid");
}

// A set "SELECT * FROM t WHERE c LIKE :Par0" in the table's own order is read
// through the column's trigram index when one exists: the index yields rows by
// identity key, so a page costs the same whatever the table's size.
void DataSet::chooseTextIndex() {
    m_textIndex.clear();
    m_textColumn.clear();
    if (!m_orderColumns.isEmpty() || m_openedParameter.typeId() != QMetaType::QString)
        return;
    static const QRegularExpression like(
        QStringLiteral("^\\(?\\s*([A-Za-z_][A-Za-z0-9_]*)\\s+LIKE\\s+:Par0\\s*\\)?$"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = like.match(m_where);
    if (!m.hasMatch())
        return;
    const QString index = Connection::trigramIndex(connection(), m_table, m.captured(1));
    // Shorter runs of plain characters give the index nothing to look up.
    static const QRegularExpression run(QStringLiteral("[^%_]{3}"));
    if (index.isEmpty() || !run.match(m_openedParameter.toString()).hasMatch())
        return;
    m_textIndex = index;
    m_textColumn = m.captured(1);
}

QString DataSet::baseWhere() const {
    return m_where.isEmpty() ? QStringLiteral("1") : QStringLiteral("(%1)").arg(m_where);
}

void DataSet::open() {
    if (active())
        return;
    const QString statement = selectStatement();
    if (statement.trimmed().isEmpty())
        throw ErroBanco(QStringLiteral("Nenhum comando SQL foi definido."));
    ParsedSelect parsed;
    m_table.clear();
    m_where.clear();
    m_orderColumns.clear();
    m_orderDescending.clear();
    m_openedStatement = statement;
    m_openedParameter = parameter();
    if (parseLiveSelect(statement, parsed)) {
        m_textIndex.clear();
        m_table = parsed.table;
        m_where = parsed.where;
        m_orderColumns = parsed.orderColumns;
        m_orderDescending = parsed.descending;
        readStructure(statement);
        chooseTextIndex();
        // Read the first page before calling the set open: a statement the
        // database rejects leaves it closed.
        QVector<Row> first = runPage({}, {}, false, kPageSize);
        m_state = State::Browse;
        setWindow(std::move(first), 0);
    } else {
        // Any other statement gives a read-only set, read whole.
        QSqlQuery q(Connection::database(connection()));
        q.setForwardOnly(true);
        if (!q.prepare(statement))
            fail(q);
        if (statement.contains(QLatin1String(":Par0"), Qt::CaseInsensitive))
            q.bindValue(QStringLiteral(":Par0"), m_openedParameter);
        if (!q.exec())
            fail(q);
        const QSqlRecord rec = q.record();
        m_columns.clear();
        for (int i = 0; i < rec.count(); ++i) {
            const QMetaType::Type t = static_cast<QMetaType::Type>(rec.field(i).metaType().id());
            FieldType ft = FieldType::Text;
            if (t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::UInt)
                ft = FieldType::Integer;
            else if (t == QMetaType::Double)
                ft = FieldType::Float;
            m_columns.push_back({rec.fieldName(i), ft, 0});
        }
        QVector<Row> rows;
        while (q.next()) {
            Row row;
            for (int i = 0; i < rec.count(); ++i)
                row.values.push_back(q.value(i));
            rows.push_back(std::move(row));
        }
        m_state = State::Browse;
        setWindow(std::move(rows), 0);
    }
    m_bof = true;
    m_eof = m_window.isEmpty();
    emit rowsChanged();
    emit currentChanged();
}

void DataSet::close() {
    if (!active())
        return;
    m_state = State::Inactive;
    m_window.clear();
    m_pos = -1;
    m_bof = m_eof = true;
    m_buffer.clear();
    m_changed.clear();
    emit rowsChanged();
    emit currentChanged();
}

void DataSet::refresh() {
    if (!active())
        return;
    browseMode();
    const qint64 key = currentKey();
    if (!isLive()) {
        close();
        open();
        return;
    }
    if (key == 0 || !locateKey(key))
        first();
    emit rowsChanged();
}

void DataSet::readStructure(const QString& statement) {
    Q_UNUSED(statement);
    QSqlQuery q(Connection::database(connection()));
    if (!q.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(m_table)))
        fail(q);
    m_columns.clear();
    bool hasKey = false;
    while (q.next()) {
        const QString name = q.value(1).toString();
        if (name.compare(QLatin1String(kRowKey), Qt::CaseInsensitive) == 0) {
            hasKey = true;
            continue;
        }
        Column c;
        c.name = name;
        c.type = typeFromDeclaration(q.value(2).toString(), &c.size);
        m_columns.push_back(c);
    }
    if (m_columns.isEmpty())
        throw ErroBanco(QStringLiteral("Tabela %1 não encontrada.").arg(m_table));
    if (!hasKey)
        throw ErroBanco(QStringLiteral("A tabela %1 não tem a chave de identidade.").arg(m_table));
    for (const QString& c : m_orderColumns)
        if (fieldIndex(c) < 0)
            throw ErroBanco(QStringLiteral("Campo %1 não encontrado.").arg(c));
}

QString DataSet::keysetCondition(const Row& from, bool backwards, QVariantList& values) const {
    // (c1 after v1) OR (c1 = v1 AND c2 after v2) OR ... ending with the identity key,
    // with SQLite's placing of NULL before every value in ascending order.
    int counter = 0;
    QStringList terms;
    QStringList equal;
    for (int i = 0; i <= m_orderColumns.size(); ++i) {
        const bool isKey = i == m_orderColumns.size();
        const QString col = isKey ? keyColumn() : this->col(m_orderColumns[i]);
        const QVariant v = isKey ? QVariant(from.key) : from.values[fieldIndex(m_orderColumns[i])];
        const bool desc = (isKey ? false : m_orderDescending[i]) != backwards;
        QString after;
        if (v.isNull()) {
            after = desc ? QStringLiteral("0") : QStringLiteral("%1 IS NOT NULL").arg(col);
        } else {
            const QString p = nextName(counter);
            values << v;
            after = desc ? QStringLiteral("(%1 < %2 OR %1 IS NULL)").arg(col, p)
                         : QStringLiteral("%1 > %2").arg(col, p);
        }
        QStringList term = equal;
        term << after;
        terms << QStringLiteral("(%1)").arg(term.join(QLatin1String(" AND ")));
        if (!isKey) {
            if (v.isNull()) {
                equal << QStringLiteral("%1 IS NULL").arg(col);
            } else {
                const QString p = nextName(counter);
                values << v;
                equal << QStringLiteral("%1 = %2").arg(col, p);
            }
        }
    }
    return terms.join(QLatin1String(" OR "));
}

QVector<DataSet::Row> DataSet::runPage(const QString& extraCondition,
                                       const QVariantList& extraValues, bool backwards,
                                       int limit) const {
    QStringList order;
    for (int i = 0; i < m_orderColumns.size(); ++i)
        order << m_orderColumns[i] + ((m_orderDescending[i] != backwards) ? QStringLiteral(" DESC")
                                                                          : QStringLiteral(" ASC"));
    order << keyColumn() + (backwards ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    QString sql =
        m_textIndex.isEmpty()
            ? QStringLiteral("SELECT * FROM %1 WHERE %2").arg(m_table, baseWhere())
            : QStringLiteral("SELECT T.* FROM %1 AS F CROSS JOIN %2 AS T ON T.%3 = F.rowid "
                             "WHERE F.%4 LIKE :Par0")
                  .arg(m_textIndex, m_table, QLatin1String(kRowKey), m_textColumn);
    if (!extraCondition.isEmpty())
        sql += QStringLiteral(" AND (%1)").arg(extraCondition);
    sql += QStringLiteral(" ORDER BY %1 LIMIT %2").arg(order.join(QLatin1String(", "))).arg(limit);

    QSqlQuery q(Connection::database(connection()));
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        fail(q);
    if (m_where.contains(QLatin1String(":Par0"), Qt::CaseInsensitive))
        q.bindValue(QStringLiteral(":Par0"), m_openedParameter);
    for (int i = 0; i < extraValues.size(); ++i)
        q.bindValue(QStringLiteral(":k%1").arg(i), extraValues[i]);
    if (!q.exec())
        fail(q);
    const QSqlRecord rec = q.record();
    const int keyIndex = rec.indexOf(QString::fromLatin1(kRowKey));
    QVector<int> map;
    for (const Column& c : m_columns)
        map << rec.indexOf(c.name);
    QVector<Row> rows;
    while (q.next()) {
        Row row;
        row.key = q.value(keyIndex).toLongLong();
        row.values.reserve(map.size());
        for (int idx : map)
            row.values.push_back(q.value(idx));
        rows.push_back(std::move(row));
    }
    if (backwards)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

DataSet::Row DataSet::readRow(qint64 key) const {
    const QVector<Row> rows = runPage(QStringLiteral("%1 = :k0").arg(keyColumn()), {key}, false, 1);
    if (!rows.isEmpty())
        return rows.first();
    // A row just written may fall outside the set's condition; read it anyway.
    QSqlQuery q(Connection::database(connection()));
    q.prepare(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(m_table, QLatin1String(kRowKey)));
    q.addBindValue(key);
    if (!q.exec())
        fail(q);
    if (!q.next())
        throw ErroBanco(QStringLiteral("O registro foi excluído por outro usuário."));
    Row row;
    row.key = key;
    for (const Column& c : m_columns)
        row.values.push_back(q.value(c.name));
    return row;
}

void DataSet::setWindow(QVector<Row> rows, int pos) {
    m_window = std::move(rows);
    m_pos = m_window.isEmpty() ? -1 : std::clamp(pos, 0, int(m_window.size()) - 1);
}

void DataSet::checkActive() const {
    if (!active())
        throw ErroBanco(
            QStringLiteral("Operação não permitida: o conjunto de dados está fechado."));
}

void DataSet::checkBrowse() {
    checkActive();
    browseMode();
}

void DataSet::browseMode() {
    if (m_state == State::Edit || m_state == State::Insert) {
        if (modified())
            post();
        else
            cancel();
    }
}

void DataSet::first() {
    checkBrowse();
    if (isLive())
        setWindow(runPage({}, {}, false, kPageSize), 0);
    else
        m_pos = m_window.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_window.isEmpty();
    emit currentChanged();
}

void DataSet::last() {
    checkBrowse();
    if (isLive())
        setWindow(runPage({}, {}, true, kPageSize), kPageSize);
    else
        m_pos = int(m_window.size()) - 1;
    m_eof = true;
    m_bof = m_window.isEmpty();
    emit currentChanged();
}

void DataSet::next() {
    checkBrowse();
    if (m_window.isEmpty()) {
        m_eof = true;
        return;
    }
    if (m_pos + 1 < m_window.size()) {
        ++m_pos;
    } else {
        QVector<Row> page;
        if (isLive()) {
            QVariantList values;
            const QString cond = keysetCondition(m_window[m_pos], false, values);
            page = runPage(cond, values, false, kPageSize);
        }
        if (page.isEmpty()) {
            m_eof = true;
            m_bof = false;
            return;
        }
        setWindow(std::move(page), 0);
    }
    m_bof = m_eof = false;
    emit currentChanged();
}

void DataSet::prior() {
    checkBrowse();
    if (m_window.isEmpty()) {
        m_bof = true;
        return;
    }
    if (m_pos > 0) {
        --m_pos;
    } else {
        QVector<Row> page;
        if (isLive()) {
            QVariantList values;
            const QString cond = keysetCondition(m_window[m_pos], true, values);
            page = runPage(cond, values, true, kPageSize);
        }
        if (page.isEmpty()) {
            m_bof = true;
            m_eof = false;
            return;
        }
        const int pos = int(page.size()) - 1;
        setWindow(std::move(page), pos);
    }
    m_bof = m_eof = false;
    emit currentChanged();
}

bool DataSet::isEmpty() const {
    return m_window.isEmpty() && m_state != State::Insert;
}

int DataSet::recordCount() const {
    if (!active())
        return 0;
    if (!isLive())
        return int(m_window.size());
    QSqlQuery q(Connection::database(connection()));
    q.prepare(m_textIndex.isEmpty()
                  ? QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(m_table, baseWhere())
                  : QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 LIKE :Par0")
                        .arg(m_textIndex, m_textColumn));
    if (m_where.contains(QLatin1String(":Par0"), Qt::CaseInsensitive))
        q.bindValue(QStringLiteral(":Par0"), m_openedParameter);
    if (!q.exec() || !q.next())
        fail(q);
    return q.value(0).toInt();
}

bool DataSet::locate(const QString& field, const QVariant& value) {
    return locate(QStringList{field}, QVariantList{value});
}

bool DataSet::locate(const QStringList& fields, const QVariantList& values) {
    checkBrowse();
    if (fields.size() != values.size() || fields.isEmpty())
        throw ErroBanco(QStringLiteral("Locate: campos e valores não correspondem."));
    QVector<int> indexes;
    QVariantList stored;
    for (int i = 0; i < fields.size(); ++i) {
        const int idx = fieldIndex(fields[i]);
        if (idx < 0)
            throw ErroBanco(QStringLiteral("Campo %1 não encontrado.").arg(fields[i]));
        indexes << idx;
        stored << toStored(m_columns[idx].type, 0, values[i]);
    }
    if (isLive()) {
        QStringList conds;
        QVariantList binds;
        for (int i = 0; i < indexes.size(); ++i) {
            const Column& c = m_columns[indexes[i]];
            if (stored[i].isNull()) {
                conds << QStringLiteral("%1 IS NULL").arg(col(c.name));
            } else {
                conds << QStringLiteral("%1 = :k%2%3")
                             .arg(col(c.name))
                             .arg(binds.size())
                             .arg(c.type == FieldType::Text ? QStringLiteral(" COLLATE BINARY")
                                                            : QString());
                binds << stored[i];
            }
        }
        QVector<Row> found = runPage(conds.join(QLatin1String(" AND ")), binds, false, 1);
        if (found.isEmpty())
            return false;
        setWindow(std::move(found), 0);
    } else {
        int hit = -1;
        for (int r = 0; r < m_window.size() && hit < 0; ++r) {
            bool all = true;
            for (int i = 0; i < indexes.size() && all; ++i) {
                const QVariant& v = m_window[r].values[indexes[i]];
                all = stored[i].isNull() ? v.isNull()
                                         : displayText(m_columns[indexes[i]].type, v) ==
                                               displayText(m_columns[indexes[i]].type, stored[i]);
            }
            if (all)
                hit = r;
        }
        if (hit < 0)
            return false;
        m_pos = hit;
    }
    m_bof = m_eof = false;
    emit currentChanged();
    return true;
}

bool DataSet::locateKey(qint64 key) {
    checkBrowse();
    if (!isLive())
        return false;
    QVector<Row> found = runPage(QStringLiteral("%1 = :k0").arg(keyColumn()), {key}, false, 1);
    if (found.isEmpty())
        return false;
    setWindow(std::move(found), 0);
    m_bof = m_eof = false;
    emit currentChanged();
    return true;
}

void DataSet::append() {
    checkBrowse();
    if (!isLive())
        throw ErroBanco(QStringLiteral("Este conjunto de dados é somente leitura."));
    m_buffer = QVector<QVariant>(m_columns.size());
    m_changed = QVector<bool>(m_columns.size(), false);
    m_state = State::Insert;
    emit currentChanged();
}

void DataSet::edit() {
    checkActive();
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    if (!isLive())
        throw ErroBanco(QStringLiteral("Este conjunto de dados é somente leitura."));
    if (m_window.isEmpty()) {
        append();
        return;
    }
    m_buffer = m_window[m_pos].values;
    m_changed = QVector<bool>(m_columns.size(), false);
    m_state = State::Edit;
}

void DataSet::post() {
    checkActive();
    if (m_state != State::Edit && m_state != State::Insert)
        throw ErroBanco(QStringLiteral("O conjunto de dados não está em edição."));
    QStringList names;
    QVariantList values;
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_changed[i]) {
            names << m_columns[i].name;
            values << m_buffer[i];
        }
    }
    QSqlQuery q(Connection::database(connection()));
    if (m_state == State::Insert) {
        QString sql;
        if (names.isEmpty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_table);
        } else {
            QStringList marks;
            for (int i = 0; i < names.size(); ++i)
                marks << QStringLiteral("?");
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(m_table, names.join(','), marks.join(','));
        }
        if (!q.prepare(sql))
            fail(q);
        for (const QVariant& v : values)
            q.addBindValue(v);
        if (!q.exec())
            fail(q);
        const qint64 key = q.lastInsertId().toLongLong();
        q.finish();
        m_state = State::Browse;
        m_buffer.clear();
        setWindow({readRow(key)}, 0);
    } else {
        const qint64 key = m_window[m_pos].key;
        if (!names.isEmpty()) {
            QStringList sets;
            for (const QString& n : names)
                sets << n + QStringLiteral(" = ?");
            if (!q.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                               .arg(m_table, sets.join(','), QLatin1String(kRowKey))))
                fail(q);
            for (const QVariant& v : values)
                q.addBindValue(v);
            q.addBindValue(key);
            if (!q.exec())
                fail(q);
            q.finish();
        }
        m_state = State::Browse;
        m_buffer.clear();
        m_window[m_pos] = readRow(key);
    }
    m_bof = m_eof = false;
    emit rowsChanged();
    emit currentChanged();
}

void DataSet::cancel() {
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    m_state = State::Browse;
    m_buffer.clear();
    m_changed.clear();
    emit currentChanged();
}

void DataSet::deleteRecord() {
    checkActive();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    cancel();
    if (!isLive())
        throw ErroBanco(QStringLiteral("Este conjunto de dados é somente leitura."));
    if (m_window.isEmpty())
        throw ErroBanco(QStringLiteral("Operação não permitida: o conjunto de dados está vazio."));
    const Row removed = m_window[m_pos];
    QSqlQuery q(Connection::database(connection()));
    q.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(m_table, QLatin1String(kRowKey)));
    q.addBindValue(removed.key);
    if (!q.exec())
        fail(q);
    q.finish();
    m_window.remove(m_pos);
    if (m_pos >= m_window.size()) {
        QVariantList values;
        QVector<Row> page =
            runPage(keysetCondition(removed, false, values), values, false, kPageSize);
        if (!page.isEmpty()) {
            setWindow(std::move(page), 0);
        } else {
            values.clear();
            page = runPage(keysetCondition(removed, true, values), values, true, kPageSize);
            const int pos = int(page.size()) - 1;
            setWindow(std::move(page), pos);
        }
    }
    m_bof = m_eof = m_window.isEmpty();
    emit rowsChanged();
    emit currentChanged();
}

int DataSet::fieldIndex(const QString& name) const {
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Field DataSet::fieldByName(const QString& name) {
    checkActive();
    const int i = fieldIndex(name);
    if (i < 0)
        throw ErroBanco(QStringLiteral("Campo %1 não encontrado.").arg(name));
    return Field(this, i);
}

QStringList DataSet::fieldNames() const {
    QStringList names;
    for (const Column& c : m_columns)
        names << c.name;
    return names;
}

qint64 DataSet::currentKey() const {
    const Row* row = currentRow();
    return row ? row->key : 0;
}

bool DataSet::modified() const {
    return std::any_of(m_changed.begin(), m_changed.end(), [](bool b) { return b; });
}

QString DataSet::columnName(int index) const {
    return m_columns.value(index).name;
}

FieldType DataSet::columnType(int index) const {
    return m_columns.value(index).type;
}

int DataSet::columnSize(int index) const {
    return m_columns.value(index).size;
}

QVariant DataSet::storedValue(int index) const {
    if (m_state == State::Edit || m_state == State::Insert)
        return m_buffer.value(index);
    const Row* row = currentRow();
    return row ? row->values.value(index) : QVariant();
}

void DataSet::setStoredValue(int index, const QVariant& stored) {
    if (m_state != State::Edit && m_state != State::Insert)
        throw ErroBanco(
            QStringLiteral("O conjunto de dados não está em modo de edição ou inclusão."));
    m_buffer[index] = stored;
    m_changed[index] = true;
}

const DataSet::Row* DataSet::currentRow() const {
    if (m_pos < 0 || m_pos >= m_window.size())
        return nullptr;
    return &m_window[m_pos];
}

void DataSet::gotoRow(qint64 key, int position) {
    if (isLive()) {
        if (key != currentKey())
            locateKey(key);
        return;
    }
    checkBrowse();
    if (position >= 0 && position < m_window.size() && position != m_pos) {
        m_pos = position;
        m_bof = m_eof = false;
        emit currentChanged();
    }
}

QVector<DataSet::Row> DataSet::rowsAfter(const Row* after, int offset, int count) const {
    if (!active())
        return {};
    if (!isLive())
        return m_window.mid(offset, count);
    if (!after || offset == 0)
        return runPage({}, {}, false, count);
    QVariantList values;
    const QString cond = keysetCondition(*after, false, values);
    return runPage(cond, values, false, count);
}

} // namespace db
