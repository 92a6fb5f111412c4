#pragma once

#include "ui/DataSetModel.h"

#include <QTableView>

// Read-only grid over a data set: the highlighted row follows the data set's
// current row and the other way round.
class GradeDados : public QTableView {
    Q_OBJECT
public:
    explicit GradeDados(QWidget* parent = nullptr);
    void setDataSet(db::DataSet* dataSet, const QVector<ColunaGrade>& colunas);
    DataSetModel* modelo() const { return m_modelo; }

private:
    void seguirDataSet();
    void linhaEscolhida(const QModelIndex& atual);

    DataSetModel* m_modelo = nullptr;
    bool m_sincronizando = false;
};
