/*
 * Moves a cursor over the rows of a SQL statement while holding just a window of them in memory.
 * Opening sorts the statement into one of two kinds: a plain selection on a table, which is live,
 * paged by key and writable, or anything else that returns rows, which is read-only and paged by
 * offset. Movement shifts the position inside the window and reads a neighbouring page when it
 * runs off an edge. Edits gather in a separate buffer until they are posted, and moving away posts
 * or drops them first. A slice scan may still be filling the first page from the event loop, so
 * operations that need a settled window end it beforehand. Change notices pass through one gate
 * that a batch can hold back.
 */
#include "db/DataSet.h"

#include "Erro.h"
#include "db/Connection.h"
#include "db/Dialeto.h"
#include "db/Execucao.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <algorithm>

namespace db {

namespace {

// A page shorter than this marks the end of the set. A set of exactly 64 rows fills its page, so
// its end is discovered by the next read, which comes back empty.
constexpr int kPageSize = 64;

} // namespace

QString DataSet::planName() const {
    return m_plan ? m_plan->nome() : QStringLiteral("ordinary");
}

DataSet::DataSet(QObject* parent) : QObject(parent) {}

DataSet::~DataSet() = default;

// The parentheses keep an OR inside the condition together when more is added: "A = 1 OR B = 2"
// becomes "(A = 1 OR B = 2) AND (...)". Without a condition, "1 = 1" gives the added AND something
// to follow.
QString DataSet::baseWhere() const {
    return m_where.isEmpty() ? QStringLiteral("1 = 1") : QStringLiteral("(%1)").arg(m_where);
}

// The SQL is just searched for :Par0, so that a statement without the marker gets no stray
// binding. The value is the one kept at opening, which keeps later pages consistent with the
// first.
Vinculos DataSet::withParameter(const QString& sql, Vinculos values) const {
    if (nomeiaPar0(sql))
        values.push_back({QStringLiteral(":Par0"), m_openedParameter});
    return values;
}

[[noreturn]] void DataSet::readOnly() const {
    throw ErroBanco(QStringLiteral("Este conjunto de dados é somente leitura (só \"SELECT * FROM "
                                   "<tabela>\" com WHERE e ORDER BY opcionais grava na tabela): %1")
                        .arg(m_openedStatement.simplified()));
}

// A live "<column> LIKE :Par0" set in the table's order reads its pages by the
// cheapest way that still yields exactly the LIKE's rows in key order.
void DataSet::choosePlan() {
    // Without a plan the set reads ordinary pages, which is where every early return below leaves
    // it.
    m_plan.reset();
    if (!m_order.colunas.isEmpty() || m_openedParameter.typeId() != QMetaType::QString)
        return;
    // No LIKE column, or one the table does not have, gives -1 and ends the choice. It needs
    // m_columns, so open fills them before calling here.
    const int column = fieldIndex(PlanoBusca::colunaDoLike(m_where));
    if (column < 0)
        return;
    m_plan = PlanoBusca::escolhe(connection(), m_table, m_columns[column].nome,
                                 m_openedParameter.toString());
}

// Does nothing on a set already open. The state turns to Browse near the end, so an exception on
// the way leaves the set closed.
void DataSet::open() {
    if (active())
        return;
    const QString statement = selectStatement();
    if (statement.trimmed().isEmpty())
        throw ErroBanco(QStringLiteral("Nenhum comando SQL foi definido."));
    m_table.clear();
    m_where.clear();
    m_order = {};
    m_columns.clear();
    m_plan.reset();
    m_varredura.para();
    // Timers queued by an earlier scan carry the old number and return without reading when they
    // fire.
    ++m_scanGeneration;
    // The statement and parameter are kept as they are now: later pages, counts and row reads use
    // these copies, whatever the set is given afterwards.
    m_openedStatement = statement;
    m_openedParameter = parameter();
    m_windowStart = 0;
    // Read the first page before calling the set open: a statement the
    // database rejects leaves it closed.
    if (const auto live = selecaoViva(statement)) {
        m_table = live->tabela;
        m_where = live->condicao;
        m_order = {live->colunasOrdem, live->descendente, Dialeto::of(connection()).nullsFirst()};
        m_columns = colunasDaTabela(connection(), m_table);
        // An unknown ORDER BY column is refused here, because pageFrom later uses its index in the
        // row without checking for -1.
        for (const QString& c : m_order.colunas)
            requiredField(c);
        choosePlan();
        if (m_plan && m_plan->porVarredura()) {
            startScan();
        } else {
            // A plan that can match nothing needs no query: the empty page is shorter than
            // kPageSize, so m_atEnd comes out true.
            QVector<Row> first =
                m_plan && m_plan->vazio() ? QVector<Row>() : pageFrom(nullptr, false, kPageSize);
            m_atEnd = first.size() < kPageSize;
            setWindow(std::move(first), 0);
        }
    } else {
        if (!devolveLinhas(statement))
            throw ErroBanco(
                QStringLiteral("O comando não devolve linhas; execute-o em vez de abri-lo: %1")
                    .arg(statement.simplified()));
        // The columns come before the first page, since readRows picks the values of a read-only
        // row by counting them.
        m_columns = colunasDoComando(connection(), m_openedStatement);
        QVector<Row> first = readOnlyPage(0, kPageSize);
        QVector<QVector<QVariant>> values;
        for (const Row& r : first)
            values << r.values.toVector();
        // Expression columns get their types with the help of the first page's values, so this has
        // to wait for that page and come before the notices below.
        tipaExpressoes(m_columns, values);
        m_atEnd = first.size() < kPageSize;
        setWindow(std::move(first), 0);
    }
    m_state = State::Browse;
    m_atStart = true;
    m_bof = true;
    m_eof = m_window.isEmpty();
    avisa(AvisoLinhas);
    avisa(AvisoAtual);
    // The rest of the scan runs slice by slice from the event loop, leaving the interface
    // responsive. Having this object as context drops the call if the set is destroyed first.
    if (scanning())
        QTimer::singleShot(0, this, [this, g = m_scanGeneration] { continueScan(g); });
}

// Discards an edit in progress without posting it.
void DataSet::close() {
    // Comes before the check for an open set: an opening that failed after its scan began is still
    // marked inactive.
    m_varredura.para();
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
    avisa(AvisoLinhas);
    avisa(AvisoAtual);
}

// Runs several changes and sends their notices once at the end. Batches may nest: the counter
// returns to zero with the outermost one, which is when the notices go out.
void DataSet::emLote(const std::function<void()>& mudancas) {
    ++m_lotes;
    try {
        mudancas();
    } catch (...) {
        --m_lotes;
        // Changes made before the failure did happen, so their notices are sent before the
        // exception goes on.
        avisaPendentes();
        throw;
    }
    --m_lotes;
    avisaPendentes();
}

// Inside a batch the notice becomes a bit in m_avisosPendentes, so ten moves end as one
// currentChanged. It is const because finishScan, reached from eof and isEmpty, sends notices too.
void DataSet::avisa(Aviso aviso) const {
    if (m_lotes > 0) {
        m_avisosPendentes |= aviso;
        return;
    }
    switch (aviso) {
    case AvisoLinhas:
        emit const_cast<DataSet*>(this)->rowsChanged();
        break;
    case AvisoAtual:
        emit currentChanged();
        break;
    case AvisoAcrescimo:
        emit rowsAppended();
        break;
    }
}

void DataSet::avisaPendentes() {
    if (m_lotes > 0 || m_avisosPendentes == 0)
        return;
    // Emptied before anything is emitted, so that notices held by a batch started in a slot are
    // not mixed with these.
    const quint8 pendentes = std::exchange(m_avisosPendentes, 0);
    // A reload takes in the rows a scan added.
    if (pendentes & AvisoLinhas)
        avisa(AvisoLinhas);
    else if (pendentes & AvisoAcrescimo)
        avisa(AvisoAcrescimo);
    if (pendentes & AvisoAtual)
        avisa(AvisoAtual);
}

// Posts or drops a pending edit, then reads again. A live set tries to stay on its current row; a
// read-only one has no key to return to, so it is reopened at its first row.
void DataSet::refresh() {
    if (!active())
        return;
    browseMode();
    finishScan();
    // Taken after browseMode, because posting an insert is what gives the new row its key.
    const qint64 key = currentKey();
    if (!isLive()) {
        close();
        open();
        return;
    }
    // The key is 0 when there is no current row. A row that no longer meets the condition is not
    // found either, and the set goes to its first row.
    if (key == 0 || !locateKey(key))
        first();
    avisa(AvisoLinhas);
}

// Runs a statement and turns its result into rows holding their values in the order of m_columns.
// Live rows also carry their identity key.
QVector<DataSet::Row> DataSet::readRows(const Comando& statement, bool live, bool backwards) const {
    QVector<Row> rows;
    const auto escolhe = [&](const QStringList& nomes) {
        // By name as the engine's record finds it: regardless of case.
        const auto indice = [&](const QString& nome) {
            for (int i = 0; i < nomes.size(); ++i)
                if (nomes[i].compare(nome, Qt::CaseInsensitive) == 0)
                    return i;
            return -1;
        };
        EscolhaColunas escolha;
        // A live result is matched by name, as SELECT * also brings the key and may order columns
        // differently from m_columns. A read-only result is matched by position, which works even
        // when two columns share a name.
        if (live) {
            escolha.chave = indice(QString::fromLatin1(kRowKey));
            for (const ColunaConjunto& c : m_columns)
                escolha.colunas << indice(c.nome);
        } else {
            for (int i = 0; i < m_columns.size(); ++i)
                escolha.colunas << i;
        }
        return escolha;
    };
    executaLendoLinhas(connection(), statement, escolhe, [&](qint64 chave, ValoresLinha& valores) {
        rows.push_back({chave, std::move(valores)});
    });
    // A backwards page is read in descending order to get the nearest rows. Reversing it puts the
    // window back in the order of the set.
    if (backwards)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

// Reads one page of a live set by its own condition and order, narrowed by the extra condition.
// The extra values are bound by position in the list: {5, "A"} becomes :k0 = 5 and :k1 = "A", so
// the condition must number its markers the same way.
QVector<DataSet::Row> DataSet::runPage(const QString& extraCondition,
                                       const QVariantList& extraValues, bool backwards,
                                       int limit) const {
    QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2").arg(m_table, baseWhere());
    if (!extraCondition.isEmpty())
        sql += QStringLiteral(" AND (%1)").arg(extraCondition);
    sql += QStringLiteral(" ORDER BY %1 LIMIT %2").arg(m_order.ordem(backwards)).arg(limit);

    Vinculos values = withParameter(m_where);
    for (int i = 0; i < extraValues.size(); ++i)
        values.push_back({QStringLiteral(":k%1").arg(i), extraValues[i]});
    return readRows({sql, values}, true, backwards);
}

// Gives up to `limit` rows that follow `from`, or precede it when backwards, or the first or last
// rows of the set when `from` is null. Starting from a row's values instead of a count keeps pages
// aligned when rows are added or removed elsewhere.
QVector<DataSet::Row> DataSet::pageFrom(const Row* from, bool backwards, int limit) const {
    if (m_plan) {
        // Planned sets are in table order: the keyset is the key alone.
        Comando page = m_plan->pagina(from != nullptr, backwards, limit);
        page.vinculos.push_back({QStringLiteral(":Par0"), m_openedParameter});
        if (from)
            page.vinculos.push_back({QStringLiteral(":k0"), from->key});
        return readRows(page, true, backwards);
    }
    if (!from)
        return runPage({}, {}, backwards, limit);
    QVariantList orderValues;
    for (const QString& c : m_order.colunas)
        orderValues << from->values[fieldIndex(c)];
    QVariantList values;
    // Builds the condition for rows past this one and fills `values` with what its markers need.
    // The key takes part so that rows with equal order values still have a definite sequence.
    const QString cond = m_order.depoisDe(orderValues, from->key, backwards, values);
    return runPage(cond, values, backwards, limit);
}

// Without a key to continue from, each page runs the whole statement again as a subquery and skips
// `offset` rows.
QVector<DataSet::Row> DataSet::readOnlyPage(qint64 offset, int count) const {
    const QString sql = QStringLiteral("SELECT * FROM %1 LIMIT %2 OFFSET %3")
                            .arg(subconsulta(m_openedStatement))
                            .arg(count)
                            .arg(offset);
    return readRows({sql, withParameter(m_openedStatement)}, false);
}

// Reads a row afresh by its key, after a write for instance, so that values set by the engine are
// seen. The set's own page query is tried first. Throws when the row is gone from the table.
DataSet::Row DataSet::readRow(qint64 key) const {
    const QVector<Row> rows =
        runPage(QStringLiteral("%1 = :k0").arg(QLatin1String(kRowKey)), {key}, false, 1);
    if (!rows.isEmpty())
        return rows.first();
    // A row just written may fall outside the set's condition; read it anyway.
    QSqlQuery q(Connection::database(connection()));
    executa(q, QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(m_table, QLatin1String(kRowKey)),
            {{{}, key}});
    if (!q.next())
        throw ErroBanco(QStringLiteral("O registro foi excluído por outro usuário."));
    Row row;
    row.key = key;
    row.values.reserve(m_columns.size());
    for (const ColunaConjunto& c : m_columns)
        row.values.push_back(q.value(c.nome));
    return row;
}

// Replaces the window and brings the position into range: position 64 in a page of 40 rows becomes
// 39, and an empty window gives -1. The rows come by value, so a caller may move m_window itself
// in.
void DataSet::setWindow(QVector<Row> rows, int pos) {
    m_window = std::move(rows);
    m_pos = m_window.isEmpty() ? -1 : std::clamp(pos, 0, int(m_window.size()) - 1);
}

// A slice scan (VarreduraFatias) fills the first page from the key range;
// the rows it has not reached come by ordinary pages.
void DataSet::startScan() {
    // On an empty table MAX gives NULL, which is read here as 0.
    const qint64 lastKey =
        executaValor(
            connection(),
            {QStringLiteral("SELECT MAX(%1) FROM %2").arg(QLatin1String(kRowKey), m_table), {}})
            .toLongLong();
    // Cleared before the scan begins, since the reader appends to the window and works out the
    // room left from its size.
    m_window.clear();
    m_pos = -1;
    m_varredura.comeca(lastKey, scanReader());
    m_atEnd = m_varredura.cobriuTudo();
}

// Reads a slice's rows into the window, up to a full first page.
VarreduraFatias::Leitor DataSet::scanReader() const {
    return [this](qint64 after, qint64 to) {
        // With 50 rows already found, the slice asks for 14 more. Getting all 14 means the page is
        // full, which the reader reports through the first value it returns.
        const int need = kPageSize - int(m_window.size());
        // The plan's statement: the same text for every pattern, so the one
        // kept prepared serves the next keystroke too.
        Comando slice = m_plan->fatia(need);
        slice.vinculos.push_back({QStringLiteral(":Par0"), m_openedParameter});
        slice.vinculos.push_back({QStringLiteral(":k0"), after});
        slice.vinculos.push_back({QStringLiteral(":k1"), to});
        const QVector<Row> rows = readRows(slice, true, false);
        const bool hadRows = !m_window.isEmpty();
        m_window += rows;
        // The first row found becomes the current one; until then the position stayed at -1.
        if (!hadRows && !m_window.isEmpty()) {
            m_pos = 0;
            m_bof = true;
            m_eof = false;
        }
        return VarreduraFatias::Leitura{rows.size() == need,
                                        m_window.isEmpty() ? 0 : m_window.last().key};
    };
}

void DataSet::continueScan(int generation) {
    // The set may have been closed, reopened or moved since the timer was set. Any of these
    // changes the generation or ends the scan.
    if (generation != m_scanGeneration || !scanning() || !active())
        return;
    const bool hadRows = !m_window.isEmpty();
    try {
        m_varredura.fatia(scanReader());
        m_atEnd = m_varredura.cobriuTudo();
    } catch (const Erro& e) {
        // No caller is waiting for an exception from a timer, so the failure goes out as a signal.
        // The scan stops and the rows already found stay in the window.
        m_varredura.para();
        avisa(AvisoAcrescimo);
        emit scanFailed(e.mensagem());
        return;
    } catch (const std::exception& e) {
        m_varredura.para();
        avisa(AvisoAcrescimo);
        emit scanFailed(QString::fromUtf8(e.what()));
        return;
    }
    // The next slice is queued before the notices, whose slots may close or reopen the set. In
    // that case the generation moves on and the queued call returns at once.
    const int mine = m_scanGeneration;
    if (scanning())
        QTimer::singleShot(0, this, [this, mine] { continueScan(mine); });
    avisa(AvisoAcrescimo);
    // Checked again because slots of the notice above may have ended this scan; its first row is
    // then no longer this call's to announce.
    if (!hadRows && !m_window.isEmpty() && generation == m_scanGeneration)
        avisa(AvisoAtual);
}

// Ends a slice scan at once, so that the window can be moved or edited. Const because eof and
// isEmpty need it to give their answers.
void DataSet::finishScan() const {
    if (!scanning())
        return;
    m_varredura.para();
    ++m_scanGeneration;
    const bool found = m_window.isEmpty();
    // True when the scan had found nothing yet, so a row must be looked for here with one ordinary
    // query.
    if (found) {
        // Goes on from where the scan stopped: if it had read up to key 5000 without a match, the
        // query asks for keys above 5000 and does not repeat that range.
        m_window = runPage(QStringLiteral("%1 > :k0").arg(QLatin1String(kRowKey)),
                           {m_varredura.lidoAte()}, false, kPageSize);
        m_atEnd = m_window.size() < kPageSize;
        m_pos = m_window.isEmpty() ? -1 : 0;
        m_bof = true;
        m_eof = m_window.isEmpty();
    } else {
        m_atEnd = false; // the rest comes by ordinary pages
    }
    avisa(AvisoAcrescimo);
    if (found && !m_window.isEmpty())
        avisa(AvisoAtual);
}

void DataSet::checkActive() const {
    if (!active())
        throw ErroBanco(
            QStringLiteral("Operação não permitida: o conjunto de dados está fechado."));
}

// Starts each movement: a closed set is refused, a pending edit is settled and a scan is ended.
// Posting can throw, and the movement then does not happen.
void DataSet::checkBrowse() {
    checkActive();
    browseMode();
    finishScan();
}

// An edit or insert in which no field was set is dropped instead of written, so moving off an
// untouched new row stores nothing.
void DataSet::browseMode() {
    if (m_state == State::Edit || m_state == State::Insert) {
        if (modified())
            post();
        else
            cancel();
    }
}

// May run a query: a scan that has found no row yet is finished here first.
bool DataSet::eof() const {
    // Nothing found yet tells nothing about the end: read on until a row is.
    if (scanning() && m_window.isEmpty())
        finishScan();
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
    avisa(AvisoAtual);
}

void DataSet::last() {
    checkBrowse();
    if (isLive()) {
        QVector<Row> page = pageFrom(nullptr, true, kPageSize);
        m_atStart = page.size() < kPageSize;
        // The position is past any index of the page on purpose; setWindow brings it down to the
        // last row.
        setWindow(std::move(page), kPageSize);
    } else {
        // With 200 rows the page starts at 136 and holds rows 136 to 199. With 40 rows the start
        // stops at 0.
        const qint64 start = std::max(0, recordCount() - kPageSize);
        QVector<Row> page = readOnlyPage(start, kPageSize);
        m_windowStart = start;
        m_atStart = start == 0;
        setWindow(std::move(page), kPageSize);
    }
    m_atEnd = true;
    // The end is flagged while the last row is still current; prior clears the flag.
    m_eof = true;
    m_bof = m_window.isEmpty();
    avisa(AvisoAtual);
}

// Past the last row the position does not change and just m_eof is raised, so the last row stays
// current when a loop ends.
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
        // Also reached when the last page was exactly full: the end becomes known through this
        // empty read.
        if (page.isEmpty()) {
            m_atEnd = true;
            m_eof = true;
            m_bof = false;
            return;
        }
        // The new page begins right after the old one: a window starting at 64 with 64 rows is
        // followed by one starting at 128. Read-only sets rely on this for their offsets.
        m_windowStart += m_window.size();
        m_atStart = false;
        m_atEnd = page.size() < kPageSize;
        setWindow(std::move(page), 0);
    }
    m_bof = m_eof = false;
    avisa(AvisoAtual);
}

// Mirror of next: before the first row the position stays and just m_bof is raised.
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
                // The page ends right before the window. A window starting at 100 reads 64 rows
                // from 36; one starting at 40 reads the 40 rows from 0, so no row appears twice.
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
        // Stepping back into the page lands on its last row. The index is worked out before the
        // page is moved away.
        const int pos = int(page.size()) - 1;
        setWindow(std::move(page), pos);
    }
    m_bof = m_eof = false;
    avisa(AvisoAtual);
}

// A row being inserted counts as content, though it is not in the window yet.
bool DataSet::isEmpty() const {
    if (scanning() && m_window.isEmpty())
        finishScan();
    return m_window.isEmpty() && m_state != State::Insert;
}

// Asks the database on each call for an open set, since the window holds just part of the rows. A
// row being inserted is not counted.
int DataSet::recordCount() const {
    if (!active())
        return 0;
    Comando count;
    if (m_plan) {
        count = m_plan->contagem();
        count.vinculos.push_back({QStringLiteral(":Par0"), m_openedParameter});
    } else if (isLive()) {
        count.texto = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(m_table, baseWhere());
        count.vinculos = withParameter(m_where);
    } else {
        count.texto = QStringLiteral("SELECT COUNT(*) FROM %1").arg(subconsulta(m_openedStatement));
        count.vinculos = withParameter(m_openedStatement);
    }
    return executaValor(connection(), count).toInt();
}

bool DataSet::locate(const QString& field, const QVariant& value) {
    return locate(QStringList{field}, QVariantList{value});
}

// Makes the first row current, in the order of the set, whose fields all equal the given values.
// When none does, it returns false and the current row stays, though a pending edit has been
// posted or dropped by then.
bool DataSet::locate(const QStringList& fields, const QVariantList& values) {
    checkBrowse();
    if (fields.size() != values.size() || fields.isEmpty())
        throw ErroBanco(QStringLiteral("Locate: campos e valores não correspondem."));
    QVector<int> indexes;
    QVariantList stored;
    for (int i = 0; i < fields.size(); ++i) {
        const int idx = requiredField(fields[i]);
        indexes << idx;
        stored << toStored(m_columns[idx].tipo, 0, values[i]);
    }
    if (isLive()) {
        const QString exact = Dialeto::of(connection()).exactComparison();
        QStringList conds;
        QVariantList binds;
        for (int i = 0; i < indexes.size(); ++i) {
            const ColunaConjunto& c = m_columns[indexes[i]];
            // In SQL "= NULL" matches no row, so a null value needs its own test.
            if (stored[i].isNull()) {
                conds << QStringLiteral("%1 IS NULL").arg(c.nome);
            } else {
                // Markers are numbered by the values bound so far, not by field: searching A for
                // null and B for 5 gives "A IS NULL AND B = :k0". runPage numbers its bindings the
                // same way.
                conds << QStringLiteral("%1 = :k%2%3")
                             .arg(c.nome)
                             .arg(binds.size())
                             .arg(c.tipo == FieldType::Text ? exact : QString());
                binds << stored[i];
            }
        }
        QVector<Row> found = runPage(conds.join(QLatin1String(" AND ")), binds, false, 1);
        if (found.isEmpty())
            return false;
        // The window now holds the found row alone. With neither end known, the next step in
        // either direction reads the neighbours from it.
        m_atStart = m_atEnd = false;
        setWindow(std::move(found), 0);
    } else {
        // Read-only rows have no key: look through them a page at a time.
        const auto matches = [&](const Row& row) {
            for (int i = 0; i < indexes.size(); ++i) {
                const QVariant& v = row.values[indexes[i]];
                const FieldType t = m_columns[indexes[i]].tipo;
                // A null matches a null and nothing else. Other values are compared as displayed,
                // so two stored forms that show the same text are equal.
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
                    // A match at row 300 is found in the page starting at 256, at index 44, and
                    // that whole page becomes the window.
                    m_windowStart = start;
                    m_atStart = start == 0;
                    m_atEnd = page.size() < kLookPage;
                    setWindow(std::move(page), r);
                    m_bof = m_eof = false;
                    avisa(AvisoAtual);
                    return true;
                }
            }
            if (page.size() < kLookPage)
                return false;
        }
    }
    m_bof = m_eof = false;
    avisa(AvisoAtual);
    return true;
}

// Searches within the set's condition, so a row that exists in the table but fails the condition
// gives false. Read-only sets have no keys and give false too.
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
    avisa(AvisoAtual);
    return true;
}

void DataSet::append() {
    checkBrowse();
    if (!isLive())
        readOnly();
    // The window and position are left alone, which lets cancel return to the row that was
    // current. Columns nobody sets stay unmarked, and post leaves them out so the table's defaults
    // apply.
    m_buffer = QVector<QVariant>(m_columns.size());
    m_changed = QVector<bool>(m_columns.size(), false);
    m_state = State::Insert;
    avisa(AvisoAtual);
}

// Goes on with an edit or insert already begun. On a set without rows it begins an insert.
void DataSet::edit() {
    checkActive();
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    if (!isLive())
        readOnly();
    // Before the test for an empty window: the scan may simply not have reached a matching row
    // yet.
    finishScan();
    if (m_window.isEmpty()) {
        append();
        return;
    }
    // Changes go to a copy, so the window keeps the values as read. Cancelling needs them, and so
    // does the version check when posting.
    m_buffer = m_window[m_pos].values.toVector();
    m_changed = QVector<bool>(m_columns.size(), false);
    m_state = State::Edit;
}

// Writes just the columns that were set. If the statement fails, the set stays in edit with its
// buffer, so the values can be corrected and posted again.
void DataSet::post() {
    checkActive();
    if (m_state != State::Edit && m_state != State::Insert)
        throw ErroBanco(QStringLiteral("O conjunto de dados não está em edição."));
    QStringList names, marks, sets;
    Vinculos binds; // by position
    // The three lists and the bindings grow together, which keeps each ? in line with its value:
    // setting A and C gives "A = ?,C = ?" with A's value first.
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_changed[i]) {
            names << m_columns[i].nome;
            marks << QStringLiteral("?");
            sets << m_columns[i].nome + QStringLiteral(" = ?");
            binds.push_back({{}, m_buffer[i]});
        }
    }
    QSqlQuery q(Connection::database(connection()));
    if (m_state == State::Insert) {
        const Dialeto& dialeto = Dialeto::of(connection());
        // With no column set, an empty list of names would not be valid SQL, hence the form with
        // DEFAULT VALUES.
        executa(q,
                dialeto.insertGivingKey(
                    names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_table)
                                    : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                          .arg(m_table, names.join(','), marks.join(','))),
                binds);
        const qint64 key = dialeto.insertedKey(q);
        q.finish();
        m_state = State::Browse;
        m_buffer.clear();
        // The new row's place in the order is not known here, so it stands alone in the window and
        // its neighbours are read on the next step.
        m_atStart = m_atEnd = false;
        setWindow({readRow(key)}, 0);
    } else {
        const qint64 key = m_window[m_pos].key;
        if (!names.isEmpty()) {
            // The key follows the column values because WHERE comes after SET, and the version, if
            // the table has one, comes after the key.
            binds.push_back({{}, key});
            const QString where = unchangedSinceRead(&binds);
            executa(q,
                    QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(m_table, sets.join(','), where),
                    binds);
            const int stored = q.numRowsAffected();
            q.finish();
            // No row matched both key and version: it was changed or deleted since it was read.
            if (stored == 0)
                refuseChangedElsewhere();
        }
        m_state = State::Browse;
        m_buffer.clear();
        // The row is read back even when nothing was written, and it keeps its place in the window
        // until a new page is read, even if a column of the order changed.
        m_window[m_pos] = readRow(key);
    }
    m_bof = m_eof = false;
    avisa(AvisoLinhas);
    avisa(AvisoAtual);
}

// Appends its binding to the caller's, so the key must already be the last one there. Used by both
// updates and deletions.
QString DataSet::unchangedSinceRead(Vinculos* binds) const {
    QString where = QStringLiteral("%1 = ?").arg(QLatin1String(kRowKey));
    // Tables shared by several workstations carry a version the engine raises
    // on every update: the row is written only if nobody changed it since.
    if (const int version = fieldIndex(QLatin1String(kRowVersion)); version >= 0) {
        where += QStringLiteral(" AND %1 = ?").arg(QLatin1String(kRowVersion));
        // The version comes from the window, as it was read, and not from the edit buffer.
        binds->push_back({{}, m_window[m_pos].values[version]});
    }
    return where;
}

// Ends the edit, shows the row as it stands now or removes it from the window, and then throws, so
// callers do not continue past it.
void DataSet::refuseChangedElsewhere() {
    m_state = State::Browse;
    m_buffer.clear();
    const qint64 key = m_window[m_pos].key;
    QString what;
    try {
        m_window[m_pos] = readRow(key);
        what = QStringLiteral("Este registro foi alterado em outra estação depois de ser lido, e "
                              "a alteração feita aqui não foi gravada. Ele foi recarregado com os "
                              "dados atuais: confira-os e refaça a alteração, se ainda for o "
                              "caso.");
    } catch (const ErroBanco&) {
        m_window.remove(m_pos);
        // Puts the position back in range after the removal: the following row becomes current, or
        // the previous one if the last was removed.
        setWindow(std::move(m_window), m_pos);
        m_bof = m_eof = m_window.isEmpty();
        what = QStringLiteral("Este registro foi excluído em outra estação depois de ser lido; a "
                              "alteração feita aqui não foi gravada.");
    }
    avisa(AvisoLinhas);
    avisa(AvisoAtual);
    throw ErroBanco(what, ErroBanco::Causa::Alterado);
}

void DataSet::cancel() {
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    m_state = State::Browse;
    m_buffer.clear();
    m_changed.clear();
    avisa(AvisoAtual);
}

// Deletes the current row. On a row being inserted it just abandons the insert, as nothing was
// stored.
void DataSet::deleteRecord() {
    checkActive();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    // The row is going away, so its pending changes are dropped without being posted.
    cancel();
    if (!isLive())
        readOnly();
    finishScan();
    if (m_window.isEmpty())
        throw ErroBanco(QStringLiteral("Operação não permitida: o conjunto de dados está vazio."));
    // A copy, because the row leaves the window below while its key and order values still serve
    // as the starting point for the next page.
    const Row removed = m_window[m_pos];
    QSqlQuery q(Connection::database(connection()));
    Vinculos binds{{{}, removed.key}};
    const QString where = unchangedSinceRead(&binds);
    executa(q, QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_table, where), binds);
    const int removedRows = q.numRowsAffected();
    q.finish();
    if (removedRows == 0)
        refuseChangedElsewhere();
    m_window.remove(m_pos);
    // Otherwise the following row has slid into this position and is current. Deleting index 63 of
    // 64 leaves 63 rows, so the position is past the end and a page must be read.
    if (m_pos >= m_window.size()) {
        QVector<Row> page = m_atEnd ? QVector<Row>() : pageFrom(&removed, false, kPageSize);
        if (!page.isEmpty()) {
            m_atStart = false;
            m_atEnd = page.size() < kPageSize;
            setWindow(std::move(page), 0);
        } else {
            // Nothing follows the deleted row, so the rows before it are read and the last of them
            // becomes current. If there are none either, the set is empty.
            page = pageFrom(&removed, true, kPageSize);
            m_atStart = page.size() < kPageSize;
            m_atEnd = true;
            const int pos = int(page.size()) - 1;
            setWindow(std::move(page), pos);
        }
    }
    m_bof = m_eof = m_window.isEmpty();
    avisa(AvisoLinhas);
    avisa(AvisoAtual);
}

// Ignores case and gives -1 for an unknown name; requiredField is the variant that throws.
int DataSet::fieldIndex(const QString& name) const {
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].nome.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Field DataSet::fieldByName(const QString& name) {
    checkActive();
    return Field(this, requiredField(name));
}

int DataSet::requiredField(const QString& name) const {
    const int i = fieldIndex(name);
    if (i < 0)
        throw ErroBanco(QStringLiteral("Campo %1 não encontrado.").arg(name));
    return i;
}

QStringList DataSet::fieldNames() const {
    QStringList names;
    for (const ColunaConjunto& c : m_columns)
        names << c.nome;
    return names;
}

// Gives 0 when no row is current, which refresh takes as nothing to return to.
qint64 DataSet::currentKey() const {
    const Row* row = currentRow();
    return row ? row->key : 0;
}

bool DataSet::modified() const {
    return std::any_of(m_changed.begin(), m_changed.end(), [](bool b) { return b; });
}

QString DataSet::columnName(int index) const {
    // An index out of range gives an empty name instead of failing; the type and size below are
    // read the same way.
    return m_columns.value(index).nome;
}

FieldType DataSet::columnType(int index) const {
    return m_columns.value(index).tipo;
}

int DataSet::columnSize(int index) const {
    return std::max(0, m_columns.value(index).tamanho);
}

// While editing, the value comes from the buffer, so unposted changes are visible here and not in
// the window.
QVariant DataSet::storedValue(int index) const {
    if (m_state == State::Edit || m_state == State::Insert)
        return m_buffer.value(index);
    const Row* row = currentRow();
    return row ? row->values.value(index) : QVariant();
}

// The column is marked even when the value equals the old one, so post will write it. The index
// must be a valid column, as it is not checked here.
void DataSet::setStoredValue(int index, const QVariant& stored) {
    if (m_state != State::Edit && m_state != State::Insert)
        throw ErroBanco(
            QStringLiteral("O conjunto de dados não está em modo de edição ou inclusão."));
    m_buffer[index] = stored;
    m_changed[index] = true;
}

// The pointer leads into the window and holds until the window changes.
const DataSet::Row* DataSet::currentRow() const {
    if (m_pos < 0 || m_pos >= m_window.size())
        return nullptr;
    return &m_window[m_pos];
}

// Hands over the window if it begins at the first row of the set, sparing a query. `complete` says
// that it is also the whole set, which cannot be told while a scan is running.
bool DataSet::leadingRows(QVector<Row>& rows, bool& complete) const {
    complete = false;
    if (!active() || !m_atStart)
        return false;
    rows = m_window;
    complete = m_atEnd && !scanning();
    return true;
}

// Row number within a read-only set, counted from 0. Live sets give -1, as their rows are known by
// key.
int DataSet::currentPosition() const {
    if (isLive() || m_pos < 0)
        return -1;
    return int(m_windowStart + m_pos);
}

// Live sets go by the key and ignore the position; read-only sets do the opposite. A row that
// cannot be found leaves the current one in place.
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
                avisa(AvisoAtual);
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
        // With a window starting at 128, position 130 is index 2.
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
    avisa(AvisoAtual);
}

// Reads rows for display without touching the window or the current row. Live sets continue from
// `after` and look at the offset just to see whether it is 0, the start; read-only sets use the
// offset alone.
QVector<DataSet::Row> DataSet::rowsAfter(const Row* after, int offset, int count) const {
    if (!active())
        return {};
    if (!isLive())
        return readOnlyPage(offset, count);
    return pageFrom(offset == 0 ? nullptr : after, false, count);
}

} // namespace db
