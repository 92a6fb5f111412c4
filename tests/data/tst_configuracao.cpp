#include "Ambiente.h"
#include "Principal.h"

#include "Erro.h"
#include "data/Configuracao.h"

#include <QFile>
#include <QProcess>
#include <QSettings>

// Settings are written to their file at once; a file that cannot be written
// is reported instead of keeping the value in memory only.
class TesteConfiguracao : public QObject {
    Q_OBJECT
private slots:
    void gravaNoArquivo() {
        Ambiente amb;
        configuracao::grava(QStringLiteral("Suporte/Email"), QStringLiteral("a@b.com.br"));
        QSettings lido(amb.arquivoConfiguracao(), QSettings::IniFormat);
        QCOMPARE(lido.value(QStringLiteral("Suporte/Email")).toString(),
                 QStringLiteral("a@b.com.br"));
    }

    void arquivoSomenteLeitura_data() {
        QTest::addColumn<bool>("pasta"); // the folder instead of the file is read-only
        QTest::newRow("arquivo") << false;
        QTest::newRow("pasta") << true;
    }
    void arquivoSomenteLeitura() {
        QFETCH(bool, pasta);
        Ambiente amb;
        const QString alvo = pasta ? amb.pasta() : amb.arquivoConfiguracao();
        // Root ignores the permission bits: the immutable attribute stands in.
        if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), alvo}) != 0)
            QSKIP("chattr +i is not available here, and root ignores the permission bits");
        QString mensagem;
        try {
            configuracao::grava(QStringLiteral("Suporte/Email"), QStringLiteral("x@y.com.br"));
        } catch (const Erro& e) {
            mensagem = e.mensagem();
        }
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), alvo});
        QVERIFY2(mensagem.contains(amb.arquivoConfiguracao()), qPrintable(mensagem));
        QVERIFY2(mensagem.contains(QStringLiteral("Suporte/Email")), qPrintable(mensagem));
        QFile arquivo(amb.arquivoConfiguracao());
        QVERIFY(arquivo.open(QIODevice::ReadOnly));
        QVERIFY(!arquivo.readAll().contains("x@y.com.br")); // indeed not written
    }
};

RAVELO_TEST_MAIN(TesteConfiguracao)
#include "tst_configuracao.moc"
