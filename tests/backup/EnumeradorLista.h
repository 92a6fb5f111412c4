#pragma once

#include "platform/rede/EnumeradorRede.h"

#include <QStringList>
#include <QThread>

// An enumerator that "finds" the machines it is given ("NOME:endereço"), on
// its worker thread like the real one, after a short pause.
class EnumeradorLista : public EnumeradorRede {
public:
    EnumeradorLista(QObject* dono, QStringList maquinas)
        : EnumeradorRede(dono), m_maquinas(std::move(maquinas)) {}
    int buscas = 0;

protected:
    void busca(const std::function<void(const QString&, const QString&)>& achou) override {
        ++buscas;
        QThread::msleep(50);
        for (const QString& m : m_maquinas)
            achou(m.section(QLatin1Char(':'), 0, 0), m.section(QLatin1Char(':'), 1));
    }

private:
    QStringList m_maquinas;
};
