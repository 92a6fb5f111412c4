#pragma once

#include <QStringList>
#include <QVector>

// Answers the application's message boxes during a test and records them.
class RoteiroDialogos {
public:
    RoteiroDialogos();
    ~RoteiroDialogos();

    // Answers for the next confirmations, in order; afterwards `padrao`.
    void responde(std::initializer_list<bool> respostas);
    bool padrao = true;

    struct Caixa {
        QString tipo; // "mensagem", "confirma" or "erro"
        QString texto;
    };
    QVector<Caixa> caixas;

    QStringList textos(const QString& tipo = {}) const;
    QString ultimo() const { return caixas.isEmpty() ? QString() : caixas.last().texto; }
    void limpa() { caixas.clear(); }

private:
    QVector<bool> m_respostas;
};
