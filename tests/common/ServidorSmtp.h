#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A real SMTP server on 127.0.0.1 for one test: tests/common/servidor_smtp.py
// (aiosmtpd) run by /usr/bin/python3, with a throw-away CA and certificates
// made by openssl once per test program. Each message received is parsed by
// Python's email package and read back here as a JSON object.
class ServidorSmtp {
public:
    struct Opcoes {
        QString tls = QStringLiteral("nenhum");           // "nenhum", "starttls", "implicito"
        QString certificado = QStringLiteral("servidor"); // nome-errado, expirado, estranho
        QString auth;                                     // "LOGIN", "PLAIN", "LOGIN,PLAIN"
        QString usuario;
        QString senha;
        QStringList recusa; // RCPT answered 550
    };

    explicit ServidorSmtp(const Opcoes& opcoes);
    ~ServidorSmtp();

    int porta() const { return m_porta; }
    QList<QJsonObject> mensagens() const;

    // The test CA's certificate (PEM), to trust through `Email/CaExtra`.
    static QString arquivoCa();
    static QString pastaCertificados();

private:
    QTemporaryDir m_caixa;
    QProcess m_processo;
    int m_porta = 0;
};
