#pragma once

#include "platform/rede/EnumeradorRede.h"

#include <QStringList>
#include <QThread>
#include <atomic>

// An enumerator that "finds" the machines it is given ("NOME:endereço"), on
// its worker thread like the real one, after a short pause.
class EnumeradorLista : public EnumeradorRede {
public:
    EnumeradorLista(QObject* dono, QStringList maquinas, int pausaMs = 50)
        : EnumeradorRede(dono), m_maquinas(std::move(maquinas)), m_pausaMs(pausaMs) {}
    ~EnumeradorLista() override { aguarda(); }
    std::atomic_int buscas{0};

protected:
    void busca(const std::function<void(const QString&, const QString&)>& achou) override {
        ++buscas;
        QThread::msleep(static_cast<unsigned long>(m_pausaMs));
        for (const QString& m : m_maquinas)
            achou(m.section(QLatin1Char(':'), 0, 0), m.section(QLatin1Char(':'), 1));
    }

private:
    QStringList m_maquinas;
    int m_pausaMs;
};
