/*
 * Downloads one file through BaixaEEspera from an https server on loopback and checks what ends up
 * on disk. Each data row generates its own certificate, decides whether that certificate joins the
 * process-wide default trusted roots, and only then starts the server and the download. The
 * outcome is read in three places: the content of the destination, the server's request counter,
 * and the number of entries in the folder. Client and server share one thread, so the server can
 * answer only while BaixaEEspera lets events run.
 */
#include "Ambiente.h"
#include "Arquivos.h"
#include "Principal.h"

#include "shell/BaixaEEspera.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

namespace {

const QString kMenu = QStringLiteral("/Complementos/Ravelo/Configuracoes.txt");
const QByteArray kConteudo = "Clientes\nE-mail\nOrçamentos\n";

// A self-signed certificate made with the openssl tool for the test.
struct Certificado {
    QTemporaryDir dir;
    QSslCertificate cert;
    QSslKey chave;
    bool gera(const QString& nomeAlternativo) {
        const QString crt = dir.filePath(QStringLiteral("c.pem"));
        const QString key = dir.filePath(QStringLiteral("k.pem"));
        QProcess p;
        p.start(QStringLiteral("openssl"),
                {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                 "/CN=Ravelo teste", "-addext", "subjectAltName=" + nomeAlternativo, "-keyout", key,
                 "-out", crt});
        // waitForFinished also returns false when openssl could not be started, so a machine
        // without the tool fails here and not later in the handshake.
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return false;
        QFile c(crt), k(key);
        if (!c.open(QIODevice::ReadOnly) || !k.open(QIODevice::ReadOnly))
            return false;
        cert = QSslCertificate(c.readAll());
        chave = QSslKey(k.readAll(), QSsl::Rsa);
        // Neither constructor reports a parse error; a PEM that could not be read shows only as a
        // null object.
        return !cert.isNull() && !chave.isNull();
    }
};

// An https server on loopback answering every GET with one file.
class ServidorHttps : public QTcpServer {
public:
    // Port 0 lets the system pick a free one, which base() then reads back with serverPort(). The
    // certificate is kept by reference, so it has to be declared before the server and outlive it.
    ServidorHttps(const Certificado& c) : m_certificado(c) { listen(QHostAddress::LocalHost, 0); }
    QString base() const { return QStringLiteral("https://127.0.0.1:%1").arg(serverPort()); }
    int pedidos = 0;

protected:
    void incomingConnection(qintptr descritor) override {
        auto* s = new QSslSocket(this);
        s->setSocketDescriptor(descritor);
        s->setLocalCertificate(m_certificado.cert);
        s->setPrivateKey(m_certificado.chave);
        connect(s, &QSslSocket::readyRead, this, [this, s] {
            m_pedido += s->readAll();
            // A request may arrive in several pieces; the blank line marks the end of its headers,
            // and until then the text just accumulates.
            if (!m_pedido.contains("\r\n\r\n"))
                return;
            m_pedido.clear();
            ++pedidos;
            // The length is in bytes, not letters: with ç taking two in UTF-8, the three lines
            // give 9 + 7 + 12 = 28.
            s->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(kConteudo.size()) +
                     "\r\nConnection: close\r\n\r\n" + kConteudo);
            s->disconnectFromHost();
        });
        connect(s, &QSslSocket::sslErrors, s, [s] { s->abort(); });
        s->startServerEncryption();
    }

private:
    const Certificado& m_certificado;
    QByteArray m_pedido;
};

} // namespace

// Over https the download verifies the server's certificate against the trusted
// roots and the host name; a server that fails either gets nothing written.
class TesteHttps : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        if (!QSslSocket::supportsSsl())
            QFAIL("no TLS support");
        m_padrao = QSslConfiguration::defaultConfiguration();
    }
    // Runs after each row even when a check in it failed, so a root added for one row is not
    // trusted in the next.
    void cleanup() { QSslConfiguration::setDefaultConfiguration(m_padrao); }

    void certificado_data() {
        QTest::addColumn<QString>("nome");   // subjectAltName of the certificate
        QTest::addColumn<bool>("confiavel"); // added to the trusted roots
        QTest::addColumn<bool>("baixa");
        QTest::newRow("confiavel e do host") << "IP:127.0.0.1" << true << true;
        QTest::newRow("autoassinado nao confiavel") << "IP:127.0.0.1" << false << false;
        QTest::newRow("confiavel de outro host") << "DNS:downloads.exemplo.com.br" << true << false;
    }
    void certificado() {
        QFETCH(QString, nome);
        QFETCH(bool, confiavel);
        QFETCH(bool, baixa);
        Certificado c;
        QVERIFY(c.gera(nome));
        if (confiavel) {
            QSslConfiguration conf = m_padrao;
            conf.addCaCertificate(c.cert);
            QSslConfiguration::setDefaultConfiguration(conf);
        }
        ServidorHttps servidor(c);
        Ambiente amb;
        amb.define(QStringLiteral("Download/Base"), servidor.base());
        amb.define(QStringLiteral("Download/TempoLimiteMs"), QStringLiteral("20000"));
        const QString destino = amb.raiz() + QStringLiteral("/Configurações/Configuracoes.txt");
        QDir().mkpath(amb.raiz() + QStringLiteral("/Configurações"));
        // The old content is what shows that a refused download left the file alone.
        QFile antigo(destino);
        QVERIFY(antigo.open(QIODevice::WriteOnly));
        antigo.write("antigo\n");
        antigo.close();

        QTimer vigia;
        vigia.setSingleShot(true);
        // A timer cannot make a blocked call return, so a wait that never ends is stopped by
        // aborting the whole process.
        QObject::connect(&vigia, &QTimer::timeout, [] { qFatal("espera sem fim"); });
        vigia.start(60000);
        BaixaEEspera(kMenu, destino);
        QCOMPARE(conteudo(destino), baixa ? kConteudo : QByteArray("antigo\n"));
        if (baixa)
            QCOMPARE(servidor.pedidos, 1);
        else
            QCOMPARE(servidor.pedidos, 0); // no request left the client
        // count() includes "." and "..", hence 2 + 1: a partial file left beside the destination
        // would make it 4.
        QCOMPARE(QDir(amb.raiz() + QStringLiteral("/Configurações")).count(), 2u + 1u);
    }

private:
    QSslConfiguration m_padrao;
};

RAVELO_TEST_MAIN(TesteHttps)
#include "tst_shell_https.moc"
