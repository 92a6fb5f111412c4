/*
 * Runs the postal-code importer as a separate process and checks its exit status and messages.
 * Each test prepares files in an Ambiente, whose configuration file is handed to the program
 * through RAVELO_CONFIG, and importa returns what the run gave. The cases are a good file, one
 * with only a header, and a damaged database.
 */
#include "Ambiente.h"
#include "Principal.h"

#include "data/MD.h"
#include "db/Connection.h"

#include <QFile>
#include <QProcess>

namespace {

struct Resultado {
    // Stays at -1 when the program did not end normally, which a test for a non-zero status alone
    // would accept; the text in saida is therefore checked as well.
    int codigo = -1;
    QString saida;
};

Resultado importa(const Ambiente& amb, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RAVELO_CONFIG"), amb.arquivoConfiguracao());
    p.setProcessEnvironment(env);
    // Both output streams end up in saida, so the tests need not know which one carries a message.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(RAVELO_IMPORTA_CEP), args);
    // False on a time-out and also when the program could not be started.
    if (!p.waitForFinished(120000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAll())};
}

} // namespace

// The postal-code importer as the set-up scripts run it: its exit status is
// what they go by.
class TesteImportaCep : public QObject {
    Q_OBJECT
private slots:
    void saidas() {
        Ambiente amb;
        const QString csv = amb.pasta() + QStringLiteral("/sp.csv");
        QFile f(csv);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("01310100;AVENIDA PAULISTA;BELA VISTA;SÃO PAULO\n");
        f.close();
        Resultado r = importa(amb, {QStringLiteral("SP"), csv});
        QCOMPARE(r.codigo, 0);
        QVERIFY2(r.saida.contains(QStringLiteral("1 CEPs importados")), qPrintable(r.saida));

        const QString vazio = amb.pasta() + QStringLiteral("/vazio.csv");
        QFile v(vazio);
        QVERIFY(v.open(QIODevice::WriteOnly));
        v.write("cep;logradouro;bairro;cidade\n");
        v.close();
        r = importa(amb, {QStringLiteral("SP"), vazio});
        QVERIFY2(r.codigo != 0, qPrintable(r.saida));
        QVERIFY2(r.saida.contains(QStringLiteral("nenhum CEP")), qPrintable(r.saida));
    }

    // A damaged database is named and left alone, and the import fails.
    void bancoDanificado() {
        RAVELO_SO_SQLITE(); // a damaged file
        Ambiente amb;
        amb.abreMD();
        db::Connection::execScript(
            kAliasRavelo,
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                           "i < 3000) INSERT INTO CadClientes (Nome, Endereco) SELECT 'CLIENTE ' "
                           "|| i, printf('%.80c', 'R') FROM n;"));
        amb.fechaMD();
        const QString arquivo = db::Connection::databaseFile(amb.pastaBanco());
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Overwrites four 4096-byte blocks from the middle on. In a file of 100 blocks meio is 50,
        // so bytes 204800 to 221183 are replaced and the start of the file stays intact.
        const qint64 meio = f.size() / 4096 / 2;
        f.seek(meio * 4096);
        f.write(QByteArray(4 * 4096, '\xA5'));
        f.close();
        // Read after the damage is done, since the damaged bytes are what the import must leave
        // unchanged.
        const QByteArray antes = [&] {
            QFile g(arquivo);
            g.open(QIODevice::ReadOnly);
            return g.readAll();
        }();

        const QString csv = amb.pasta() + QStringLiteral("/sp.csv");
        QFile c(csv);
        QVERIFY(c.open(QIODevice::WriteOnly));
        c.write("01310100;AVENIDA PAULISTA;BELA VISTA;SÃO PAULO\n");
        c.close();
        const Resultado r = importa(amb, {QStringLiteral("SP"), csv});
        QVERIFY2(r.codigo != 0, qPrintable(r.saida));
        QVERIFY2(r.saida.contains(arquivo), qPrintable(r.saida));
        QVERIFY2(r.saida.contains(QStringLiteral("danificado")), qPrintable(r.saida));
        QFile g(arquivo);
        QVERIFY(g.open(QIODevice::ReadOnly));
        QVERIFY(g.readAll() == antes); // nothing written into it
    }
};

RAVELO_TEST_MAIN(TesteImportaCep)
#include "tst_importa_cep.moc"
