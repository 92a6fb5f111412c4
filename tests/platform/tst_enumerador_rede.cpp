/*
 * Checks how a host name is turned into a machine name, then runs a real search on whatever
 * network the test computer has. The name test is a plain table of inputs and expected results.
 * The search test drives one enumerator twice: Update starts a search, signals report the entries
 * and the end, and waiting on the end signal runs the event loop meanwhile.
 */
#include "Principal.h"

#include "platform/rede/EnumeradorRede.h"

#include <QElapsedTimer>
#include <QHostInfo>
#include <QSignalSpy>
#include <QThread>

class TesteEnumeradorRede : public QObject {
    Q_OBJECT
private slots:
    // The result is upper case, without leading backslashes and without a closing .local, whether
    // or not that ends in a dot. Another domain stays, so srv.ravelo.lan keeps all its parts.
    void nomes_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("nome");
        QTest::newRow("mdns") << "pc-joao.local"
                              << "PC-JOAO";
        QTest::newRow("mdns com ponto final") << "Escritorio.local."
                                              << "ESCRITORIO";
        QTest::newRow("netbios") << "\\\\CAIXA"
                                 << "CAIXA";
        QTest::newRow("acentos") << "balcão"
                                 << "BALCÃO";
        QTest::newRow("outro dominio") << "srv.ravelo.lan"
                                       << "SRV.RAVELO.LAN";
    }
    void nomes() {
        QFETCH(QString, host);
        QFETCH(QString, nome);
        QCOMPARE(nomeMaquina(host), nome);
    }

    // Whatever the network holds, the search ends within its time limit,
    // its events arrive on the owner's thread, and this computer is offered.
    void buscaReal() {
        EnumeradorAvahi e(nullptr, 1500);
        QStringList achados;
        QThread* threadDosEventos = nullptr;
        connect(&e, &EnumeradorRede::OnFoundServer, this, [&](const QString& entrada) {
            achados << entrada;
            threadDosEventos = QThread::currentThread();
        });
        // The spies must exist before Update, since the start signal is expected to have fired by
        // the time it returns.
        QSignalSpy inicio(&e, &EnumeradorRede::OnStartSearch);
        QSignalSpy fim(&e, &EnumeradorRede::OnEndSearch);
        QElapsedTimer relogio;
        relogio.start();
        e.Update();
        QCOMPARE(inicio.size(), 1);
        QVERIFY(e.buscando());
        QVERIFY(fim.wait(10000));
        QVERIFY(relogio.elapsed() < 5000);
        QVERIFY(!e.buscando());
        QCOMPARE(threadDosEventos, QThread::currentThread());
        // Entries read NAME:rest, so the colon keeps a longer name with the same beginning from
        // matching.
        const QString esta = QHostInfo::localHostName().toUpper() + QLatin1Char(':');
        QVERIFY2(!achados.isEmpty() && achados.first().startsWith(esta),
                 qPrintable(achados.join(',')));
        // Each machine once.
        QStringList nomes;
        for (const QString& a : achados)
            nomes << a.section(QLatin1Char(':'), 0, 0);
        nomes.removeDuplicates();
        QCOMPARE(nomes.size(), achados.size());

        // A second search can follow the first.
        achados.clear();
        e.Update();
        QVERIFY(fim.wait(10000));
        QVERIFY(!achados.isEmpty());
    }
};

RAVELO_TEST_MAIN(TesteEnumeradorRede)
#include "tst_enumerador_rede.moc"
