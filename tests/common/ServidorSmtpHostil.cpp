/*
 * Runs the misbehaving SMTP script with the chosen behaviour, delay and reply sizes, and learns
 * its port from the first output line. The script gets the path of a record file in the object's
 * temporary folder, which linhasRecebidas reads back; the text is gone once the object is
 * destroyed.
 */
#include "ServidorSmtpHostil.h"

#include "ServidorSmtp.h"

#include <QFile>

#include <stdexcept>

ServidorSmtpHostil::ServidorSmtpHostil(const Opcoes& o) {
    QStringList args{QStringLiteral(RAVELO_TESTS_COMMON_DIR "/servidor_smtp_hostil.py"),
                     o.comportamento,
                     QStringLiteral("--atraso"),
                     QString::number(o.atrasoMs),
                     QStringLiteral("--linhas"),
                     QString::number(o.linhas),
                     QStringLiteral("--largura"),
                     QString::number(o.largura),
                     QStringLiteral("--registro"),
                     m_pasta.filePath(QStringLiteral("recebido.txt"))};
    // The prefix covers both "injeta" and "injeta-atrasado", the behaviours around STARTTLS, which
    // need a certificate; it comes from the folder shared with ServidorSmtp.
    if (o.comportamento.startsWith(QLatin1String("injeta"))) {
        const QString pasta = ServidorSmtp::pastaCertificados();
        args << QStringLiteral("--cert") << pasta + QStringLiteral("/servidor.pem")
             << QStringLiteral("--chave") << pasta + QStringLiteral("/servidor.key");
    }
    // The script's errors go straight to the test's own error output, which is why the exception
    // below does not quote them.
    m_processo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_processo.start(QStringLiteral("/usr/bin/python3"), args);
    QByteArray saida;
    while (!saida.contains('\n') && m_processo.waitForReadyRead(30000))
        saida += m_processo.readAllStandardOutput();
    if (!saida.startsWith("PORTA "))
        throw std::runtime_error("servidor SMTP hostil não iniciou");
    m_porta = saida.mid(6).trimmed().toInt();
}

ServidorSmtpHostil::~ServidorSmtpHostil() {
    m_processo.kill();
    m_processo.waitForFinished(5000);
}

QStringList ServidorSmtpHostil::linhasRecebidas() const {
    QFile f(m_pasta.filePath(QStringLiteral("recebido.txt")));
    // No record file reads as no lines.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList l = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // The final line end leaves an empty last item after the split; blank lines are dropped with
    // it.
    l.removeAll(QString());
    return l;
}
