#pragma once

#include "db/DataSet.h"

#include <QLineEdit>
#include <QPointer>

// Edit box bound to one field: shows the current row's value and writes what
// is typed into the row's edit buffer (putting the data set in edit mode). It
// takes as many characters as the field stores.
class EditDados : public QLineEdit {
    Q_OBJECT
public:
    explicit EditDados(QWidget* parent = nullptr);
    void vincula(db::DataSet* dataSet, const QString& campo);

private:
    void mostra();
    void escrito(const QString& texto);

    QPointer<db::DataSet> m_dataSet;
    QString m_campo;
    bool m_mostrando = false;
};
