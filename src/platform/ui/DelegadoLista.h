#pragma once

#include <QStringList>
#include <QStyledItemDelegate>

// Grid cell editor with a pick list that also accepts typed text.
class DelegadoLista : public QStyledItemDelegate {
    Q_OBJECT
public:
    DelegadoLista(QStringList itens, QObject* parent);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

private:
    QStringList m_itens;
};
