/*
 * Table-driven tests of how a menu file becomes a list of nodes, each with a level and a text. One
 * part feeds text straight to the parser and compares nodes and error message, another passes
 * encoded bytes through the decoder first, and the last reads files from disk. Expected nodes are
 * written as short strings that a helper expands, so a row shows input and outcome side by side.
 */
#include "Principal.h"

#include "shell/ArquivoMenu.h"

#include <QTemporaryDir>

Q_DECLARE_METATYPE(QList<NoMenu>)

namespace {
// "0A|1B" -> nodes (0, "A"), (1, "B")
QList<NoMenu> nos(const QString& descricao) {
    QList<NoMenu> r;
    // Splitting an empty string gives one empty part, which would become a node (0, ""); the early
    // return makes "" mean no nodes at all.
    if (descricao.isEmpty())
        return r;
    // The level is the first character alone, so a row can express levels 0 to 9, and a text
    // cannot hold '|'. A part of just "0" gives a level-0 node with empty text.
    for (const QString& parte : descricao.split(QLatin1Char('|')))
        r.append({parte.left(1).toInt(), parte.mid(1)});
    return r;
}
} // namespace

// QtTest runs a slot once per row of the slot with the same name plus _data; the slots without one
// run once.
class TesteArquivoMenu : public QObject {
    Q_OBJECT
private slots:
    void niveis_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("esperado");
        QTest::addColumn<QString>("erro");
        // The line break after F adds no seventh, empty node.
        QTest::newRow("seis raizes") << "A\nB\nC\nD\nE\nF\n"
                                     << "0A|0B|0C|0D|0E|0F"
                                     << "";
        QTest::newRow("filho por tab") << "A\n\tB\nC"
                                       << "0A|1B|0C"
                                       << "";
        QTest::newRow("filho por branco") << "A\n B\n  C"
                                          << "0A|1B|2C"
                                          << "";
        // C is indented by one blank and one tab: two characters, so level 2.
        QTest::newRow("tab e branco contam um cada") << "A\n\tB\n \tC"
                                                     << "0A|1B|2C"
                                                     << "";
        QTest::newRow("sobe dois niveis") << "A\n\tB\n\t\tC\nD"
                                          << "0A|1B|2C|0D"
                                          << "";
        QTest::newRow("sobe ate irmao do avo") << "A\n\tB\n\t\tC\n\tD"
                                               << "0A|1B|2C|1D"
                                               << "";
        // A becomes level 0 despite its two tabs, and B, with one tab, is its child.
        QTest::newRow("primeira linha sempre raiz") << "\t\tA\n\tB"
                                                    << "0A|1B"
                                                    << "";
        // B is measured against the level A was given (0), not against A's two tabs, so it may be
        // at most 1 and its 2 is refused.
        QTest::newRow("primeira linha raiz, nao pode pular") << "\t\tA\n\t\tB"
                                                             << "0A"
                                                             << "Invalid level (2) for item \"B\"";
        // Reading stops at the bad line: C would be a valid root but is not in the result.
        QTest::newRow("pula um nivel") << "A\n\t\tB\nC"
                                       << "0A"
                                       << "Invalid level (2) for item \"B\"";
        QTest::newRow("nos anteriores ficam") << "A\n\tB\n\t\t\t\tC\nD"
                                              << "0A|1B"
                                              << "Invalid level (4) for item \"C\"";
        // CR and LF together count as one break; taken as two they would put empty nodes between
        // the items.
        QTest::newRow("CRLF") << "A\r\n\tB\r\nC\r\n"
                              << "0A|1B|0C"
                              << "";
        QTest::newRow("CR sozinho") << "A\r\tB"
                                    << "0A|1B"
                                    << "";
        // Leading blanks set the level, while inner and trailing ones stay part of the text.
        QTest::newRow("texto guarda brancos internos") << "Nome  do  item \n"
                                                       << "0Nome  do  item "
                                                       << "";
        QTest::newRow("linha vazia vira no") << "A\n\nB"
                                             << "0A|0|0B"
                                             << "";
        QTest::newRow("arquivo vazio") << ""
                                       << ""
                                       << "";
    }
    void niveis() {
        QFETCH(QString, texto);
        QFETCH(QString, esperado);
        QFETCH(QString, erro);
        const LeituraMenu r = interpretaMenu(texto);
        QCOMPARE(r.nos, nos(esperado));
        QCOMPARE(r.erro, erro);
    }

    void codificacao_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("esperado");
        const QString texto = QStringLiteral("Orçamentos\n\tSuporte Técnico");
        QTest::newRow("UTF-8 com BOM") << QByteArray("\xEF\xBB\xBF") + texto.toUtf8() << texto;
        QByteArray le("\xFF\xFE");
        // size() counts 16-bit units, hence twice as many bytes. utf16() gives them in host order,
        // which agrees with the FF FE mark on a little-endian machine.
        le.append(reinterpret_cast<const char*>(texto.utf16()), texto.size() * 2);
        QTest::newRow("UTF-16 LE") << le << texto;
        QByteArray be("\xFE\xFF");
        // High byte first: 'ç' (U+00E7) is written as 00 E7.
        for (QChar c : texto)
            be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
        QTest::newRow("UTF-16 BE") << be << texto;
        QTest::newRow("UTF-8 sem BOM") << texto.toUtf8() << texto;
        // A Windows-1252 file from the server: no mark, not valid UTF-8.
        QTest::newRow("Windows-1252") << QByteArray("Or\xE7"
                                                    "amentos\n\tSuporte T\xE9"
                                                    "cnico")
                                      << texto;
        // Bytes 93 and 94 are curly quotes in Windows-1252 but control characters in Latin-1, so
        // this row tells the two apart. The literals are split after E7 and E9 because the next
        // letter is a hex digit and would join the escape.
        QTest::newRow("Windows-1252 com aspas curvas")
            << QByteArray("Or\xE7"
                          "amentos\n\tSuporte \x93T\xE9"
                          "cnico\x94")
            << QStringLiteral("Orçamentos\n\tSuporte “Técnico”");
    }
    void codificacao() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, esperado);
        QCOMPARE(decodificaMenu(bytes), esperado);
        // section() from field 1 takes what follows the tab, which is the second node's text. The
        // outer parentheses keep the commas of the braces from splitting the macro's arguments.
        QCOMPARE(interpretaMenu(decodificaMenu(bytes)).nos,
                 (QList<NoMenu>{{0, QStringLiteral("Orçamentos")},
                                {1, esperado.section(QLatin1Char('\t'), 1)}}));
    }

    void arquivoAusenteNomeiaOArquivo() {
        QTemporaryDir dir;
        const QString caminho = dir.path() + QStringLiteral("/Configurações/Configuracoes.txt");
        const ArquivoMenu a = leArquivoMenu(caminho);
        QVERIFY(!a.lido);
        QVERIFY(a.leitura.nos.isEmpty());
        QVERIFY2(a.leitura.erro.contains(caminho), qPrintable(a.leitura.erro));
    }

    void arquivoPadraoTemSeisModulos() {
        const ArquivoMenu a = leArquivoMenu(QStringLiteral(RAVELO_MENU_PADRAO));
        QVERIFY(a.lido);
        QCOMPARE(a.leitura.erro, QString());
        // The size is checked before at(2), since a failed QCOMPARE leaves the test and the index
        // is then never out of range.
        QCOMPARE(a.leitura.nos.size(), 6);
        QCOMPARE(a.leitura.nos.at(2), (NoMenu{0, QStringLiteral("Orçamentos")}));
        for (const NoMenu& no : a.leitura.nos)
            QCOMPARE(no.nivel, 0);
    }
};

RAVELO_TEST_MAIN(TesteArquivoMenu)
#include "tst_shell_arquivomenu.moc"
