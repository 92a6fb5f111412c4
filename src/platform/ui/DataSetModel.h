#pragma once

#include "db/DataSet.h"

#include <QAbstractTableModel>
#include <QPointer>

// One column of a grid over a data set.
struct ColunaGrade {
    QString campo;
    QString titulo;
    Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignVCenter;
};

// Shows a data set's rows with chosen columns and titles. Rows are read a page
// at a time as the view scrolls, so a set of any size shows at once.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    DataSetModel(db::DataSet* dataSet, QVector<ColunaGrade> colunas, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    db::DataSet* dataSet() const { return m_dataSet; }
    // The row showing the data set's current row, reading further pages as
    // needed (up to `limite` rows); -1 when not found.
    int linhaAtual(int limite = 5000);
    // Makes the data set's current row the one shown in `linha`.
    void tornaAtual(int linha);
    void recarrega();
    // Cells edited in place: the text goes to the field and the row is
    // posted at once (the data set is live).
    void defineEditavel(bool editavel) { m_editavel = editavel; }

private:
    QPointer<db::DataSet> m_dataSet;
    QVector<ColunaGrade> m_colunas;
    QVector<int> m_indices; // field index of each column
    QVector<db::DataSet::Row> m_linhas;
    bool m_completo = true;
    bool m_editavel = false;
};
