/*
 * Starts a Python script as the SMTP server of a test and talks to it through the command line,
 * its standard output and a folder. The constructor turns the options into arguments and waits for
 * the line that gives the port; the messages are then read from the JSON files in the folder. The
 * certificates are made on first need and shared by later servers of the same program.
 */
#include "ServidorSmtp.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <stdexcept>

namespace {

QString script() {
    return QStringLiteral(RAVELO_TESTS_COMMON_DIR "/servidor_smtp.py");
}

} // namespace

QString ServidorSmtp::pastaCertificados() {
    // Static, so the folder lasts until the program ends and its certificates serve every later
    // call.
    static QTemporaryDir pasta;
    static bool pronta = false;
    if (!pronta) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("/usr/bin/python3"),
                {script(), QStringLiteral("certificados"), pasta.path()});
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            throw std::runtime_error("certificados de teste: " + p.readAll().toStdString());
        // Set only after success: when the script fails, the exception leaves it false and the
        // next call tries again.
        pronta = true;
    }
    return pasta.path();
}

QString ServidorSmtp::arquivoCa() {
    return pastaCertificados() + QStringLiteral("/ca.pem");
}

ServidorSmtp::ServidorSmtp(const Opcoes& o) {
    QStringList args{script(),       QStringLiteral("servir"), QStringLiteral("--pasta"),
                     m_caixa.path(), QStringLiteral("--tls"),  o.tls};
    if (o.tls != QLatin1String("nenhum")) {
        const QString pasta = pastaCertificados();
        args << QStringLiteral("--cert") << pasta + QLatin1Char('/') + o.certificado + ".pem"
             << QStringLiteral("--chave") << pasta + QStringLiteral("/servidor.key");
    }
    args << QStringLiteral("--auth") << o.auth << QStringLiteral("--usuario") << o.usuario
         << QStringLiteral("--senha") << o.senha;
    for (const QString& r : o.recusa)
        args << QStringLiteral("--recusa") << r;
    m_processo.setProcessChannelMode(QProcess::SeparateChannels);
    m_processo.start(QStringLiteral("/usr/bin/python3"), args);
    QByteArray saida;
    // Output may arrive in pieces, so it is gathered up to the first line end. The loop also ends
    // when the process dies or stays silent for 30 seconds, and the prefix check below then
    // throws.
    while (!saida.contains('\n') && m_processo.waitForReadyRead(30000))
        saida += m_processo.readAllStandardOutput();
    if (!saida.startsWith("PORTA "))
        throw std::runtime_error("servidor SMTP de teste não iniciou: " +
                                 m_processo.readAllStandardError().toStdString());
    // Skips the six characters of "PORTA ": "PORTA 2525" gives 2525.
    m_porta = saida.mid(6).trimmed().toInt();
}

ServidorSmtp::~ServidorSmtp() {
    m_processo.kill();
    m_processo.waitForFinished(5000);
}

QList<QJsonObject> ServidorSmtp::mensagens() const {
    QList<QJsonObject> lista;
    const QStringList nomes =
        QDir(m_caixa.path()).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString& n : nomes) {
        QFile f(m_caixa.path() + QLatin1Char('/') + n);
        // The files are taken in name order; one that cannot be opened is skipped.
        if (f.open(QIODevice::ReadOnly))
            lista << QJsonDocument::fromJson(f.readAll()).object();
    }
    return lista;
}
