#pragma once

#include <QDir>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

// A real FTP server (Debian's pyftpdlib) on loopback serving a temporary
// folder, with TLS required when asked; the certificate is made by openssl for
// 127.0.0.1 when the server starts and thrown away with it. The test's CMake
// defines RAVELO_SERVIDOR_FTP as the script's path.
class ServidorFtp {
public:
    ServidorFtp(const QString& usuario, const QString& senha, bool tls) {
        QDir().mkpath(pasta());
        QStringList args{QStringLiteral(RAVELO_SERVIDOR_FTP), pasta(), usuario, senha};
        if (tls) {
            QProcess openssl;
            openssl.start(QStringLiteral("openssl"),
                          {"req", "-x509", "-newkey", "ec", "-pkeyopt",
                           "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj",
                           "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                           chave(), "-out", certificado()});
            if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
                qFatal("openssl: %s", openssl.readAllStandardError().constData());
            args << QStringLiteral("--tls") << certificado() << chave();
        }
        m_processo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_processo.start(QStringLiteral("/usr/bin/python3"), args);
        if (!m_processo.waitForStarted(10000))
            qFatal("servidor FTP não iniciou");
        while (!m_processo.canReadLine() && m_processo.waitForReadyRead(15000)) {
        }
        m_porta = m_processo.readLine().trimmed().toInt();
        if (m_porta <= 0)
            qFatal("servidor FTP não informou a porta");
    }
    ~ServidorFtp() {
        m_processo.kill();
        m_processo.waitForFinished(5000);
    }

    int porta() const { return m_porta; }
    QString endereco() const { return QStringLiteral("127.0.0.1:%1").arg(m_porta); }
    QString pasta() const { return m_dir.path() + QStringLiteral("/raiz"); }
    QString certificado() const { return m_dir.path() + QStringLiteral("/cert.pem"); }
    QString chave() const { return m_dir.path() + QStringLiteral("/chave.pem"); }

private:
    QTemporaryDir m_dir;
    QProcess m_processo;
    int m_porta = 0;
};
