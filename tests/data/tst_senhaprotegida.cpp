/*
 * Checks that protege, protegida and revela agree on one text form: "ENC1:" followed by base64.
 * Text in that form must decrypt or throw Erro, while other text is taken as a clear password and
 * comes back unchanged. Each test builds its own Ambiente before calling them, because the key
 * file sits in the folder of the settings file in use, so a new environment also means a new key.
 */
#include "Ambiente.h"
#include "Principal.h"

#include "Erro.h"
#include "data/Configuracao.h"
#include "data/SenhaProtegida.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

using namespace senhaprotegida;

namespace {

// Permission bits alone: the mask drops the file type, so 0100600 gives 0600. If stat fails, st
// stays zeroed and the result is 0, which cannot match the expected 0600.
mode_t modo(const QString& caminho) {
    struct stat st {};
    ::stat(QFile::encodeName(caminho).constData(), &st);
    return st.st_mode & 0777;
}

} // namespace

class TesteSenhaProtegida : public QObject {
    Q_OBJECT
private slots:
    void idaEVolta_data() {
        QTest::addColumn<QString>("clara");
        QTest::newRow("simples") << "segredo123";
        QTest::newRow("acentos") << "Ação&Coração!";
        QTest::newRow("um caractere") << "x";
        // A clear password may itself begin with the prefix; it has to be encrypted like the
        // others and come back with the prefix still in it.
        QTest::newRow("parece protegida") << "ENC1:abc";
        QTest::newRow("brancos nas pontas") << "  senha com brancos  ";
        // 200 bytes take 268 base64 characters; with the 5 of the prefix that is 273, before the
        // nonce is counted against the 512 limit.
        QTest::newRow("longa") << QString(200, QLatin1Char('z'));
    }
    void idaEVolta() {
        QFETCH(QString, clara);
        Ambiente amb;
        const QString guardada = protege(clara);
        QVERIFY(guardada.startsWith("ENC1:"));
        QVERIFY(protegida(guardada));
        if (clara.size() >= 8) // a short one may turn up in any base64 text
            QVERIFY(!guardada.contains(clara));
        // The field CadEmail.Senha / ConfigBackup.SenhaHost holds 512 characters.
        QVERIFY2(guardada.size() <= 512, qPrintable(QString::number(guardada.size())));
        QCOMPARE(revela(guardada), clara);
        // A fresh nonce each time: the same password never gives the same text.
        QVERIFY(protege(clara) != guardada);
    }

    void valorEmClaroUsadoComoEsta_data() {
        QTest::addColumn<QString>("valor");
        QTest::newRow("senha comum") << "minhaSenha";
        QTest::newRow("vazia") << "";
        QTest::newRow("so o prefixo") << "ENC1:";
        QTest::newRow("prefixo e texto que nao e base64") << "ENC1:isto não é base64!";
        // Four base64 characters carry 3 bytes, too few to be a protected value, so the text
        // counts as a clear password.
        QTest::newRow("base64 curto demais") << "ENC1:QUJD";
        QTest::newRow("prefixo em minusculas") << "enc1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
    }
    void valorEmClaroUsadoComoEsta() {
        QFETCH(QString, valor);
        Ambiente amb;
        QVERIFY(!protegida(valor));
        QCOMPARE(revela(valor), valor);
    }

    // An empty password returns before a key is needed, hence no key file may appear.
    void senhaVaziaFicaVazia() {
        Ambiente amb;
        QCOMPARE(protege(QString()), QString());
        QVERIFY(!QFile::exists(arquivoChave()));
    }

    void arquivoDeChaveSoDoDono() {
        Ambiente amb;
        QCOMPARE(QFileInfo(arquivoChave()).absolutePath(),
                 QFileInfo(amb.arquivoConfiguracao()).absolutePath());
        // The first protege of a non-empty password creates the key file.
        protege("abc");
        QVERIFY(QFile::exists(arquivoChave()));
        QCOMPARE(modo(arquivoChave()), mode_t(0600));
    }

    // The key outlives the program: another start (another settings file in the
    // same folder loads the key again) reads what the first one wrote.
    void chaveRelidaDoArquivo() {
        Ambiente amb;
        const QString guardada = protege("persistente");
        ::chmod(QFile::encodeName(arquivoChave()).constData(), 0644);
        amb.define("Outro", "1");
        QFile::copy(amb.arquivoConfiguracao(), amb.pasta() + "/Outro.ini");
        configuracao::usaArquivo(amb.pasta() + "/Outro.ini");
        // This has to come before the mode check: loading the key again is what narrows the file
        // from 0644 back to 0600.
        QCOMPARE(revela(guardada), QString("persistente"));
        QCOMPARE(modo(arquivoChave()), mode_t(0600));
    }

    void chaveDeOutroUsuarioOuValorAlterado() {
        QString deOutro;
        {
            Ambiente outro;
            deOutro = protege("do outro");
        }
        Ambiente amb;
        // protegida judges the form and not the key, so revela must throw here instead of
        // returning the text as if it were clear.
        QVERIFY(protegida(deOutro));
        QVERIFY_THROWS_EXCEPTION(Erro, revela(deOutro));

        const QString guardada = protege("original");
        QByteArray bruto = QByteArray::fromBase64(guardada.mid(5).toLatin1());
        // Flipping the lowest bit of the middle byte (0x41 becomes 0x40) keeps length and base64
        // valid, so the change can be noticed only while decrypting.
        bruto[bruto.size() / 2] = char(bruto[bruto.size() / 2] ^ 1);
        const QString alterada = "ENC1:" + QString::fromLatin1(bruto.toBase64());
        try {
            revela(alterada);
            QFAIL("valor alterado foi aceito");
        } catch (const Erro& e) {
            QVERIFY(e.mensagem().contains("não pode ser decifrada"));
        }
    }

    void arquivoDeChaveDanificado() {
        Ambiente amb;
        // Written before the first protege, so the key is looked up with the short file already in
        // place.
        QFile f(arquivoChave());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("curta\n");
        f.close();
        QVERIFY_THROWS_EXCEPTION(Erro, protege("x"));
        // Never replaced: a damaged key file may still be repaired by hand.
        QFile g(arquivoChave());
        QVERIFY(g.open(QIODevice::ReadOnly));
        QCOMPARE(g.readAll(), QByteArray("curta\n"));
    }

    // Without a forced key file and with no secret store answering, the key
    // file is used.
    void semCofreUsaArquivo() {
        Ambiente amb;
        amb.define("Senhas/Cofre", "");
        const QByteArray antes = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/ravelo-bus");
        const QString guardada = protege("sem cofre");
        // qgetenv gives an empty array for an unset variable too. The old value is put back before
        // the checks because a failing QVERIFY leaves the function at once.
        if (antes.isEmpty())
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        else
            qputenv("DBUS_SESSION_BUS_ADDRESS", antes);
        QVERIFY(QFile::exists(arquivoChave()));
        QCOMPARE(revela(guardada), QString("sem cofre"));
    }
};

RAVELO_TEST_MAIN(TesteSenhaProtegida)
#include "tst_senhaprotegida.moc"
