/*
 * Keeps an edit box and one field of a data set in step. Signals from the data set lead to mostra,
 * which copies the field into the box; typing leads to escrito, which copies the box into the
 * field. Both raise m_mostrando while they work, so a signal caused by the write does not reset
 * the text being typed.
 */
#include "ui/EditDados.h"

#include "ui/Aplicacao.h"
#include "ui/LimiteCampo.h"

#include <algorithm>

EditDados::EditDados(QWidget* parent) : QLineEdit(parent) {
    // textEdited comes from the user's typing and not from setText, so showing a row never puts it
    // in edit mode.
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
        if (!m_dataSet || !m_dataSet->active() || m_dataSet->fieldIndex(m_campo) < 0) {
            setText({});
            return;
        }
        const db::Field campo = m_dataSet->fieldByName(m_campo);
        const QString texto = campo.asString();
        // The box takes what the field stores, never hiding a longer stored
        // text (written by something else).
        limitaAoTamanho(this, campo.size() > 0 ? std::max<int>(campo.size(), texto.size()) : 0);
        // Set after the limit, because setText cuts to the limit in force, perhaps a shorter one.
        setText(texto);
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
