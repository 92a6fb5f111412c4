#include "db/DataSet.h"

#include "Erro.h"
#include "db/Catalogo.h"
#include "db/Connection.h"
#include "db/Dialeto.h"
#include "db/ErroSqlite.h"

#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <algorithm>

namespace db {

namespace {

constexpr int kPageSize = 64;
// A slice scan reads for at most this long when opened, and aims at this long
// per slice afterwards: together with the grid's work, within one frame.
constexpr qint64 kOpenScanBudgetNs = 6'000'000;
constexpr qint64 kSliceTargetNs = 4'000'000;
int g_denseThreshold = 4096;
int g_fixedScanSlice = 0;

[[noreturn]] void fail(const QSqlQuery& q) {
    throw erroSqlite(q);
}

QString nextName(int& counter) {
    return QStringLiteral(":k%1").arg(counter++);
}

bool namesPar0(const QString& sql) {
    return sql.contains(QLatin1String(":Par0"), Qt::CaseInsensitive);
}

// The trigrams (three characters, counted as code points) of the plain runs
// of a LIKE pattern, folded the way LIKE folds case, with where they stand:
// their position and the words (runs of characters between blanks and
// wildcards) they touch.
struct Trigram {
    QString text;
    qsizetype at = 0;
    int firstWord = 0;
    int lastWord = 0;
};

QVector<Trigram> trigramsOf(const QString& pattern, const Dialeto& d) {
    const QList<uint> points = pattern.toUcs4();
    const auto separator = [](uint c) { return c == '%' || c == '_' || QChar::isSpace(c); };
    const auto wildcard = [](uint c) { return c == '%' || c == '_'; };
    QVector<int> word(points.size());
    for (qsizetype i = 0, w = 0; i < points.size(); ++i) {
        if (separator(points[i]) && (i == 0 || !separator(points[i - 1])))
            ++w;
        word[i] = int(w);
    }
    QVector<Trigram> result;
    QStringList seen;
    for (qsizetype i = 0; i + 3 <= points.size() && result.size() < 64; ++i) {
        if (wildcard(points[i]) || wildcard(points[i + 1]) || wildcard(points[i + 2]))
            continue;
        const QString t = d.foldLikeCase(
            QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData() + i), 3));
        if (seen.contains(t))
            continue;
        seen << t;
        result.push_back({t, i, word[i], word[i + 2]});
    }
    return result;
}

// Up to three trigrams: the rarest, then the rarest ones that do not overlap
// those chosen, first from other words: neighbours in one word tend to come
// together and narrow little, distant ones narrow much.
QStringList rarestTrigrams(QVector<QPair<qint64, Trigram>> ranked) {
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QVector<Trigram> chosen;
    QVector<bool> taken(ranked.size(), false);
    const auto apart = [&](const Trigram& t, bool words) {
        for (const Trigram& c : chosen) {
            const bool ok = words ? t.lastWord < c.firstWord || t.firstWord > c.lastWord
                                  : std::abs(t.at - c.at) >= 3;
            if (!ok)
                return false;
        }
        return true;
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < ranked.size() && chosen.size() < 3; ++i) {
            if (!taken[i] && (chosen.isEmpty() || apart(ranked[i].second, pass == 0))) {
                chosen << ranked[i].second;
                taken[i] = true;
            }
        }
    }
    QStringList texts;
    for (const Trigram& t : chosen)
        texts << t.text;
    return texts;
}

} // namespace

std::optional<DataSet::LiveSelect> DataSet::liveSelect(const QString& statement) {
    static const QRegularExpression re(
        QStringLiteral("^\\s*SELECT\\s+\\*\\s+FROM\\s+([A-Za-z_][A-Za-z0-9_]*)\\s*"
                       "(?:WHERE\\s+(.*?))?\\s*(?:ORDER\\s+BY\\s+(.+?))?\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(statement);
    if (!m.hasMatch())
        return std::nullopt;
    // Rows of these do not map one to one onto rows of the table.
    static const QRegularExpression unsafe(QStringLiteral("\\b(JOIN|GROUP|UNION|LIMIT|HAVING)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (unsafe.match(statement).hasMatch())
        return std::nullopt;
    LiveSelect out;
    out.table = m.captured(1);
    out.where = m.captured(2).trimmed();
    if (!m.captured(3).isEmpty()) {
        static const QRegularExpression col(
            QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*(ASC|DESC)?\\s*$"),
            QRegularExpression::CaseInsensitiveOption);
        for (const QString& part : m.captured(3).split(',')) {
            const auto c = col.match(part);
            if (!c.hasMatch())
                return std::nullopt;
            out.orderColumns << c.captured(1);
            out.descending << (c.captured(2).compare(QLatin1String("DESC"), Qt::CaseInsensitive) ==
                               0);
        }
    }
    return out;
}

void DataSet::setDenseThreshold(int matches) {
    g_denseThreshold = std::max(1, matches);
}

int DataSet::denseThreshold() {
    return g_denseThreshold;
}

void DataSet::setFixedScanSlice(int keys) {
    g_fixedScanSlice = std::max(0, keys);
}

QString DataSet::planName() const {
    switch (m_plan) {
    case Plan::PrefixByIndex:
        return QStringLiteral("prefix by index");
    case Plan::PrefixByTable:
        return QStringLiteral("prefix by table");
    case Plan::Trigrams:
        return QStringLiteral("trigrams");
    case Plan::Scan:
        return QStringLiteral("scan");
    default:
        return QStringLiteral("ordinary");
    }
}

DataSet::DataSet(QObject* parent) : QObject(parent) {}

DataSet::~DataSet() = default;

QString DataSet::baseWhere() const {
    return m_where.isEmpty() ? QStringLiteral("1") : QStringLiteral("(%1)").arg(m_where);
}

QString DataSet::wrapped() const {
    static const QRegularExpression trailing(QStringLiteral(";\\s*$"));
    QString statement = m_openedStatement;
    statement.remove(trailing);
    return QStringLiteral("(\n%1\n)").arg(statement);
}

void DataSet::bindParameter(QSqlQuery& q, const QString& sql) const {
    if (namesPar0(sql))
        q.bindValue(QStringLiteral(":Par0"), m_openedParameter);
}

[[noreturn]] void DataSet::readOnly() const {
    throw ErroBanco(QStringLiteral("Este conjunto de dados é somente leitura (só \"SELECT * FROM "
                                   "<tabela>\" com WHERE e ORDER BY opcionais grava na tabela): %1")
                        .arg(m_openedStatement.simplified()));
}

// A live "<column> LIKE :Par0" set in the table's order reads its pages by the
// cheapest way that still yields exactly the LIKE's rows in key order.
void DataSet::choosePlan() {
    m_plan = Plan::Ordinary;
    m_planIndex.clear();
    m_planColumn.clear();
    m_match.clear();
    m_knownEmpty = false;
    if (!m_orderColumns.isEmpty() || m_openedParameter.typeId() != QMetaType::QString)
        return;
    static const QRegularExpression like(
        QStringLiteral(
            "^\\(?\\s*\\(?\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*\\)?\\s+LIKE\\s+:Par0\\s*\\)?$"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = like.match(m_where);
    if (!m.hasMatch() || fieldIndex(m.captured(1)) < 0)
        return;
    const QString column = m_columns[fieldIndex(m.captured(1))].name;
    const QString pattern = m_openedParameter.toString();
    const QString conn = connection();
    Dialeto& d = Dialeto::of(conn);
    static const QRegularExpression wildcard(QStringLiteral("[%_]"));

    const qsizetype firstWildcard = pattern.indexOf(wildcard);
    if (firstWildcard != 0 && !pattern.isEmpty()) {
        const QString index = Catalogo::of(conn).prefixIndex(m_table, column);
        if (!index.isEmpty()) {
            // Count through the index, stopping at the bound: cheap either way.
            const QString sql = QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM %1 WHERE %2 "
                                               "LIMIT %3)")
                                    .arg(d.tableWithIndex(m_table, index), baseWhere())
                                    .arg(g_denseThreshold);
            QSqlQuery q(Connection::database(conn));
            q.setForwardOnly(true);
            if (!q.prepare(sql))
                fail(q);
            bindParameter(q, sql);
            if (!q.exec() || !q.next())
                fail(q);
            m_planIndex = index;
            m_planColumn = column;
            m_knownEmpty = q.value(0).toInt() == 0;
            m_plan =
                q.value(0).toInt() < g_denseThreshold ? Plan::PrefixByIndex : Plan::PrefixByTable;
            return;
        }
    }

    QStringList runs;
    for (const QString& run : pattern.split(wildcard, Qt::SkipEmptyParts))
        if (run.toUcs4().size() >= 3)
            runs << run;
    const QString index =
        runs.isEmpty() ? QString() : Catalogo::of(conn).trigramIndex(m_table, column);
    if (!index.isEmpty()) {
        QStringList chosen = runs; // without counts: every run as a phrase
        const QString counts = Catalogo::of(conn).trigramCounts(index);
        if (!counts.isEmpty()) {
            const QVector<Trigram> trigrams = trigramsOf(pattern, d);
            QStringList marks;
            for (int i = 0; i < trigrams.size(); ++i)
                marks << QStringLiteral("?");
            QSqlQuery q(Connection::database(conn));
            q.setForwardOnly(true);
            if (!q.prepare(QStringLiteral("SELECT Trigrama, N FROM %1 WHERE Trigrama IN (%2)")
                               .arg(counts, marks.join(QLatin1Char(',')))))
                fail(q);
            for (const Trigram& t : trigrams)
                q.addBindValue(t.text);
            if (!q.exec())
                fail(q);
            QHash<QString, qint64> seen;
            while (q.next())
                seen.insert(q.value(0).toString(), q.value(1).toLongLong());
            QVector<QPair<qint64, Trigram>> ranked;
            for (const Trigram& t : trigrams)
                ranked.push_back({seen.value(t.text, 0), t}); // absent: in no row
            chosen = rarestTrigrams(ranked);
        }
        m_plan = Plan::Trigrams;
        m_planIndex = index;
        m_planColumn = column;
        m_match = d.trigramMatch(chosen);
        return;
    }
    // No index can narrow the pattern: scan, in slices.
    m_plan = Plan::Scan;
    m_planColumn = column;
}

void DataSet::open() {
    if (active())
        return;
    const QString statement = selectStatement();
    if (statement.trimmed().isEmpty())
        throw ErroBanco(QStringLiteral("Nenhum comando SQL foi definido."));
    m_table.clear();
    m_where.clear();
    m_orderColumns.clear();
    m_orderDescending.clear();
    m_plan = Plan::Ordinary;
    m_scanning = false;
    ++m_scanGeneration;
    m_openedStatement = statement;
    m_openedParameter = parameter();
    m_windowStart = 0;
    // Read the first page before calling the set open: a statement the
    // database rejects leaves it closed.
    if (const auto live = liveSelect(statement)) {
        m_table = live->table;
        m_where = live->where;
        m_orderColumns = live->orderColumns;
        m_orderDescending = live->descending;
        readStructure();
        choosePlan();
        if (m_plan == Plan::Scan) {
            startScan();
        } else {
            QVector<Row> first =
                m_knownEmpty ? QVector<Row>() : pageFrom(nullptr, false, kPageSize);
            m_atEnd = first.size() < kPageSize;
            setWindow(std::move(first), 0);
        }
    } else {
        static const QRegularExpression select(QStringLiteral("^\\s*(SELECT|WITH|VALUES)\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
        if (!select.match(statement).hasMatch())
            throw ErroBanco(
                QStringLiteral("O comando não devolve linhas; execute-o em vez de abri-lo: %1")
                    .arg(statement.simplified()));
        readReadOnlyStructure();
        QVector<Row> first = readOnlyPage(0, kPageSize);
        // Columns of expressions have no declared type: the values tell.
        for (int c = 0; c < m_columns.size(); ++c) {
            if (m_columns[c].size != -1)
                continue;
            m_columns[c].size = 0;
            for (const Row& r : first) {
                const QVariant& v = r.values[c];
                if (v.isNull())
                    continue;
                const int t = v.typeId();
                if (t == QMetaType::LongLong || t == QMetaType::Int || t == QMetaType::UInt ||
                    t == QMetaType::ULongLong)
                    m_columns[c].type = FieldType::Integer;
                else if (t == QMetaType::Double)
                    m_columns[c].type = FieldType::Float;
                break;
            }
        }
        m_atEnd = first.size() < kPageSize;
        setWindow(std::move(first), 0);
    }
    m_state = State::Browse;
    m_atStart = true;
    m_bof = true;
    m_eof = m_window.isEmpty();
    emit rowsChanged();
    emit currentChanged();
    if (m_scanning)
        QTimer::singleShot(0, this, [this, g = m_scanGeneration] { continueScan(g); });
}

void DataSet::close() {
    m_scanning = false;
    ++m_scanGeneration;
    if (!active())
        return;
    m_state = State::Inactive;
    m_window.clear();
    m_pos = -1;
    m_bof = m_eof = true;
    m_atStart = m_atEnd = false;
    m_buffer.clear();
    m_changed.clear();
    emit rowsChanged();
    emit currentChanged();
}

void DataSet::refresh() {
    if (!active())
        return;
    browseMode();
    finishScan();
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

void DataSet::readStructure() {
    const QVector<Dialeto::Column> columns = Catalogo::of(connection()).tableColumns(m_table);
    m_columns.clear();
    bool hasKey = false;
    for (const Dialeto::Column& c : columns) {
        if (c.name.compare(QLatin1String(kRowKey), Qt::CaseInsensitive) == 0) {
            hasKey = true;
            continue;
        }
        Column col;
        col.name = c.name;
        col.type = typeFromDeclaration(c.declaration, &col.size);
        m_columns.push_back(col);
    }
    if (m_columns.isEmpty())
        throw ErroBanco(QStringLiteral("Tabela %1 não encontrada.").arg(m_table));
    if (!hasKey)
        throw ErroBanco(QStringLiteral("A tabela %1 não tem a chave de identidade.").arg(m_table));
    for (const QString& c : m_orderColumns)
        if (fieldIndex(c) < 0)
            throw ErroBanco(QStringLiteral("Campo %1 não encontrado.").arg(c));
}

// Read-only columns keep the type their source column declares (dates stay
// dates); expressions are typed by their values (size -1 marks them).
void DataSet::readReadOnlyStructure() {
    m_columns.clear();
    for (const Dialeto::Column& c :
         Catalogo::of(connection()).statementColumns(m_openedStatement)) {
        Column col;
        col.name = c.name;
        if (c.declaration.isEmpty())
            col.size = -1;
        else
            col.type = typeFromDeclaration(c.declaration, &col.size);
        m_columns.push_back(col);
    }
}

QString DataSet::keysetCondition(const Row& from, bool backwards, QVariantList& values) const {
    // (c1 after v1) OR (c1 = v1 AND c2 after v2) OR ... ending with the identity
    // key, with NULL where the engine sorts it.
    const bool nullIsLow = Dialeto::of(connection()).nullsFirst();
    int counter = 0;
    QStringList terms;
    QStringList equal;
    for (int i = 0; i <= m_orderColumns.size(); ++i) {
        const bool isKey = i == m_orderColumns.size();
        const QString col = isKey ? QString::fromLatin1(kRowKey) : m_orderColumns[i];
        const QVariant v = isKey ? QVariant(from.key) : from.values[fieldIndex(m_orderColumns[i])];
        const bool down = (isKey ? false : m_orderDescending[i]) != backwards;
        QString after;
        if (v.isNull()) {
            after = (down == nullIsLow) ? QStringLiteral("0")
                                        : QStringLiteral("%1 IS NOT NULL").arg(col);
        } else {
            const QString p = nextName(counter);
            values << v;
            after = QStringLiteral("%1 %2 %3")
                        .arg(col, down ? QStringLiteral("<") : QStringLiteral(">"), p);
            if (down == nullIsLow)
                after = QStringLiteral("(%1 OR %2 IS NULL)").arg(after, col);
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

QVector<DataSet::Row> DataSet::readRows(QSqlQuery& q, bool live) const {
    const QSqlRecord rec = q.record();
    const int keyIndex = live ? rec.indexOf(QString::fromLatin1(kRowKey)) : -1;
    QVector<int> map;
    if (live) {
        for (const Column& c : m_columns)
            map << rec.indexOf(c.name);
    } else {
        for (int i = 0; i < m_columns.size(); ++i)
            map << i;
    }
    QVector<Row> rows;
    while (q.next()) {
        Row row;
        if (keyIndex >= 0)
            row.key = q.value(keyIndex).toLongLong();
        row.values.reserve(map.size());
        for (int idx : map)
            row.values.push_back(q.value(idx));
        rows.push_back(std::move(row));
    }
    return rows;
}

QVector<DataSet::Row> DataSet::runPage(const QString& extraCondition,
                                       const QVariantList& extraValues, bool backwards,
                                       int limit) const {
    QStringList order;
    for (int i = 0; i < m_orderColumns.size(); ++i)
        order << m_orderColumns[i] + ((m_orderDescending[i] != backwards) ? QStringLiteral(" DESC")
                                                                          : QStringLiteral(" ASC"));
    order << QLatin1String(kRowKey) +
                 (backwards ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2").arg(m_table, baseWhere());
    if (!extraCondition.isEmpty())
        sql += QStringLiteral(" AND (%1)").arg(extraCondition);
    sql += QStringLiteral(" ORDER BY %1 LIMIT %2").arg(order.join(QLatin1String(", "))).arg(limit);

    QSqlQuery q(Connection::database(connection()));
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        fail(q);
    bindParameter(q, m_where);
    for (int i = 0; i < extraValues.size(); ++i)
        q.bindValue(QStringLiteral(":k%1").arg(i), extraValues[i]);
    if (!q.exec())
        fail(q);
    QVector<Row> rows = readRows(q, true);
    if (backwards)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

QVector<DataSet::Row> DataSet::pageFrom(const Row* from, bool backwards, int limit) const {
    if (m_plan == Plan::PrefixByIndex || m_plan == Plan::PrefixByTable || m_plan == Plan::Trigrams)
        return planPage(from, backwards, limit);
    if (!from)
        return runPage({}, {}, backwards, limit);
    QVariantList values;
    const QString cond = keysetCondition(*from, backwards, values);
    return runPage(cond, values, backwards, limit);
}

// A page of a planned LIKE set (table order, so the keyset is the key alone).
QVector<DataSet::Row> DataSet::planPage(const Row* from, bool backwards, int limit) const {
    const Dialeto& d = Dialeto::of(connection());
    const QString key = QString::fromLatin1(kRowKey);
    const QString dir = backwards ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    const QString op = backwards ? QStringLiteral(" < ") : QStringLiteral(" > ");
    QString sql;
    switch (m_plan) {
    case Plan::PrefixByIndex: {
        // The index holds the key: the matching keys are ordered without
        // reading a row, and only the page's rows are read.
        QString inner = QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                            .arg(key, d.tableWithIndex(m_table, m_planIndex), baseWhere());
        if (from)
            inner += QStringLiteral(" AND ") + key + op + QStringLiteral(":k0");
        inner += QStringLiteral(" ORDER BY %1%2 LIMIT %3").arg(key, dir).arg(limit);
        sql = QStringLiteral("SELECT * FROM %1 WHERE %2 IN (%3) ORDER BY %2%4")
                  .arg(m_table, key, inner, dir);
        break;
    }
    case Plan::PrefixByTable:
        // Matches are dense: walking the table in key order fills the page soon.
        sql = QStringLiteral("SELECT * FROM %1 WHERE %2")
                  .arg(d.tableWithoutIndex(m_table), baseWhere());
        if (from)
            sql += QStringLiteral(" AND ") + key + op + QStringLiteral(":k0");
        sql += QStringLiteral(" ORDER BY %1%2 LIMIT %3").arg(key, dir).arg(limit);
        break;
    default: {
        // Candidates by the rarest trigrams, in key order; the LIKE decides.
        const QString fk = d.trigramKey();
        sql = QStringLiteral("SELECT T.* FROM %1 AND T.%2 LIKE :Par0")
                  .arg(d.trigramJoin(m_table, m_planIndex), m_planColumn);
        if (from)
            sql += QStringLiteral(" AND ") + fk + op + QStringLiteral(":k0");
        sql += QStringLiteral(" ORDER BY %1%2 LIMIT %3").arg(fk, dir).arg(limit);
        break;
    }
    }
    QSqlQuery q(Connection::database(connection()));
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        fail(q);
    q.bindValue(QStringLiteral(":Par0"), m_openedParameter);
    if (m_plan == Plan::Trigrams)
        q.bindValue(QStringLiteral(":Match"), m_match);
    if (from)
        q.bindValue(QStringLiteral(":k0"), from->key);
    if (!q.exec())
        fail(q);
    QVector<Row> rows = readRows(q, true);
    if (backwards)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

QVector<DataSet::Row> DataSet::readOnlyPage(qint64 offset, int count) const {
    const QString sql =
        QStringLiteral("SELECT * FROM %1 LIMIT %2 OFFSET %3").arg(wrapped()).arg(count).arg(offset);
    QSqlQuery q(Connection::database(connection()));
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        fail(q);
    bindParameter(q, m_openedStatement);
    if (!q.exec())
        fail(q);
    return readRows(q, false);
}

DataSet::Row DataSet::readRow(qint64 key) const {
    const QVector<Row> rows =
        runPage(QStringLiteral("%1 = :k0").arg(QLatin1String(kRowKey)), {key}, false, 1);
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

// Slice scan: the key range is read in slices sized to a few milliseconds
// each, until the first page is full or the range is done. What it has not
// reached is read by ordinary pages when somebody moves there.
void DataSet::startScan() {
    QSqlQuery q(Connection::database(connection()));
    if (!q.exec(QStringLiteral("SELECT MAX(%1) FROM %2").arg(QLatin1String(kRowKey), m_table)) ||
        !q.next())
        fail(q);
    m_scanEnd = q.value(0).toLongLong();
    m_scanFrom = 0;
    m_window.clear();
    m_pos = -1;
    m_atEnd = false;
    m_scanning = m_scanEnd > 0;
    m_atEnd = !m_scanning;
    QElapsedTimer t;
    t.start();
    try {
        // Another slice only when it should still end within the budget.
        qint64 last = 0;
        do {
            const qint64 before = t.nsecsElapsed();
            scanSlice();
            last = t.nsecsElapsed() - before;
        } while (m_scanning && g_fixedScanSlice == 0 &&
                 t.nsecsElapsed() + last < kOpenScanBudgetNs);
    } catch (...) {
        m_scanning = false;
        throw;
    }
}

void DataSet::scanSlice() {
    const qint64 slice = g_fixedScanSlice > 0 ? g_fixedScanSlice : m_scanSlice;
    const qint64 to = std::min(m_scanEnd, m_scanFrom + slice);
    const int need = kPageSize - int(m_window.size());
    QElapsedTimer t;
    t.start();
    QVector<Row> rows =
        runPage(QStringLiteral("%1 > :k0 AND %1 <= :k1").arg(QLatin1String(kRowKey)),
                {m_scanFrom, to}, false, need);
    const bool hadRows = !m_window.isEmpty();
    const bool full = rows.size() == need;
    // Size the next slice by the keys this one covered per unit of time,
    // growing at most fourfold at a time. A slice that stopped at a full page
    // did not cover its range and tells nothing.
    if (!full) {
        const qint64 ns = std::max<qint64>(t.nsecsElapsed(), 1);
        const qint64 covered = std::max<qint64>(to - m_scanFrom, 1);
        m_scanSlice = std::clamp<qint64>(covered * kSliceTargetNs / ns, 1024,
                                         std::min<qint64>(m_scanSlice * 4, 1 << 20));
    }
    m_window += rows;
    if (full) {
        m_scanFrom = m_window.last().key;
        m_scanning = false;
        m_atEnd = false;
    } else {
        m_scanFrom = to;
        if (to >= m_scanEnd) {
            m_scanning = false;
            m_atEnd = true;
        }
    }
    if (!hadRows && !m_window.isEmpty()) {
        m_pos = 0;
        m_bof = true;
        m_eof = false;
    }
}

void DataSet::continueScan(int generation) {
    if (generation != m_scanGeneration || !m_scanning || !active())
        return;
    const bool hadRows = !m_window.isEmpty();
    try {
        scanSlice();
    } catch (const Erro& e) {
        m_scanning = false;
        emit rowsAppended();
        emit scanFailed(e.mensagem());
        return;
    } catch (const std::exception& e) {
        m_scanning = false;
        emit rowsAppended();
        emit scanFailed(QString::fromUtf8(e.what()));
        return;
    }
    const int mine = m_scanGeneration;
    if (m_scanning)
        QTimer::singleShot(0, this, [this, mine] { continueScan(mine); });
    emit rowsAppended();
    if (!hadRows && !m_window.isEmpty() && generation == m_scanGeneration)
        emit currentChanged();
}

void DataSet::finishScan() {
    if (!m_scanning)
        return;
    m_scanning = false;
    ++m_scanGeneration;
    const bool found = m_window.isEmpty();
    if (found) {
        QVector<Row> rows = runPage(QStringLiteral("%1 > :k0").arg(QLatin1String(kRowKey)),
                                    {m_scanFrom}, false, kPageSize);
        m_atEnd = rows.size() < kPageSize;
        setWindow(std::move(rows), 0);
        m_bof = true;
        m_eof = m_window.isEmpty();
    } else {
        m_atEnd = false; // the rest comes by ordinary pages
    }
    emit rowsAppended();
    if (found && !m_window.isEmpty())
        emit currentChanged();
}

void DataSet::checkActive() const {
    if (!active())
        throw ErroBanco(
            QStringLiteral("Operação não permitida: o conjunto de dados está fechado."));
}

void DataSet::checkBrowse() {
    checkActive();
    browseMode();
    finishScan();
}

void DataSet::browseMode() {
    if (m_state == State::Edit || m_state == State::Insert) {
        if (modified())
            post();
        else
            cancel();
    }
}

bool DataSet::eof() const {
    // Nothing found yet tells nothing about the end: read on until a row is.
    if (m_scanning && m_window.isEmpty())
        const_cast<DataSet*>(this)->finishScan();
    return m_eof;
}

void DataSet::first() {
    checkBrowse();
    QVector<Row> page = isLive() ? pageFrom(nullptr, false, kPageSize) : readOnlyPage(0, kPageSize);
    m_windowStart = 0;
    m_atStart = true;
    m_atEnd = page.size() < kPageSize;
    setWindow(std::move(page), 0);
    m_bof = true;
    m_eof = m_window.isEmpty();
    emit currentChanged();
}

void DataSet::last() {
    checkBrowse();
    if (isLive()) {
        QVector<Row> page = pageFrom(nullptr, true, kPageSize);
        m_atStart = page.size() < kPageSize;
        setWindow(std::move(page), kPageSize);
    } else {
        const qint64 start = std::max(0, recordCount() - kPageSize);
        QVector<Row> page = readOnlyPage(start, kPageSize);
        m_windowStart = start;
        m_atStart = start == 0;
        setWindow(std::move(page), kPageSize);
    }
    m_atEnd = true;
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
        if (!m_atEnd)
            page = isLive() ? pageFrom(&m_window[m_pos], false, kPageSize)
                            : readOnlyPage(m_windowStart + m_window.size(), kPageSize);
        if (page.isEmpty()) {
            m_atEnd = true;
            m_eof = true;
            m_bof = false;
            return;
        }
        m_windowStart += m_window.size();
        m_atStart = false;
        m_atEnd = page.size() < kPageSize;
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
        qint64 start = 0;
        if (!m_atStart) {
            if (isLive()) {
                page = pageFrom(&m_window[m_pos], true, kPageSize);
            } else {
                start = std::max<qint64>(0, m_windowStart - kPageSize);
                page = readOnlyPage(start, int(m_windowStart - start));
            }
        }
        if (page.isEmpty()) {
            m_atStart = true;
            m_bof = true;
            m_eof = false;
            return;
        }
        m_windowStart = start;
        m_atStart = isLive() ? page.size() < kPageSize : start == 0;
        m_atEnd = false;
        const int pos = int(page.size()) - 1;
        setWindow(std::move(page), pos);
    }
    m_bof = m_eof = false;
    emit currentChanged();
}

bool DataSet::isEmpty() const {
    if (m_scanning && m_window.isEmpty())
        const_cast<DataSet*>(this)->finishScan();
    return m_window.isEmpty() && m_state != State::Insert;
}

int DataSet::recordCount() const {
    if (!active())
        return 0;
    QString sql;
    if (!isLive())
        sql = QStringLiteral("SELECT COUNT(*) FROM %1").arg(wrapped());
    else if (m_plan == Plan::Trigrams)
        sql = QStringLiteral("SELECT COUNT(*) FROM %1 AND T.%2 LIKE :Par0")
                  .arg(Dialeto::of(connection()).trigramJoin(m_table, m_planIndex), m_planColumn);
    else
        sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(m_table, baseWhere());
    QSqlQuery q(Connection::database(connection()));
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        fail(q);
    bindParameter(q, isLive() ? m_where : m_openedStatement);
    if (m_plan == Plan::Trigrams && isLive())
        q.bindValue(QStringLiteral(":Match"), m_match);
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
        const QString exact = Dialeto::of(connection()).exactComparison();
        QStringList conds;
        QVariantList binds;
        for (int i = 0; i < indexes.size(); ++i) {
            const Column& c = m_columns[indexes[i]];
            if (stored[i].isNull()) {
                conds << QStringLiteral("%1 IS NULL").arg(c.name);
            } else {
                conds << QStringLiteral("%1 = :k%2%3")
                             .arg(c.name)
                             .arg(binds.size())
                             .arg(c.type == FieldType::Text ? exact : QString());
                binds << stored[i];
            }
        }
        QVector<Row> found = runPage(conds.join(QLatin1String(" AND ")), binds, false, 1);
        if (found.isEmpty())
            return false;
        m_atStart = m_atEnd = false;
        setWindow(std::move(found), 0);
    } else {
        // Read-only rows have no key: look through them a page at a time.
        const auto matches = [&](const Row& row) {
            for (int i = 0; i < indexes.size(); ++i) {
                const QVariant& v = row.values[indexes[i]];
                const FieldType t = m_columns[indexes[i]].type;
                if (stored[i].isNull()
                        ? !v.isNull()
                        : v.isNull() || displayText(t, v) != displayText(t, stored[i]))
                    return false;
            }
            return true;
        };
        constexpr int kLookPage = 256;
        for (qint64 start = 0;; start += kLookPage) {
            QVector<Row> page = readOnlyPage(start, kLookPage);
            for (int r = 0; r < page.size(); ++r) {
                if (matches(page[r])) {
                    m_windowStart = start;
                    m_atStart = start == 0;
                    m_atEnd = page.size() < kLookPage;
                    setWindow(std::move(page), r);
                    m_bof = m_eof = false;
                    emit currentChanged();
                    return true;
                }
            }
            if (page.size() < kLookPage)
                return false;
        }
    }
    m_bof = m_eof = false;
    emit currentChanged();
    return true;
}

bool DataSet::locateKey(qint64 key) {
    checkBrowse();
    if (!isLive())
        return false;
    QVector<Row> found =
        runPage(QStringLiteral("%1 = :k0").arg(QLatin1String(kRowKey)), {key}, false, 1);
    if (found.isEmpty())
        return false;
    m_atStart = m_atEnd = false;
    setWindow(std::move(found), 0);
    m_bof = m_eof = false;
    emit currentChanged();
    return true;
}

void DataSet::append() {
    checkBrowse();
    if (!isLive())
        readOnly();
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
        readOnly();
    finishScan();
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
        const qint64 key = Dialeto::of(connection()).insertedKey(q);
        q.finish();
        m_state = State::Browse;
        m_buffer.clear();
        m_atStart = m_atEnd = false;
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
        readOnly();
    finishScan();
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
        QVector<Row> page = m_atEnd ? QVector<Row>() : pageFrom(&removed, false, kPageSize);
        if (!page.isEmpty()) {
            m_atStart = false;
            m_atEnd = page.size() < kPageSize;
            setWindow(std::move(page), 0);
        } else {
            page = pageFrom(&removed, true, kPageSize);
            m_atStart = page.size() < kPageSize;
            m_atEnd = true;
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
    return std::max(0, m_columns.value(index).size);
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

bool DataSet::leadingRows(QVector<Row>& rows, bool& complete) const {
    complete = false;
    if (!active() || !m_atStart)
        return false;
    rows = m_window;
    complete = m_atEnd && !m_scanning;
    return true;
}

int DataSet::currentPosition() const {
    if (isLive() || m_pos < 0)
        return -1;
    return int(m_windowStart + m_pos);
}

void DataSet::gotoRow(qint64 key, int position) {
    if (isLive()) {
        if (key == currentKey())
            return;
        // A row already read is made current without a query (and without
        // stopping a slice scan that is still filling the grid).
        for (int i = 0; i < m_window.size(); ++i) {
            if (m_window[i].key == key) {
                checkActive();
                browseMode();
                m_pos = i;
                m_bof = m_eof = false;
                emit currentChanged();
                return;
            }
        }
        locateKey(key);
        return;
    }
    checkBrowse();
    if (position < 0 || position == currentPosition())
        return;
    if (position >= m_windowStart && position < m_windowStart + m_window.size()) {
        m_pos = int(position - m_windowStart);
    } else {
        QVector<Row> page = readOnlyPage(position, kPageSize);
        if (page.isEmpty())
            return;
        m_windowStart = position;
        m_atStart = position == 0;
        m_atEnd = page.size() < kPageSize;
        setWindow(std::move(page), 0);
    }
    m_bof = m_eof = false;
    emit currentChanged();
}

QVector<DataSet::Row> DataSet::rowsAfter(const Row* after, int offset, int count) const {
    if (!active())
        return {};
    if (!isLive())
        return readOnlyPage(offset, count);
    return pageFrom(offset == 0 ? nullptr : after, false, count);
}

} // namespace db
