#include "ui/EditDados.h"

#include "ui/Aplicacao.h"

EditDados::EditDados(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textEdited, this, [this](const QString& t) { escrito(t); });
}

void EditDados::vincula(db::DataSet* dataSet, const QString& campo) {
    m_dataSet = dataSet;
    m_campo = campo;
    connect(dataSet, &db::DataSet::currentChanged, this, [this] { mostra(); });
    connect(dataSet, &db::DataSet::rowsChanged, this, [this] { mostra(); });
    mostra();
}

void EditDados::mostra() {
    if (m_mostrando)
        return;
    m_mostrando = true;
    protegido([this] {
        if (!m_dataSet || !m_dataSet->active() || m_dataSet->fieldIndex(m_campo) < 0)
            setText({});
        else
            setText(m_dataSet->fieldByName(m_campo).asString());
    });
    m_mostrando = false;
}

void EditDados::escrito(const QString& texto) {
    if (!m_dataSet || !m_dataSet->active())
        return;
    m_mostrando = true;
    protegido([&] {
        m_dataSet->edit();
        m_dataSet->fieldByName(m_campo).setString(texto);
    });
    m_mostrando = false;
}
