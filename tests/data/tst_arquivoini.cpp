/*
 * Checks the INI class through its public calls: what is written with grava must come back from
 * valor, chaves and secoes, in memory and on disk. Some tests go through conteudo and deBytes to
 * compare exact bytes, others through salva and le with files in a temporary folder. Refused input
 * is expected to throw Erro and to leave both the object and the old file unchanged.
 */
#include "Principal.h"

#include "Erro.h"
#include "data/ArquivoIni.h"

#include <QFile>
#include <QTemporaryDir>

using Cod = ArquivoIni::Codificacao;

class TesteArquivoIni : public QObject {
    Q_OBJECT
private slots:
    // Sections in the order of first writing, keys in the order written, a key
    // written again keeping its place; the same after a round trip on disk.
    void ordemPreservada() {
        ArquivoIni ini;
        ini.grava("Registro", "TipoVenda", "OS");
        ini.grava("Registro", "NumeroOrc", "7");
        ini.grava("Destinatario=2", "Fone", "1");
        ini.grava("Destinatario=1", "Fone", "2");
        // Goes back to a section after two others were written: the key joins the end of
        // "Registro" and the section keeps its first place.
        ini.grava("Registro", "Alfa", "A");
        // The second write changes the value to "NF" but leaves the key in front of "NumeroOrc".
        ini.grava("Registro", "TipoVenda", "NF");
        const QStringList secoes{"Registro", "Destinatario=2", "Destinatario=1"};
        const QStringList chaves{"TipoVenda", "NumeroOrc", "Alfa"};
        QCOMPARE(ini.secoes(), secoes);
        QCOMPARE(ini.chaves("Registro"), chaves);

        QTemporaryDir dir;
        const QString caminho = dir.filePath("a.ini");
        ini.salva(caminho, Cod::Windows1252);
        // No encoding is passed here, so the default reading has to cope with a Windows-1252 file.
        const ArquivoIni lido = ArquivoIni::le(caminho);
        QCOMPARE(lido.secoes(), secoes);
        QCOMPARE(lido.chaves("Registro"), chaves);
        QCOMPARE(lido.valor("Registro", "TipoVenda"), QString("NF"));
        QCOMPARE(lido.valor("destinatario=1", "FONE"), QString("2")); // case ignored
        QVERIFY(!lido.contem("Registro", "Falta"));
        QCOMPARE(lido.valor("Registro", "Falta", "x"), QString("x"));
    }

    // The exact lines: "Key=Value" without blanks, an empty value gives "Key=",
    // CR LF line ends.
    void formaDasLinhas() {
        ArquivoIni ini;
        ini.grava("S", "Vazio", "");
        ini.grava("S", "Valor", "1,50");
        const QByteArray b = ini.conteudo(Cod::Windows1252);
        // One search covers the header, the key order, the empty value and the line ends, since
        // the lines must be adjacent.
        QVERIFY2(b.contains("[S]\r\nVazio=\r\nValor=1,50\r\n"), b.constData());
        QVERIFY(!b.contains(" = "));
    }

    // Accented pt_BR text in Windows-1252: one byte per letter, read back intact.
    void windows1252() {
        ArquivoIni ini;
        ini.grava("Registro", "NomeRelatorio", "ORÇAMENTO");
        ini.grava("Destinatario", "Nome", "JOÃO DA CONCEIÇÃO – Móveis “Ávila” €");
        QVERIFY(ini.cabeEm(Cod::Windows1252));
        const QByteArray b = ini.conteudo(Cod::Windows1252);
        // The literal is split because a hex escape takes in every hex digit that follows: the "A"
        // of "AMENTO" would otherwise become part of \xC7.
        QVERIFY(b.contains("OR\xC7"
                           "AMENTO"));
        // The dash, the curly quotes and the euro sign sit at 0x96, 0x93, 0x94 and 0x80, where
        // Latin-1 has only control codes, so a Latin-1 encoder would not pass here.
        QVERIFY(b.contains("\x96 M\xF3veis \x93\xC1vila\x94 \x80"));
        const ArquivoIni lido = ArquivoIni::deBytes(b);
        QCOMPARE(lido.valor("Destinatario", "Nome"),
                 QString("JOÃO DA CONCEIÇÃO – Móveis “Ávila” €"));
    }

    // A character the code page lacks is never replaced: the 8-bit form refuses
    // naming it, and the UTF-8 form (with its byte-order mark) keeps it.
    void foraDoCodigoDePagina() {
        ArquivoIni ini;
        ini.grava("Destinatario", "Nome", "ŁUKASZ 王");
        QVERIFY(!ini.cabeEm(Cod::Windows1252));
        QVERIFY(ini.cabeEm(Cod::Utf8));
        try {
            // Reaching the line after this call means nothing was thrown, and QFAIL ends the test
            // there.
            ini.conteudo(Cod::Windows1252);
            QFAIL("gravou sem o caractere");
        } catch (const Erro& e) {
            // U+0141 is the "Ł", the first of the two characters in the name that Windows-1252
            // lacks.
            QVERIFY2(e.mensagem().contains("U+0141"), qPrintable(e.mensagem()));
        }
        const QByteArray b = ini.conteudo(Cod::Utf8);
        QVERIFY(b.startsWith("\xEF\xBB\xBF"));
        // A reader expecting the 8-bit code page recognises the mark.
        QCOMPARE(ArquivoIni::deBytes(b, Cod::Windows1252).valor("Destinatario", "Nome"),
                 QString("ŁUKASZ 王"));

        // Preferring the code page falls back to UTF-8 only when needed.
        QTemporaryDir dir;
        // The return value tells which encoding was used.
        QCOMPARE(ini.salvaPreferindo1252(dir.filePath("u.ini")), Cod::Utf8);
        QCOMPARE(ArquivoIni::le(dir.filePath("u.ini")).valor("Destinatario", "Nome"),
                 QString("ŁUKASZ 王"));
        // Replaces the only value that needed UTF-8. "É" is the single byte 0xC9 in Windows-1252,
        // so the same object now fits the code page.
        ini.grava("Destinatario", "Nome", "JOSÉ");
        QCOMPARE(ini.salvaPreferindo1252(dir.filePath("w.ini")), Cod::Windows1252);
        QFile f(dir.filePath("w.ini"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("Nome=JOS\xC9\r\n"));
    }

    // Values stay on one line whatever they hold: a line break becomes a blank,
    // so a typed "[Secao]" or "Chave=x" cannot add a section or key.
    void valoresEmUmaLinha_data() {
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("lido");
        // Written raw, this value would read back as a second section with a key "Caminho" of its
        // own.
        QTest::newRow("LF abre secao") << "A\n[PDF_Servicos]\nCaminho=/etc/x"
                                       << "A [PDF_Servicos] Caminho=/etc/x";
        // CR LF counts as one break and gives one blank, not two.
        QTest::newRow("CR LF um branco") << "A\r\nB"
                                         << "A B";
        QTest::newRow("CR sozinho") << "A\rB"
                                    << "A B";
        // U+2028 is a line break to Unicode-aware readers, so it is replaced like CR and LF.
        QTest::newRow("separador de linha") << QString("A") + QChar(0x2028) + "B"
                                            << "A B";
        // Only the first "=" of a line separates key and value, and ";" or "#" inside a value
        // starts no comment.
        QTest::newRow("colchetes e igual") << "[X]=y;z #w"
                                           << "[X]=y;z #w";
        QTest::newRow("marca de varias linhas") << "<<<FIM"
                                                << "<<<FIM";
    }
    void valoresEmUmaLinha() {
        QFETCH(QString, valor);
        QFETCH(QString, lido);
        ArquivoIni ini;
        ini.grava("Registro", "Texto", valor);
        // A key after the tested one shows whether the value swallowed the next line or broke out
        // of its own.
        ini.grava("Registro", "Depois", "1");
        const ArquivoIni volta = ArquivoIni::deBytes(ini.conteudo(Cod::Utf8));
        QCOMPARE(volta.secoes(), QStringList{"Registro"});
        QCOMPARE(volta.chaves("Registro"), (QStringList{"Texto", "Depois"}));
        QCOMPARE(volta.valor("Registro", "Texto"), lido);
    }

    // Names are refused where values are adapted: a changed name could no longer be found under
    // the one the caller used.
    void nomesInvalidos() {
        ArquivoIni ini;
        QVERIFY_THROWS_EXCEPTION(Erro, ini.grava("A]B", "K", "v"));
        // The line would be "K=V=v", which reads back as key "K" with the value "V=v".
        QVERIFY_THROWS_EXCEPTION(Erro, ini.grava("S", "K=V", "v"));
        QVERIFY_THROWS_EXCEPTION(Erro, ini.grava("S", "", "v"));
        QVERIFY_THROWS_EXCEPTION(Erro, ini.grava("S", "K\nX", "v"));
        // A refused write must not leave an empty section behind, not even "S", whose name is
        // valid.
        QVERIFY(ini.secoes().isEmpty());
    }

    // Each row breaks one rule of the format; the test below expects an exception for it, not a
    // partial result.
    void arquivosMalFormados_data() {
        QTest::addColumn<QByteArray>("dados");
        QTest::newRow("linha solta") << QByteArray("[S]\r\nK=1\r\nlixo sem igual\r\n");
        QTest::newRow("secao sem fim") << QByteArray("[S\r\nK=1\r\n");
        QTest::newRow("chave vazia") << QByteArray("[S]\r\n=1\r\n");
        // The length is given because the data holds zero bytes: without it the array would end
        // before the first one, at 7 bytes instead of 9. The literal is split so that the "E" does
        // not join the \x7f escape.
        QTest::newRow("binario") << QByteArray("\x7f"
                                               "ELF\x02\x01\x01\x00\x00",
                                               9);
    }
    void arquivosMalFormados() {
        QFETCH(QByteArray, dados);
        QVERIFY_THROWS_EXCEPTION(Erro, ArquivoIni::deBytes(dados, Cod::Windows1252, "x.ini"));
    }

    // The reader accepts more than the writer produces: bare LF line ends, comments with either
    // mark, blank lines, and blanks around the key and the value, so "K = v " gives "v".
    void aceitaComentariosELinhasEmBranco() {
        const ArquivoIni ini = ArquivoIni::deBytes("; nota\n\n[S]\n# outra\nK = v \n");
        QCOMPARE(ini.valor("S", "K"), QString("v"));
    }

    void utf8Invalido() {
        // 0xC3 opens a two-byte sequence, but 0x28 is a plain "(" and cannot continue it.
        QVERIFY_THROWS_EXCEPTION(Erro, ArquivoIni::deBytes("[S]\nK=\xC3\x28\n", Cod::Utf8));
    }

    // A missing file is an error and does not read as an empty INI.
    void arquivoAusente() {
        QTemporaryDir dir;
        QVERIFY_THROWS_EXCEPTION(Erro, ArquivoIni::le(dir.filePath("nao.ini")));
    }

    // The write replaces the file whole: a failure leaves the old file as it was.
    void gravacaoAtomica() {
        QTemporaryDir dir;
        const QString caminho = dir.filePath("r.ini");
        ArquivoIni a;
        a.grava("S", "K", "antigo");
        a.salva(caminho, Cod::Windows1252);
        ArquivoIni b;
        // The "ł" is not in Windows-1252, which makes the save below fail.
        b.grava("S", "K", "novo ł");
        QVERIFY_THROWS_EXCEPTION(Erro, b.salva(caminho, Cod::Windows1252));
        QCOMPARE(ArquivoIni::le(caminho).valor("S", "K"), QString("antigo"));
        // The failed save leaves no temporary file beside the old one.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"r.ini"});
        // The same object and path now succeed, so the refusal above came from the encoding alone.
        b.salva(caminho, Cod::Utf8);
        QCOMPARE(ArquivoIni::le(caminho).valor("S", "K"), QString("novo ł"));
    }

    // Removing a key keeps the rest of its section, removing a section takes its remaining keys
    // with it, and limpa empties the object.
    void removeELimpa() {
        ArquivoIni ini;
        ini.grava("A", "1", "x");
        ini.grava("A", "2", "y");
        ini.grava("B", "1", "z");
        ini.removeChave("A", "1");
        QCOMPARE(ini.chaves("A"), QStringList{"2"});
        ini.removeSecao("A");
        QCOMPARE(ini.secoes(), QStringList{"B"});
        ini.limpa();
        QVERIFY(ini.secoes().isEmpty());
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
RAVELO_TEST_MAIN(TesteArquivoIni)
#include "tst_arquivoini.moc"
