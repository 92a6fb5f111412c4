/*
 * Puts a callback in place of the application's dialogs, which records each box and returns its
 * answer. The callback captures this, so the destructor calls restaura before the object goes.
 */
#include "RoteiroDialogos.h"

#include "ui/Dialogos.h"

RoteiroDialogos::RoteiroDialogos() {
    dialogos::substitui([this](const QString& tipo, const QString& texto) {
        caixas.push_back({tipo, texto});
        if (tipo != QLatin1String("confirma"))
            return true;
        // Only confirmations use up an answer: after responde({false, true}), with padrao true,
        // three of them get false, true, true.
        if (!m_respostas.isEmpty())
            return m_respostas.takeFirst();
        return padrao;
    });
}

RoteiroDialogos::~RoteiroDialogos() {
    dialogos::restaura();
}

void RoteiroDialogos::responde(std::initializer_list<bool> respostas) {
    for (bool r : respostas)
        m_respostas.push_back(r);
}

QStringList RoteiroDialogos::textos(const QString& tipo) const {
    QStringList r;
    for (const Caixa& c : caixas)
        if (tipo.isEmpty() || c.tipo == tipo)
            r << c.texto;
    return r;
}
