/*
 * Ties the grid's highlighted row to the data set's current row in both directions. A change in
 * the data set or a model reset goes through seguirDataSet to the selection; a row chosen in the
 * grid goes through linhaEscolhida to the data set. The shared m_sincronizando flag stops either
 * direction from setting off the other.
 */
#include "ui/GradeDados.h"

#include "ui/Aplicacao.h"

#include <QHeaderView>

GradeDados::GradeDados(QWidget* parent) : QTableView(parent) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setFixedWidth(14);
    horizontalHeader()->setHighlightSections(false);
}

void GradeDados::setDataSet(db::DataSet* dataSet, const QVector<ColunaGrade>& colunas) {
    delete m_modelo;
    m_modelo = new DataSetModel(dataSet, colunas, this);
    setModel(m_modelo);
    // setModel gives the view a new selection model, so this connection has to be made after it
    // and again for each new model.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& atual) { linhaEscolhida(atual); });
    connect(dataSet, &db::DataSet::currentChanged, this, [this] { seguirDataSet(); });
    connect(m_modelo, &QAbstractItemModel::modelReset, this, [this] { seguirDataSet(); });
    seguirDataSet();
}

void GradeDados::seguirDataSet() {
    if (m_sincronizando || !m_modelo)
        return;
    m_sincronizando = true;
    protegido([this] {
        // May read more pages to reach the row. A row not found within the default limit gives -1,
        // and the grid then shows no current row rather than a wrong one.
        const int linha = m_modelo->linhaAtual();
        if (linha < 0)
            selectionModel()->clearCurrentIndex();
        else
            selectionModel()->setCurrentIndex(m_modelo->index(linha, 0),
                                              QItemSelectionModel::ClearAndSelect |
                                                  QItemSelectionModel::Rows);
    });
    m_sincronizando = false;
}

void GradeDados::linhaEscolhida(const QModelIndex& atual) {
    // An invalid index means the highlight was cleared, which must not move the data set.
    if (m_sincronizando || !atual.isValid())
        return;
    m_sincronizando = true;
    protegido([&] { m_modelo->tornaAtual(atual.row()); });
    m_sincronizando = false;
}
