#include "ui/DataSetModel.h"

#include "Erro.h"
#include "ui/Aplicacao.h"

namespace {
constexpr int kPagina = 100;
}

DataSetModel::DataSetModel(db::DataSet* dataSet, QVector<ColunaGrade> colunas, QObject* parent)
    : QAbstractTableModel(parent), m_dataSet(dataSet), m_colunas(std::move(colunas)) {
    connect(dataSet, &db::DataSet::rowsChanged, this, &DataSetModel::recarrega);
    connect(dataSet, &db::DataSet::rowsAppended, this, &DataSetModel::acrescenta);
    connect(dataSet, &db::DataSet::scanFailed, this, [](const QString& mensagem) {
        Aplicacao::mostraErro(std::make_exception_ptr(ErroBanco(mensagem)));
    });
    recarrega();
}

// Runs inside Qt's view code: nothing may leave it. A failure leaves the model
// empty and complete (so the view does not ask again) and is shown once.
void DataSetModel::recarrega() {
    beginResetModel();
    m_linhas.clear();
    m_indices.clear();
    m_completo = true;
    m_doInicio = false;
    std::exception_ptr erro;
    try {
        if (m_dataSet && m_dataSet->active()) {
            for (const ColunaGrade& c : m_colunas)
                m_indices << m_dataSet->fieldIndex(c.campo);
            bool todas = false;
            // The rows the data set has just read serve as the first page.
            if (m_dataSet->leadingRows(m_linhas, todas)) {
                m_completo = todas;
            } else {
                m_linhas = m_dataSet->rowsAfter(nullptr, 0, kPagina);
                m_completo = m_linhas.size() < kPagina;
            }
            m_doInicio = true;
        }
    } catch (...) {
        erro = std::current_exception();
        m_linhas.clear();
        m_completo = true;
    }
    endResetModel();
    if (erro)
        Aplicacao::mostraErro(erro);
}

// A slice scan found more of the first rows (or ended).
void DataSetModel::acrescenta() {
    if (!m_dataSet || !m_doInicio)
        return;
    QVector<db::DataSet::Row> linhas;
    bool todas = false;
    if (!m_dataSet->leadingRows(linhas, todas) || linhas.size() < m_linhas.size()) {
        recarrega();
        return;
    }
    if (linhas.size() > m_linhas.size()) {
        beginInsertRows({}, int(m_linhas.size()), int(linhas.size() - 1));
        m_linhas = std::move(linhas);
        endInsertRows();
    }
    m_completo = todas;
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
    if (data(index, Qt::EditRole).toString() == value.toString())
        return false;
    // Called from the view's own frames: a refused value is shown, not thrown on.
    bool gravou = false;
    protegido([&] {
        tornaAtual(index.row());
        m_dataSet->edit();
        try {
            m_dataSet->fieldByName(campo).setString(value.toString());
            m_dataSet->post();
        } catch (...) {
            m_dataSet->cancel();
            throw;
        }
        gravou = true;
    });
    return gravou;
}

bool DataSetModel::canFetchMore(const QModelIndex& parent) const {
    // While a slice scan runs, its rows arrive by themselves.
    return !parent.isValid() && !m_completo && m_dataSet && !m_dataSet->scanning();
}

// Runs inside Qt's view code too: a failure stops further reading and is
// shown once; the rows already shown stay.
void DataSetModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || m_completo || !m_dataSet)
        return;
    QVector<db::DataSet::Row> mais;
    try {
        const db::DataSet::Row* ultima = m_linhas.isEmpty() ? nullptr : &m_linhas.last();
        mais = m_dataSet->rowsAfter(ultima, int(m_linhas.size()), kPagina);
    } catch (...) {
        m_completo = true;
        Aplicacao::mostraErro(std::current_exception());
        return;
    }
    m_completo = mais.size() < kPagina;
    if (mais.isEmpty())
        return;
    beginInsertRows({}, int(m_linhas.size()), int(m_linhas.size() + mais.size() - 1));
    m_linhas += mais;
    endInsertRows();
}

int DataSetModel::linhaAtual(int limite) {
    if (!m_dataSet || !m_dataSet->active() || !m_dataSet->currentRow())
        return -1;
    if (!m_dataSet->isLive()) {
        const int p = m_dataSet->currentPosition();
        while (p >= m_linhas.size() && !m_completo && m_linhas.size() < limite) {
            const int antes = int(m_linhas.size());
            fetchMore({});
            if (m_linhas.size() == antes)
                break;
        }
        return p < m_linhas.size() ? p : -1;
    }
    const qint64 chave = m_dataSet->currentKey();
    for (int i = 0;; ++i) {
        if (i >= m_linhas.size()) {
            if (m_completo || m_linhas.size() >= limite || m_dataSet->scanning())
                return -1;
            fetchMore({});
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
