/*
 * Follows an add-on program from its name and paths through download and SHA-256 check to its
 * start. Small shell scripts stand in for the programs, so a Unix shell is needed; each leaves a
 * marker file, and the tests judge by that file whether it ran. An Ambiente supplies the root
 * folder and the settings, and the digest and download base must be set there before the call that
 * uses them.
 */
#include "Ambiente.h"
#include "Arquivos.h"
#include "Principal.h"
#include "ServidorHttp.h"

#include "data/Caminhos.h"
#include "shell/Complementos.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace {

// A program that leaves a mark of its run in its own folder (its working folder).
QByteArray programa(const QByteArray& marca) {
    // The pause makes the marker appear late, so finding it right after the call proves that the
    // caller waited. The relative name puts it in the working folder, which the tests expect to be
    // the EXE folder.
    return "#!/bin/sh\nsleep 0.2\necho rodou > " + marca + "\n";
}

void instala(Complemento c, const QByteArray& dados) {
    QDir().mkpath(caminhos::exe());
    QFile f(arquivoComplemento(c));
    // On failure QVERIFY records the error and leaves this helper, not the test that called it.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(dados);
    f.close();
    // A file newly written by QFile has no execute permission, so the owner's is added to those it
    // already has.
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

} // namespace

class TesteComplementos : public QObject {
    Q_OBJECT
private slots:
    void nomesECaminhos_data() {
        QTest::addColumn<int>("complemento");
        QTest::addColumn<QString>("nome");
        QTest::newRow("gerador de relatorio") << int(Complemento::Orcamento) << "OrcamentoRavelo";
        QTest::newRow("backup") << int(Complemento::Backup) << "BackupRavelo";
        QTest::newRow("instalador") << int(Complemento::TeamViewer) << "TeamViewer_Setup";
    }
    void nomesECaminhos() {
        QFETCH(int, complemento);
        QFETCH(QString, nome);
        Ambiente amb;
        const auto c = Complemento(complemento);
        // Locally the program sits in EXE under the root; on the server the same name sits under a
        // fixed path.
        QCOMPARE(arquivoComplemento(c), amb.raiz() + QStringLiteral("/EXE/") + nome);
        QCOMPARE(caminhoDownloadComplemento(c),
                 QStringLiteral("/Complementos/Aplicativos/") + nome);
    }

    void digest_data() {
        QTest::addColumn<QByteArray>("dados");
        QTest::addColumn<QString>("esperado");
        // The expected digests are fixed known answers rather than computed here, so an error
        // shared with a hashing helper could not hide.
        QTest::newRow("vazio")
            << QByteArray() << "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
        QTest::newRow("abc") << QByteArray("abc")
                             << "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
        // Larger than one read block.
        QTest::newRow("um milhao de a")
            << QByteArray(1000000, 'a')
            << "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0";
    }
    void digest() {
        QFETCH(QByteArray, dados);
        QFETCH(QString, esperado);
        QTemporaryDir dir;
        const QString arquivo = dir.path() + QStringLiteral("/f");
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(dados);
        f.close();
        QCOMPARE(digestSha256(arquivo), esperado);
        // A missing file gives an empty string, which cannot be mistaken for the digest of an
        // empty file (e3b0... above).
        QCOMPARE(digestSha256(dir.path() + QStringLiteral("/ausente")), QString());
    }

    // Nothing runs unless the file's digest is the expected one; a file that
    // fails the check is deleted so the next use fetches it again.
    void verificacaoAntesDeRodar_data() {
        QTest::addColumn<int>("complemento");
        QTest::addColumn<QString>("digestConfigurado"); // "certo": the file's own
        QTest::addColumn<bool>("roda");
        for (int c : {int(Complemento::Orcamento), int(Complemento::Backup),
                      int(Complemento::TeamViewer)}) {
            const QByteArray n = QByteArray::number(c);
            QTest::newRow("certo " + n) << c << "certo" << true;
            // The configured digest may be in upper case; the comparison must ignore case.
            QTest::newRow("certo em maiusculas " + n) << c << "CERTO" << true;
            QTest::newRow("diferente " + n) << c << QString(64, QLatin1Char('0')) << false;
            QTest::newRow("nao configurado " + n) << c << "" << false;
        }
    }
    void verificacaoAntesDeRodar() {
        QFETCH(int, complemento);
        QFETCH(QString, digestConfigurado);
        QFETCH(bool, roda);
        Ambiente amb;
        const auto c = Complemento(complemento);
        const QByteArray dados = programa("marca.txt");
        instala(c, dados);
        QString digest = digestConfigurado;
        // The word "certo" in a row stands for the script's real digest, worked out here because
        // the script is built in this slot; "CERTO" asks for the same in upper case. Other values
        // go into the setting as they are.
        if (digest.compare(QLatin1String("certo"), Qt::CaseInsensitive) == 0)
            digest = digest == QLatin1String("CERTO") ? sha256(dados).toUpper() : sha256(dados);
        amb.define(QStringLiteral("Digest/") + nomeComplemento(c), digest);

        const QString marca = caminhos::exe() + QStringLiteral("/marca.txt");
        QCOMPARE(ExecutaComplemento(c), roda);
        QCOMPARE(QFile::exists(arquivoComplemento(c)), roda);
        if (!roda) {
            // The script sleeps 0.2 s before writing its marker, so 500 ms leaves room for it to
            // show.
            QTest::qWait(500); // a wrongly started program would have left its mark by now
            QVERIFY(!QFile::exists(marca));
        } else if (c == Complemento::TeamViewer) {
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marca), 30000); // not waited for
        } else {
            QVERIFY(QFile::exists(marca)); // waited for: done on return
        }
    }

    void ausenteNaoRoda() {
        Ambiente amb;
        // A digest is configured so that the absent file, not an absent setting, is what makes the
        // call return false.
        amb.define(QStringLiteral("Digest/OrcamentoRavelo"), sha256("x"));
        QVERIFY(!ExecutaComplemento(Complemento::Orcamento));
        QVERIFY(!QFile::exists(arquivoComplemento(Complemento::Orcamento)));
    }

    // Fetched from the download server, checked and run; a tampered copy on
    // the server is fetched but never run.
    void baixaEExecuta_data() {
        QTest::addColumn<bool>("adulterado");
        QTest::newRow("integro") << false;
        QTest::newRow("adulterado") << true;
    }
    void baixaEExecuta() {
        QFETCH(bool, adulterado);
        Ambiente amb;
        ServidorHttp servidor;
        amb.define(QStringLiteral("Download/Base"), servidor.base());
        const QByteArray publicado = programa("marca.txt");
        // In both rows the digest is that of the intact script; the tampered row changes just what
        // the server hands out.
        amb.define(QStringLiteral("Digest/BackupRavelo"), sha256(publicado));
        // The tampered copy is a working script too, with a marker of its own, so running it would
        // leave outra.txt.
        servidor.publica(QStringLiteral("/Complementos/Aplicativos/BackupRavelo"),
                         adulterado ? programa("outra.txt") : publicado);
        BaixaComplemento(Complemento::Backup);
        QCOMPARE(servidor.pedidos,
                 QStringList{QStringLiteral("/Complementos/Aplicativos/BackupRavelo")});
        // The download itself does not judge the content: the file is on disk in both rows, and
        // the check comes with the start below.
        QVERIFY(QFile::exists(arquivoComplemento(Complemento::Backup)));
        // Unlike instala(), nothing here sets the execute permission, so the download or the start
        // has to grant it for the intact copy to run.
        QCOMPARE(ExecutaComplemento(Complemento::Backup), !adulterado);
        // The marker can be checked at once because the start of Backup returns after the program
        // has ended.
        QCOMPARE(QFile::exists(caminhos::exe() + QStringLiteral("/marca.txt")), !adulterado);
        QVERIFY(!QFile::exists(caminhos::exe() + QStringLiteral("/outra.txt")));
        QCOMPARE(QFile::exists(arquivoComplemento(Complemento::Backup)), !adulterado);
    }
};

RAVELO_TEST_MAIN(TesteComplementos)
#include "tst_shell_complementos.moc"
