/*
 * Lets a grid cell be edited in a combo box: the view creates the editor, fills it from the
 * model's edit role and, on commit, writes back the current text, whether picked or typed.
 */
#include "ui/DelegadoLista.h"

#include <QComboBox>

DelegadoLista::DelegadoLista(QStringList itens, QObject* parent)
    : QStyledItemDelegate(parent), m_itens(std::move(itens)) {}

QWidget* DelegadoLista::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                     const QModelIndex&) const {
    auto* c = new QComboBox(parent);
    c->setEditable(true);
    // Otherwise Enter on typed text would add it to this editor's list.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(m_itens);
    return c;
}

void DelegadoLista::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* c = static_cast<QComboBox*>(editor);
    c->setEditText(index.data(Qt::EditRole).toString());
}

void DelegadoLista::setModelData(QWidget* editor, QAbstractItemModel* model,
                                 const QModelIndex& index) const {
    model->setData(index, static_cast<QComboBox*>(editor)->currentText());
}
