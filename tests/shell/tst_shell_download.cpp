#include "Ambiente.h"
#include "Arquivos.h"
#include "Principal.h"
#include "ServidorHttp.h"

#include "shell/BaixaEEspera.h"
#include "shell/Download.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>

namespace {
const QString kMenu = QStringLiteral("/Complementos/Ravelo/Configuracoes.txt");

// Files of a folder: a failed transfer must leave no temporary file behind.
QStringList arquivosEm(const QString& pasta) {
    return QDir(pasta).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

QByteArray grande() {
    QByteArray b;
    for (int i = 0; i < 20000; ++i)
        b += QByteArray::number(i) + '\n';
    return b;
}

// Fails the test instead of hanging when a wait never ends.
struct Vigia {
    QTimer timer;
    explicit Vigia(int ms) {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [] { qFatal("espera sem fim"); });
        timer.start(ms);
    }
};
} // namespace

class TesteDownload : public QObject {
    Q_OBJECT
private slots:
    void baixaArquivoInteiro() {
        Ambiente amb;
        ServidorHttp servidor;
        amb.define(QStringLiteral("Download/Base"), servidor.base() + QStringLiteral("/"));
        const QByteArray dados = grande();
        servidor.publica(kMenu, dados);
        const QString destino =
            amb.raiz() + QStringLiteral("/Configurações/novo/Configuracoes.txt");
        Vigia vigia(60000);
        BaixaEEspera(kMenu, destino);
        QVERIFY(Finalizado);
        QCOMPARE(conteudo(destino), dados); // folder created, whole file
        QCOMPARE(servidor.pedidos, QStringList{kMenu});

        // A chunked body that ends with its last chunk is whole too.
        servidor.publica(kMenu, dados + "fim\n", ServidorHttp::Modo::Chunked);
        BaixaEEspera(kMenu, destino);
        QVERIFY(Finalizado);
        QCOMPARE(conteudo(destino), dados + "fim\n");
    }

    // Every way a transfer can fail leaves the old target untouched and no
    // partial file beside it.
    void falhaMantemArquivoAnterior_data() {
        QTest::addColumn<int>("modo"); // -1: not published (404)
        QTest::newRow("404") << -1;
        QTest::newRow("conexao cortada no meio") << int(ServidorHttp::Modo::Corta);
        QTest::newRow("servidor parado no meio") << int(ServidorHttp::Modo::Trava);
        // A cut transfer must never pass for a whole one, however the client's
        // reads and the server's close interleave: each case is tried many times.
        for (int i = 1; i <= 15; ++i) {
            QTest::addRow("cortada, tentativa %d", i) << int(ServidorHttp::Modo::Corta);
            QTest::addRow("chunked cortada, tentativa %d", i)
                << int(ServidorHttp::Modo::CortaChunked);
            QTest::addRow("cortada apos reenvio, tentativa %d", i)
                << int(ServidorHttp::Modo::FechaEReenvia);
        }
    }
    void falhaMantemArquivoAnterior() {
        QFETCH(int, modo);
        Ambiente amb;
        amb.define(QStringLiteral("Download/TempoLimiteMs"), QStringLiteral("1500"));
        ServidorHttp servidor;
        amb.define(QStringLiteral("Download/Base"), servidor.base());
        if (modo >= 0)
            servidor.publica(kMenu, grande(), ServidorHttp::Modo(modo));
        const QString pasta = amb.raiz() + QStringLiteral("/Configurações");
        QDir().mkpath(pasta);
        const QString destino = pasta + QStringLiteral("/Configuracoes.txt");
        QFile f(destino);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Antigo\n");
        f.close();

        Vigia vigia(60000);
        BaixaEEspera(kMenu, destino);
        QCOMPARE(conteudo(destino), QByteArray("Antigo\n"));
        QCOMPARE(arquivosEm(pasta), QStringList{QStringLiteral("Configuracoes.txt")});

        // Without an old file, nothing at all is left at the target.
        QFile::remove(destino);
        BaixaEEspera(kMenu, destino);
        QVERIFY(!QFile::exists(destino));
        QCOMPARE(arquivosEm(pasta), QStringList());
    }

    // A server that stops sending ends the wait at the configured limit, not
    // at the two-minute default.
    void servidorParadoEncerraNoLimite() {
        Ambiente amb;
        amb.define(QStringLiteral("Download/TempoLimiteMs"), QStringLiteral("1500"));
        ServidorHttp servidor;
        amb.define(QStringLiteral("Download/Base"), servidor.base());
        servidor.publica(kMenu, grande(), ServidorHttp::Modo::Trava);
        ComponenteDownload& download = componenteDownload();
        // The end notification of an earlier test's transfer may still be queued.
        QTRY_VERIFY_WITH_TIMEOUT(!download.ocupado(), 30000);
        QSignalSpy erros(&download, &ComponenteDownload::falhou);
        QSignalSpy fins(&download, &ComponenteDownload::terminado);
        Vigia vigia(60000);
        QElapsedTimer relogio;
        relogio.start();
        BaixaEEspera(kMenu, amb.raiz() + QStringLiteral("/x.txt"));
        QVERIFY(relogio.elapsed() >= 1000); // data stopped; the limit ended it
        QCOMPARE(erros.count(), 1);
        // The error (worker thread) ends the wait; the end notification is
        // queued after it and may still be on its way on a busy machine.
        QTRY_COMPARE_WITH_TIMEOUT(fins.count(), 1, 10000);
        QCOMPARE(fins.at(0).at(0).toBool(), false);
        QVERIFY(!download.ocupado());
    }

    // End and error notifications: the error comes first, from the worker
    // thread; the end always comes last, on the component's thread.
    void notificacoes() {
        Ambiente amb;
        ServidorHttp servidor;
        ComponenteDownload download;
        QThread* threadDoErro = nullptr;
        QThread* threadDoFim = nullptr;
        QStringList ordem;
        connect(
            &download, &ComponenteDownload::falhou, &download,
            [&](const QString&) {
                threadDoErro = QThread::currentThread();
                ordem << QStringLiteral("erro");
            },
            Qt::DirectConnection);
        connect(&download, &ComponenteDownload::terminado, this, [&](bool ok) {
            threadDoFim = QThread::currentThread();
            ordem << (ok ? QStringLiteral("fim ok") : QStringLiteral("fim falha"));
        });

        download.defineOrigem(QUrl(servidor.base() + QStringLiteral("/nada")));
        download.defineDestino(amb.raiz() + QStringLiteral("/nada"));
        QVERIFY(download.inicia());
        QVERIFY(!download.inicia()); // one transfer at a time
        QTRY_VERIFY_WITH_TIMEOUT(!download.ocupado(), 30000);
        QCOMPARE(ordem, (QStringList{QStringLiteral("erro"), QStringLiteral("fim falha")}));
        QVERIFY(threadDoErro && threadDoErro != QThread::currentThread());
        QCOMPARE(threadDoFim, QThread::currentThread());

        servidor.publica(QStringLiteral("/a"), "abc");
        ordem.clear();
        download.defineOrigem(QUrl(servidor.base() + QStringLiteral("/a")));
        QVERIFY(download.inicia());
        QTRY_VERIFY_WITH_TIMEOUT(!download.ocupado(), 30000);
        QCOMPARE(ordem, QStringList{QStringLiteral("fim ok")});
        QCOMPARE(conteudo(amb.raiz() + QStringLiteral("/nada")), QByteArray("abc"));
    }

    // A second fetch asked for while one is running (a click during the wait)
    // starts only after the first has ended, and both files arrive.
    void buscaDuranteOutraEspera() {
        Ambiente amb;
        ServidorHttp servidor;
        amb.define(QStringLiteral("Download/Base"), servidor.base());
        servidor.publica(QStringLiteral("/um"), grande());
        servidor.publica(QStringLiteral("/dois"), "dois");
        bool aninhada = false;
        QTimer::singleShot(0, this, [&] {
            aninhada = true;
            BaixaEEspera(QStringLiteral("/dois"), amb.raiz() + QStringLiteral("/dois"));
        });
        Vigia vigia(60000);
        BaixaEEspera(QStringLiteral("/um"), amb.raiz() + QStringLiteral("/um"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(amb.raiz() + QStringLiteral("/dois")), 30000);
        QVERIFY(aninhada);
        QCOMPARE(conteudo(amb.raiz() + QStringLiteral("/um")), grande());
        QCOMPARE(conteudo(amb.raiz() + QStringLiteral("/dois")), QByteArray("dois"));
    }

    void enderecoInvalidoNaoTrava() {
        Ambiente amb;
        amb.define(QStringLiteral("Download/Base"), QStringLiteral("ftp://127.0.0.1"));
        Vigia vigia(60000);
        BaixaEEspera(kMenu, amb.raiz() + QStringLiteral("/m.txt"));
        QVERIFY(!QFile::exists(amb.raiz() + QStringLiteral("/m.txt")));
    }
};

RAVELO_TEST_MAIN(TesteDownload)
#include "tst_shell_download.moc"
