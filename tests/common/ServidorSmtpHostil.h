#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A misbehaving SMTP peer on 127.0.0.1 (tests/common/servidor_smtp_hostil.py
// run by /usr/bin/python3): injected replies around STARTTLS, endless or
// dripping replies, slow or oversized replies. `linhasRecebidas()` is every
// line the peer read, in order.
class ServidorSmtpHostil {
public:
    struct Opcoes {
        QString comportamento; // injeta, injeta-atrasado, continua, goteja, lento, grande
        int atrasoMs = 50;
        int linhas = 100;
        int largura = 1000;
    };

    explicit ServidorSmtpHostil(const Opcoes& opcoes);
    ~ServidorSmtpHostil();

    int porta() const { return m_porta; }
    QStringList linhasRecebidas() const;

private:
    QTemporaryDir m_pasta;
    QProcess m_processo;
    int m_porta = 0;
};
