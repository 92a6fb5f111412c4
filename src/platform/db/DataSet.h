#pragma once

#include "db/ClassificacaoComando.h"
#include "db/ColunasConjunto.h"
#include "db/Execucao.h"
#include "db/Field.h"
#include "db/PaginaChaves.h"
#include "db/PlanoBusca.h"
#include "db/VarreduraFatias.h"

#include <QObject>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>

namespace db {

// A set of rows read from one connection, with a current row, begin and end
// markers and an edit buffer. Whether it is live or read-only is decided by
// one rule, `liveSelect`: "SELECT * FROM <table>" with an optional WHERE and an
// ORDER BY of plain columns is live (edits, appends and deletes go to the
// table, addressed by the hidden identity key); any other statement (a JOIN,
// chosen columns, GROUP BY, ...) gives a read-only set, and an edit on it
// raises ErroBanco naming the statement.
//
// Both kinds are read a page at a time around the current row (live sets by
// keyset paging on the ordering plus the identity key, read-only sets by
// position), so a set over a million rows opens as fast as over ten.
//
// A live "<column> LIKE :Par0" set in the table's order picks its plan when
// opened: a prefix walks the column's case-less index (few matches) or the
// table in key order (many matches); a pattern with a run of three plain
// characters asks the column's trigram index for its rarest trigrams and lets
// the LIKE decide; anything else is scanned in slices of the key range, the
// first within a frame and the rest from the event loop (`scanning()`), the
// rows appearing as they are found (`rowsAppended`). Every plan gives exactly
// the rows of the plain LIKE in the table's order.
class DataSet : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    struct Row {
        qint64 key = 0;      // identity key, 0 for rows of a read-only set
        ValoresLinha values; // stored values, one per visible column
    };

    // The rule that makes a set live (db/ClassificacaoComando.h); nothing for
    // a read-only statement.
    static std::optional<SelecaoViva> liveSelect(const QString& statement) {
        return selecaoViva(statement);
    }

    // Matches of a LIKE prefix counted through the index, up to this bound:
    // fewer are read through the index, more by walking the table in key order.
    static void setDenseThreshold(int matches) { PlanoBusca::defineLimiteDenso(matches); }
    static int denseThreshold() { return PlanoBusca::limiteDenso(); }
    // Slices of a fixed number of keys, one of them read when opened (0: sized
    // by time, about a frame's worth when opened). For tuning and tests.
    static void setFixedScanSlice(int keys) { VarreduraFatias::defineFatiaFixa(keys); }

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
    // Runs `mudancas` (closing and opening the set again, maybe more than
    // once, as a search trying one statement and then another) with the change
    // signals held: those that follow the set (a grid) catch up once, at the
    // end, also when it fails.
    void emLote(const std::function<void()>& mudancas);

    void first();
    void next();
    void prior();
    void last();
    bool bof() const { return m_bof; }
    bool eof() const; // waits for a slice scan that has found nothing yet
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
    // The statement the set was opened with.
    QString openedStatement() const { return m_openedStatement; }
    // A slice scan is still looking for the first page's rows.
    bool scanning() const { return m_varredura.ativa(); }
    // How a live set reads its pages: "ordinary", "prefix by index", "prefix by
    // table", "trigrams" or "scan".
    QString planName() const;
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
    // The rows already read when they begin at the set's first row (false
    // otherwise); `complete` tells whether they are all of the set's rows.
    bool leadingRows(QVector<Row>& rows, bool& complete) const;
    // Position of the current row among a read-only set's rows (-1 when none).
    int currentPosition() const;
    // Makes a row seen by a view current: by its key when live, else by position.
    void gotoRow(qint64 key, int position);

signals:
    // The set of rows changed (opened, closed, refreshed, a row posted or deleted).
    void rowsChanged();
    // Another row became current. (Const, like rowsAppended: asking eof() or
    // isEmpty() may end a slice scan and read rows.)
    void currentChanged() const;
    // A slice scan added rows to the leading rows, or ended.
    void rowsAppended() const;
    // A slice scan running from the event loop failed; it stopped.
    void scanFailed(const QString& message);

protected:
    // The statement that defines the rows, and its parameter (null when none).
    virtual QString selectStatement() const = 0;
    virtual QVariant parameter() const { return {}; }
    virtual QString connection() const = 0;

private:
    enum Aviso : quint8 { AvisoLinhas = 1, AvisoAtual = 2, AvisoAcrescimo = 4 };
    // Emits the signal, or keeps it for the end of emLote.
    void avisa(Aviso aviso) const;
    void avisaPendentes();
    int m_lotes = 0;
    mutable quint8 m_avisosPendentes = 0;

    void checkActive() const;
    void checkBrowse();
    [[noreturn]] void readOnly() const;
    int requiredField(const QString& name) const; // raises when missing
    void choosePlan();
    QVector<Row> runPage(const QString& extraCondition, const QVariantList& extraValues,
                         bool backwards, int limit) const;
    // The page following (or, backwards, preceding) `from`; from the first
    // (last) row when `from` is null.
    QVector<Row> pageFrom(const Row* from, bool backwards, int limit) const;
    QVector<Row> readOnlyPage(qint64 offset, int count) const;
    void setWindow(QVector<Row> rows, int pos);
    Row readRow(qint64 key) const;
    // The WHERE of a write to the current row (its key, and its version when
    // the table keeps one), values added to `binds`.
    QString unchangedSinceRead(Vinculos* binds) const;
    // The current row changed or went elsewhere: reloads it and throws
    // ErroBanco (Alterado).
    [[noreturn]] void refuseChangedElsewhere();
    void browseMode(); // posts a pending change, the way moving away from a row does
    QString baseWhere() const;
    // :Par0 bound when `sql` names it.
    Vinculos withParameter(const QString& sql, Vinculos values = {}) const;
    // Runs a statement and reads its rows (in reverse when `backwards`).
    QVector<Row> readRows(const Comando& statement, bool live, bool backwards = false) const;

    void startScan();
    VarreduraFatias::Leitor scanReader() const;
    void continueScan(int generation);
    void finishScan() const; // ends a slice scan, reading on until a row is found

    State m_state = State::Inactive;
    QString m_table;     // live table, empty for a read-only set
    QString m_where;     // condition of the statement, may name :Par0
    OrdemChaves m_order; // of a live set
    ColunasConjunto m_columns;
    QString m_openedStatement;
    QVariant m_openedParameter;

    std::optional<PlanoBusca> m_plan; // none: ordinary keyset pages

    // The window and the scan are read lazily: eof() and isEmpty() may still
    // end a running scan and read the rows it had not found.
    mutable QVector<Row> m_window; // cached rows around the current one, in order
    qint64 m_windowStart = 0;      // position of the window's first row (read-only sets)
    bool m_atStart = false;        // the window begins at the set's first row
    mutable bool m_atEnd = false;  // the window ends at the set's last row
    mutable int m_pos = -1;
    mutable bool m_bof = true;
    mutable bool m_eof = true;

    mutable VarreduraFatias m_varredura;
    mutable int m_scanGeneration = 0;

    QVector<QVariant> m_buffer;
    QVector<bool> m_changed;
};

} // namespace db
