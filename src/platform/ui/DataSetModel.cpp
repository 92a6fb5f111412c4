/*
 * Shows a data set in a grid through a local copy of its rows, loaded in pages from the first row
 * on. The data set's rowsChanged throws the copy away and starts again with one page; fetchMore
 * appends further pages when the view or linhaAtual asks. Since rows are loaded without gaps, a
 * model row is also the row's position in the data set, which tornaAtual relies on. Edits go to
 * the data set and not to the copy, so a new value appears only with a reload.
 */
#include "ui/DataSetModel.h"

#include "ui/Aplicacao.h"

namespace {
// Rows asked for at a time; a shorter answer is what marks the end of the data.
constexpr int kPagina = 100;
}

DataSetModel::DataSetModel(db::DataSet* dataSet, QVector<ColunaGrade> colunas, QObject* parent)
    : QAbstractTableModel(parent), m_dataSet(dataSet), m_colunas(std::move(colunas)) {
    connect(dataSet, &db::DataSet::rowsChanged, this, &DataSetModel::recarrega);
    recarrega();
}

void DataSetModel::recarrega() {
    beginResetModel();
    m_linhas.clear();
    m_indices.clear();
    m_completo = true;
    if (m_dataSet && m_dataSet->active()) {
        // Looked up again at each reload and kept in the order of m_colunas, so that data() can go
        // from grid column to field index.
        for (const ColunaGrade& c : m_colunas)
            m_indices << m_dataSet->fieldIndex(c.campo);
        m_linhas = m_dataSet->rowsAfter(nullptr, 0, kPagina);
        // Exactly 100 rows still count as incomplete; the next fetchMore then gets none and
        // settles it.
        m_completo = m_linhas.size() < kPagina;
    }
    endResetModel();
}

int DataSetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_linhas.size());
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_colunas.size());
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_linhas.size())
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_colunas[index.column()].alinhamento);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    // A negative index, or none while the data set is closed, leaves the cell empty.
    const int campo = m_indices.value(index.column(), -1);
    if (campo < 0 || !m_dataSet)
        return {};
    try {
        return db::displayText(m_dataSet->columnType(campo), m_linhas[index.row()].values[campo]);
    } catch (...) {
        // A stored value that does not convert shows as it is stored.
        return m_linhas[index.row()].values[campo].toString();
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section < m_colunas.size())
        return m_colunas[section].titulo;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (m_editavel && index.isValid())
        f |= Qt::ItemIsEditable;
    return f;
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!m_editavel || role != Qt::EditRole || !index.isValid() || !m_dataSet ||
        index.row() >= m_linhas.size())
        return false;
    const QString campo = m_colunas[index.column()].campo;
    // An editor closed without a change writes nothing to the data set.
    if (data(index, Qt::EditRole).toString() == value.toString())
        return false;
    // Called from the view's own frames: a refused value is shown, not thrown on.
    bool gravou = false;
    protegido([&] {
        // The edit applies to the data set's current row, so the edited row must become current
        // first.
        tornaAtual(index.row());
        m_dataSet->edit();
        try {
            m_dataSet->fieldByName(campo).setString(value.toString());
            m_dataSet->post();
        } catch (...) {
            // Leaves edit mode before the error goes on to protegido, which shows it; `gravou`
            // then stays false.
            m_dataSet->cancel();
            throw;
        }
        gravou = true;
    });
    return gravou;
}

bool DataSetModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !m_completo;
}

void DataSetModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || m_completo || !m_dataSet)
        return;
    // Points into m_linhas, so the rows are appended only after rowsAfter has used it.
    const db::DataSet::Row* ultima = m_linhas.isEmpty() ? nullptr : &m_linhas.last();
    QVector<db::DataSet::Row> mais = m_dataSet->rowsAfter(ultima, int(m_linhas.size()), kPagina);
    // Set before the return below, so that an empty page also ends the fetching.
    m_completo = mais.size() < kPagina;
    if (mais.isEmpty())
        return;
    // The last row is inclusive: 100 rows loaded and 50 more announce 100 to 149.
    beginInsertRows({}, int(m_linhas.size()), int(m_linhas.size() + mais.size() - 1));
    m_linhas += mais;
    endInsertRows();
}

// Finds the model row of the data set's current row, or -1. A live data set is searched by key,
// loading pages as needed; otherwise the position serves directly and nothing is loaded. `limite`
// is tested only when the loaded rows run out, so whole pages may pass it: with 250, up to 300
// rows are loaded and searched.
int DataSetModel::linhaAtual(int limite) {
    if (!m_dataSet || !m_dataSet->active() || !m_dataSet->currentRow())
        return -1;
    if (!m_dataSet->isLive()) {
        const int p = m_dataSet->currentPosition();
        return p < m_linhas.size() ? p : -1;
    }
    const qint64 chave = m_dataSet->currentKey();
    for (int i = 0;; ++i) {
        if (i >= m_linhas.size()) {
            if (m_completo || m_linhas.size() >= limite)
                return -1;
            fetchMore({});
            // The page may have come back empty, and then there is no row i to read.
            if (i >= m_linhas.size())
                return -1;
        }
        if (m_linhas[i].key == chave)
            return i;
    }
}

void DataSetModel::tornaAtual(int linha) {
    if (!m_dataSet || linha < 0 || linha >= m_linhas.size())
        return;
    m_dataSet->gotoRow(m_linhas[linha].key, linha);
}
