/*
 * Tests the application's general routines: field extraction, CPF and CNPJ check digits, text
 * cleaning, weekday names, running a child program, and importing and looking up postal codes. The
 * text routines are driven by tables of rows, each naming one case and its expected result. The
 * child program tests use scripts and files in a temporary folder. The postal code tests open a
 * fresh data environment, import a CSV for a state and then read the lookup's result from the
 * shared query MD->Query1, which BuscaCep fills instead of returning a value.
 */
#include "Ambiente.h"
#include "Arquivos.h"
#include "Principal.h"

#include "Erro.h"
#include "data/ImportacaoCep.h"
#include "data/MD.h"
#include "data/Rotinas.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

class TesteRotinas : public QObject {
    Q_OBJECT
private slots:
    // Positions count from 1. A position past the last field gives an empty text, the same answer
    // as a field that is present but empty.
    void extraiCampo_data() {
        QTest::addColumn<int>("posicao");
        QTest::addColumn<QString>("separador");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("a;b 1") << 1 << ";"
                               << "a;b"
                               << "a";
        QTest::newRow("a;b 2") << 2 << ";"
                               << "a;b"
                               << "b";
        QTest::newRow("a;b 3") << 3 << ";"
                               << "a;b"
                               << "";
        QTest::newRow("a;;b vazio no meio") << 2 << ";"
                                            << "a;;b"
                                            << "";
        // The empty field in the middle keeps its place, so "b" is third and not second.
        QTest::newRow("a;;b 3") << 3 << ";"
                                << "a;;b"
                                << "b";
        QTest::newRow("a; um item so") << 2 << ";"
                                       << "a;"
                                       << "";
        QTest::newRow("a; 1") << 1 << ";"
                              << "a;"
                              << "a";
        QTest::newRow("dois-pontos antes") << 1 << ":"
                                           << "PC01:192.168.0.1"
                                           << "PC01";
        // Without the separator the whole text is field 1, so a name with no address after it
        // still comes back whole.
        QTest::newRow("sem dois-pontos") << 1 << ":"
                                         << "PC01"
                                         << "PC01";
        QTest::newRow("sem ; pos 2") << 2 << ";"
                                     << "texto"
                                     << "";
        // CR and LF together count as one separator: if each split on its own, field 2 would be
        // the empty text between them.
        QTest::newRow("quebra de linha separa") << 2 << ";"
                                                << "a\r\nb;c"
                                                << "b";
        QTest::newRow("LF sozinho") << 2 << ";"
                                    << "a\nb"
                                    << "b";
        QTest::newRow("texto vazio") << 1 << ";"
                                     << ""
                                     << "";
        // The separator is matched without regard to case, so "x" splits at "X".
        QTest::newRow("separador sem caixa") << 2 << "x"
                                             << "aXb"
                                             << "b";
        // A longer separator is matched as a whole. Splitting at each colon would make field 2
        // empty instead of "b".
        QTest::newRow("separador de varios") << 2 << "::"
                                             << "a::b::c"
                                             << "b";
    }
    void extraiCampo() {
        QFETCH(int, posicao);
        QFETCH(QString, separador);
        QFETCH(QString, texto);
        QFETCH(QString, esperado);
        QCOMPARE(ExtraiCampo(posicao, separador, texto), esperado);
    }

    void validaCPF_data() {
        QTest::addColumn<QString>("numero");
        QTest::addColumn<bool>("valido");
        // The nine digits 529982247, weighted 10 down to 2, add up to 295, and 2950 mod 11 is 2.
        // With that 2 added and weights 11 down to 2 the sum is 347, and 3470 mod 11 is 5: hence
        // the ending 25.
        QTest::newRow("valido") << "52998224725" << true;
        QTest::newRow("valido 2") << "11144477735" << true;
        QTest::newRow("ultimo digito trocado") << "52998224726" << false;
        QTest::newRow("primeiro DV trocado") << "52998224715" << false;
        QTest::newRow("dez digitos") << "5299822472" << false;
        // Zeros satisfy the arithmetic, as both sums are 0, and the routine makes no exception for
        // repeated digits.
        QTest::newRow("onze zeros passa") << "00000000000" << true;
        QTest::newRow("letra") << "5299822472A" << false;
        // Punctuation is not skipped, so a masked number has to go through RemoveSinais first.
        QTest::newRow("com mascara") << "529.982.247-25" << false;
        // Only the first eleven characters are judged; anything after them has no effect.
        QTest::newRow("resto ignorado") << "52998224725XYZ" << true;
        QTest::newRow("vazio") << "" << false;
        QTest::newRow("parcial com brancos") << "529982   " << false;
    }
    void validaCPF() {
        QFETCH(QString, numero);
        QFETCH(bool, valido);
        QCOMPARE(ValidaCPF(numero), valido);
    }

    void validaCNPJ_data() {
        QTest::addColumn<QString>("numero");
        QTest::addColumn<bool>("valido");
        QTest::newRow("numerico valido") << "11222333000181" << true;
        QTest::newRow("numerico valido 2") << "11444777000161" << true;
        QTest::newRow("DV errado") << "11222333000182" << false;
        QTest::newRow("treze digitos") << "1122233300018" << false;
        // A character counts as its code minus 48, so A is 17. The first twelve, weighted 5 to 2
        // and then 9 to 2, add up to 459; the remainder by 11 is 8, and 11 - 8 gives 3. With that
        // 3 included the sum is 424, remainder 6, which gives 5.
        QTest::newRow("alfanumerico valido") << "12ABC34501DE35" << true;
        QTest::newRow("alfanumerico DV errado") << "12ABC34501DE36" << false;
        QTest::newRow("minuscula nao vale") << "12abc34501de35" << false;
        // Letters may stand only in the first twelve places; the two check digits must be numeric.
        QTest::newRow("letra no DV") << "12ABC34501DE3A" << false;
        QTest::newRow("simbolo") << "12ABC3450#DE35" << false;
        // Only the plain capitals A to Z count as letters here, so an accented one is refused.
        QTest::newRow("acentuada") << "12ÁBC34501DE35" << false;
        QTest::newRow("resto ignorado") << "11222333000181--" << true;
        QTest::newRow("vazio") << "" << false;
    }
    void validaCNPJ() {
        QFETCH(QString, numero);
        QFETCH(bool, valido);
        QCOMPARE(ValidaCNPJ(numero), valido);
    }

    void semLetras_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("esperado");
        QTest::newRow("digitos") << "12345" << true;
        QTest::newRow("digitos e letra") << "12345A" << false;
        // An empty text holds no letter, so it passes; a caller that needs content must test for
        // that separately.
        QTest::newRow("vazio") << "" << true;
        QTest::newRow("pontuacao e branco") << "12-3 4.5/" << true;
        // Accented letters and the cedilla count as letters too, unlike in the CNPJ check.
        QTest::newRow("cedilha") << "12Ç" << false;
        QTest::newRow("acento") << "Á" << false;
        QTest::newRow("percent") << "%_" << true;
    }
    void semLetras() {
        QFETCH(QString, texto);
        QFETCH(bool, esperado);
        QCOMPARE(SemLetras(texto), esperado);
    }

    void removeSinais_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("cpf") << "529.982.247-25"
                             << "52998224725";
        QTest::newRow("cep") << "01.310-100"
                             << "01310100";
        QTest::newRow("cnpj") << "11.222.333/0001-81"
                              << "11222333000181";
        // A mask left unfilled comes out empty, so it can be treated like a field nobody typed in.
        QTest::newRow("mascara vazia") << "___.___.___-__"
                                       << "";
        // The routine removes a fixed set of signs, not punctuation in general: parentheses and
        // the plus sign stay.
        QTest::newRow("parenteses ficam") << "(ABC)+"
                                          << "(ABC)+";
        // Thirteen signs, counting the blank and the single backslash that "\\" stands for. The X
        // at the end shows that the rest of the text survives.
        QTest::newRow("todos os treze") << ",;^~\u00B4`_\\.-/: X"
                                        << "X";
    }
    void removeSinais() {
        QFETCH(QString, texto);
        QFETCH(QString, esperado);
        QCOMPARE(RemoveSinais(texto), esperado);
    }

    void diaDaSemana_data() {
        QTest::addColumn<QDate>("data");
        QTest::addColumn<QString>("nome");
        // Seven days in a row starting on a Sunday, so each name is checked once, with its
        // capitals and accents.
        QTest::newRow("domingo") << QDate(2026, 12, 13) << "DOMINGO";
        QTest::newRow("segunda") << QDate(2026, 12, 14) << "SEGUNDA";
        QTest::newRow("terca") << QDate(2026, 12, 15) << "TERÇA";
        QTest::newRow("quarta") << QDate(2026, 12, 16) << "QUARTA";
        QTest::newRow("quinta") << QDate(2026, 12, 17) << "QUINTA";
        QTest::newRow("sexta") << QDate(2026, 12, 18) << "SEXTA";
        QTest::newRow("sabado") << QDate(2026, 12, 19) << "SÁBADO";
    }
    void diaDaSemana() {
        QFETCH(QDate, data);
        QFETCH(QString, nome);
        QCOMPARE(DiaDaSemana(data), nome);
    }

    void executaEEsperaEsperaOFilho() {
        QTemporaryDir dir;
        // The folder name holds a blank, so the test fails if the path is split into a program and
        // an argument.
        const QString script = dir.filePath(QStringLiteral("prog dir/filho.sh"));
        QDir().mkpath(dir.filePath(QStringLiteral("prog dir")));
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Sleeps, then leaves its working folder in a file: the call must wait
        // for it and start it in its own folder.
        f.write("#!/bin/sh\nsleep 0.5\npwd > saida.txt\n");
        // Closing first writes the buffered text out, and Linux refuses to execute a file that is
        // still open for writing.
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        QElapsedTimer t;
        t.start();
        QVERIFY(ExecutaEEspera(script, QString()));
        // The script sleeps 500 ms; the limit is slightly lower to allow for timer tolerance. A
        // call that did not wait would return well before it.
        QVERIFY(t.elapsed() >= 450);
        QFile saida(dir.filePath(QStringLiteral("prog dir/saida.txt")));
        QVERIFY(saida.open(QIODevice::ReadOnly));
        // canonicalFilePath() resolves symbolic links in the temporary path, and trimmed() drops
        // the line end that pwd writes.
        QCOMPARE(QString::fromUtf8(saida.readAll()).trimmed(),
                 QFileInfo(dir.filePath(QStringLiteral("prog dir"))).canonicalFilePath());
    }

    void executaEEsperaSemPrograma() {
        QTemporaryDir dir;
        QVERIFY(!ExecutaEEspera(dir.filePath(QStringLiteral("nao-existe")), QString()));
        // A file that is not executable cannot be started either.
        QFile f(dir.filePath(QStringLiteral("texto.txt")));
        // Opened only to create the file. It never gets the execute permission that the script in
        // the previous test was given.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(!ExecutaEEspera(f.fileName(), QString()));
    }

    void buscaCep() {
        Ambiente amb;
        amb.abreMD();
        const QString csv = amb.pasta() + QStringLiteral("/sp.csv");
        escreve(csv,
                "cep;logradouro;bairro;cidade\n01310100;AVENIDA PAULISTA;BELA VISTA;SÃO PAULO\n"
                "13010111;RUA BARÃO DE JAGUARA;CENTRO;CAMPINAS\n");
        // The file has three lines but the count is 2: the heading line is not imported.
        QCOMPARE(importaCep(QStringLiteral("SP"), csv), 2);

        BuscaCep(QStringLiteral("SP"), QStringLiteral("01310100"));
        QVERIFY(MD->Query1.active());
        QCOMPARE(MD->Query1.fieldByName(QStringLiteral("Logradouro")).asString(),
                 QStringLiteral("AVENIDA PAULISTA"));
        // The code is read as a whole number, so the leading zero of 01310100 is gone.
        QCOMPARE(MD->Query1.fieldByName(QStringLiteral("Cep")).asInteger(), 1310100);

        BuscaCep(QStringLiteral("SP"), QStringLiteral("99999999"));
        // An unknown code in a known state leaves the query open with no rows. Callers can tell
        // that apart from an unusable state, where the query is closed.
        QVERIFY(MD->Query1.active());
        QVERIFY(MD->Query1.isEmpty());

        // RJ is well formed but has no table imported; the others have the wrong length or lower
        // case. The query was still open from the search above, so the first pass also shows that
        // BuscaCep closes an earlier result.
        for (const char* uf : {"RJ", "SPX", "sp", "S", ""}) {
            BuscaCep(QString::fromLatin1(uf), QStringLiteral("01310100"));
            QVERIFY2(!MD->Query1.active(), uf);
        }
        // Not a whole number, with the state's table present: a conversion error.
        QVERIFY_THROWS_EXCEPTION(ErroConversao,
                                 BuscaCep(QStringLiteral("SP"), QStringLiteral("01310-100")));
        QVERIFY(!MD->Query1.active());
    }

    void importaCepRejeitaLinhaRuimSemMudarNada() {
        Ambiente amb;
        amb.abreMD();
        const QString bom = amb.pasta() + QStringLiteral("/bom.csv");
        const QString ruim = amb.pasta() + QStringLiteral("/ruim.csv");
        QFile f(bom);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // This file has no heading line and its only line is counted, so the heading is optional.
        f.write("01310100;AVENIDA PAULISTA;BELA VISTA;SÃO PAULO\n");
        f.close();
        QCOMPARE(importaCep(QStringLiteral("SP"), bom), 1);
        QFile g(ruim);
        QVERIFY(g.open(QIODevice::WriteOnly));
        // The first line is good and the second opens a quote that never closes. The error
        // therefore comes after a valid row has been read, which is what puts the all-or-nothing
        // rule to the test.
        g.write("01001000;PRAÇA DA SÉ;SÉ;SÃO PAULO\n\"0100200;RUA X;Y;Z\n");
        g.close();
        try {
            importaCep(QStringLiteral("SP"), ruim);
            QFAIL("linha ruim aceita");
        } catch (const Erro& e) {
            // Lines are counted from 1, so the message points to the line as a text editor shows
            // it.
            QVERIFY2(e.mensagem().contains(QStringLiteral("linha 2")), qPrintable(e.mensagem()));
        }
        // The earlier table is intact.
        BuscaCep(QStringLiteral("SP"), QStringLiteral("01310100"));
        QVERIFY(!MD->Query1.isEmpty());
        // The good row of the rejected file must not be found either: a failed import keeps none
        // of its rows.
        BuscaCep(QStringLiteral("SP"), QStringLiteral("01001000"));
        QVERIFY(MD->Query1.isEmpty());
        // The file is the one accepted above, so only the state "S1" can be the reason for the
        // refusal.
        QVERIFY_THROWS_EXCEPTION(Erro, importaCep(QStringLiteral("S1"), bom));
    }
};

RAVELO_TEST_MAIN(TesteRotinas)
#include "tst_rotinas.moc"
