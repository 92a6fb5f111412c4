/*
 * Runs importaCep on small files made on the spot and checks what the state's table holds
 * afterwards. Every test starts from a new Ambiente whose SP table has one known row, so a refused
 * import can be proved harmless by finding that row unchanged, and a successful one by finding
 * only the new rows. The outcome of an import and the table's contents are both turned into text,
 * which lets one comparison show the message or the rows that differ.
 */
#include "Ambiente.h"
#include "MontagemTmpfs.h"
#include "Principal.h"

#include "Erro.h"
#include "data/ImportacaoCep.h"
#include "data/MD.h"
#include "db/Connection.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Returns the path so that a call can stand as the argument of an import. The file is closed when
// `f` goes out of scope, so its bytes are on disk before the import opens it. A short write ends
// the whole run, as later checks would be judging the wrong content.
QString grava(const QString& caminho, const QByteArray& bytes) {
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("não gravou %s", qPrintable(caminho));
    return caminho;
}

// Rows of a state's table, "cep|logradouro|bairro|cidade" in file order.
QStringList linhasDe(const QString& uf) {
    QSqlQuery q(db::Connection::database(kAliasRavelo));
    // The state goes in by text because a table name cannot be a bound value. A failed query gives
    // its error as the single row, so the comparison shows the reason instead of an empty list.
    if (!q.exec(QStringLiteral("SELECT Cep, Logradouro, Bairro, Cidade FROM Cep_%1 ORDER BY "
                               "IdRegistro")
                    .arg(uf)))
        return {q.lastError().text()};
    QStringList r;
    while (q.next())
        r << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                         q.value(3).toString()}
                 .join(QLatin1Char('|'));
    return r;
}

// Gives success a text of its own, so a test expecting a refusal fails with "<importado>" shown,
// and one expecting success fails with the refusal's message shown.
QString mensagemDe(const QString& uf, const QString& arquivo) {
    try {
        importaCep(uf, arquivo);
    } catch (const Erro& e) {
        return e.mensagem();
    }
    return QStringLiteral("<importado>");
}

// The code comes back without its leading zero: 01310100 in the file is read from the table as
// 1310100.
const QStringList kAntigo{QStringLiteral("1310100|AVENIDA PAULISTA|BELA VISTA|SÃO PAULO")};

} // namespace

class TesteImportacaoCep : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every data row too, so no row sees what an earlier one imported.
    void init() {
        m_amb = std::make_unique<Ambiente>();
        m_amb->abreMD();
        // antigo.csv stays in the environment's folder; discoCheio() imports it a second time.
        importaCep(QStringLiteral("SP"), grava(arquivo("antigo.csv"),
                                               "01310100;AVENIDA PAULISTA;BELA VISTA;SÃO PAULO\n"));
        QCOMPARE(linhasDe(QStringLiteral("SP")), kAntigo);
    }
    void cleanup() { m_amb.reset(); }

    // An import that would leave the table empty is refused; the old one stays.
    void semNenhumCep_data() {
        QTest::addColumn<QByteArray>("conteudo");
        QTest::newRow("vazio") << QByteArray();
        QTest::newRow("so cabecalho") << QByteArray("cep;logradouro;bairro;cidade\r\n");
        QTest::newRow("so linhas em branco") << QByteArray("\n\r\n  \n\t\n");
        // The literal is split after \xBF because the "c" of "cep" is a hex digit and would be
        // taken into the escape.
        QTest::newRow("cabecalho e brancos") << QByteArray("\xEF\xBB\xBF"
                                                           "cep,rua,bairro,cidade\n\n\n");
    }
    void semNenhumCep() {
        QFETCH(QByteArray, conteudo);
        const QString m = mensagemDe(QStringLiteral("SP"), grava(arquivo("x.csv"), conteudo));
        QVERIFY2(m.contains(QStringLiteral("não tem nenhum CEP")), qPrintable(m));
        QVERIFY2(m.contains(QStringLiteral("Cep_SP não foi alterada")), qPrintable(m));
        QCOMPARE(linhasDe(QStringLiteral("SP")), kAntigo);
    }

    // Valid UTF-8 is UTF-8; otherwise Windows-1252 only when unambiguous.
    void codificacao_data() {
        QTest::addColumn<QByteArray>("conteudo");
        QTest::addColumn<QStringList>("esperado"); // empty: refused
        QTest::addColumn<QString>("linhaRuim");    // named in the refusal
        const QByteArray l1 = "01001000;PRAÇA DA SÉ;SÉ;SÃO PAULO\n";
        const QStringList e1{QStringLiteral("1001000|PRAÇA DA SÉ|SÉ|SÃO PAULO")};
        const QByteArray l2 = "13010111;RUA BARÃO DE JAGUARA;CENTRO;CAMPINAS\n";
        const QStringList e2{QStringLiteral("13010111|RUA BARÃO DE JAGUARA|CENTRO|CAMPINAS")};
        const QByteArray ascii = "02000000;RUA A;CENTRO;SANTOS\n";
        const QStringList eAscii{QStringLiteral("2000000|RUA A|CENTRO|SANTOS")};
        // The same text as l1 in Windows-1252 bytes, so both must give e1; w2 pairs with l2 and e2
        // likewise. The split after \xC7 keeps the following "A" out of the escape.
        const QByteArray w1 = "01001000;PRA\xC7"
                              "A DA S\xC9;S\xC9;S\xC3O PAULO\n";
        const QByteArray w2 = "13010111;RUA BAR\xC3O DE JAGUARA;CENTRO;CAMPINAS\n";
        QTest::newRow("utf-8") << l1 + l2 << e1 + e2 << QString();
        QTest::newRow("utf-8 com marca") << "\xEF\xBB\xBF" + l1 << e1 << QString();
        QTest::newRow("windows-1252") << ascii + w1 + w2 << eAscii + e1 + e2 << QString();
        // Bytes 0x80, 0x93 and 0x94 are the euro and curly quotes in Windows-1252 but control
        // characters in Latin-1, so this row tells the two apart.
        QTest::newRow("windows-1252 com aspas curvas e euro")
            << QByteArray("03000000;RUA \x93"
                          "DA PAZ\x94;\x80 CENTRO;S\xC3O PAULO\n")
            << QStringList{QStringLiteral("3000000|RUA “DA PAZ”|€ CENTRO|SÃO PAULO")} << QString();
        // One Latin-1 byte in a UTF-8 file must not garble every other line.
        QTest::newRow("utf-8 com um byte latin-1")
            << l1 + ascii + w2 + l2 << QStringList() << QStringLiteral("linha 3");
        QTest::newRow("windows-1252 e depois utf-8")
            << ascii + w1 + ascii + l2 << QStringList() << QStringLiteral("linha 2");
        QTest::newRow("as duas na mesma linha")
            << ascii + QByteArray("04000000;RUA S\xC3O JOÃO;CENTRO;SANTOS\n") << QStringList()
            << QStringLiteral("linha 2");
        // 0x81 has no character in Windows-1252 and cannot stand alone in UTF-8, so neither
        // reading fits.
        QTest::newRow("byte indefinido no windows-1252")
            << ascii + QByteArray("05000000;RUA \x81;CENTRO;SANTOS\n") << QStringList()
            << QStringLiteral("linha 2");
    }
    void codificacao() {
        QFETCH(QByteArray, conteudo);
        QFETCH(QStringList, esperado);
        QFETCH(QString, linhaRuim);
        const QString m = mensagemDe(QStringLiteral("SP"), grava(arquivo("x.csv"), conteudo));
        if (esperado.isEmpty()) {
            // The colon closes the number: "linha 2:" does not match "linha 20:".
            QVERIFY2(m.contains(linhaRuim + QStringLiteral(":")), qPrintable(m));
            QVERIFY2(m.contains(QStringLiteral("UTF-8")), qPrintable(m));
            QCOMPARE(linhasDe(QStringLiteral("SP")), kAntigo);
        } else {
            QCOMPARE(m, QStringLiteral("<importado>"));
            QCOMPARE(linhasDe(QStringLiteral("SP")), esperado);
        }
    }

    // Line ends of every kind, a line across the reader's buffer boundary,
    // quoted fields, a comma-separated file.
    void arquivoGrandeComFinsDeLinhaVariados() {
        QByteArray b = "cep;logradouro;bairro;cidade\r\n";
        const char* fins[] = {"\r\n", "\n", "\r"};
        const int total = 30000; // past the 1 MiB read block
        // For i = 0 the street is written "RUA ""0""" and must be read as RUA "0"; the spaces
        // around the district must be trimmed. The last i, 29999, leaves remainder 2, so the file
        // ends in a lone \r.
        for (int i = 0; i < total; ++i)
            b += QByteArray::number(10000000 + i) + ";\"RUA \"\"" + QByteArray::number(i) +
                 "\"\"\"; JARDIM SÃO JOSÉ ;CIDADE " + QByteArray(20, 'X') + fins[i % 3];
        // Shorter lines could fit the file into one block, and the boundary would no longer be
        // tested.
        QVERIFY(b.size() > (1 << 20));
        // The count returned leaves out the header line.
        QCOMPARE(importaCep(QStringLiteral("SP"), grava(arquivo("g.csv"), b)), total);
        const QStringList r = linhasDe(QStringLiteral("SP"));
        QCOMPARE(r.size(), total);
        QCOMPARE(r.first(), QStringLiteral("10000000|RUA \"0\"|JARDIM SÃO JOSÉ|CIDADE ") +
                                QString(20, QLatin1Char('X')));
        QCOMPARE(r.last().section(QLatin1Char('|'), 0, 1),
                 QStringLiteral("%1|RUA \"%2\"").arg(10000000 + total - 1).arg(total - 1));

        QCOMPARE(importaCep(QStringLiteral("RJ"),
                            grava(arquivo("v.csv"), "20040002,\"AV. RIO BRANCO, 1\",CENTRO,RIO\r")),
                 1);
        QCOMPARE(linhasDe(QStringLiteral("RJ")),
                 QStringList{QStringLiteral("20040002|AV. RIO BRANCO, 1|CENTRO|RIO")});
    }

    // A full disk is said as such, not blamed on a line; nothing changes.
    void discoCheio() {
        RAVELO_SO_SQLITE(); // the file on a full disk
        QTemporaryDir dir;
        MontagemTmpfs disco(dir.path() + QStringLiteral("/disco"), QStringLiteral("2m"));
        if (disco.ok()) {
            // The database is closed before its folder setting changes, then opened again on the
            // small disk. That is a new database, so the old row has to be imported again.
            m_amb->fechaMD();
            m_amb->define(QStringLiteral("Dados/RAVELO"), disco.pasta());
            m_amb->abreMD();
            importaCep(QStringLiteral("SP"), arquivo("antigo.csv"));
        } else {
            // No mount here: the engine's page limit gives the same "full" failure.
            db::Connection::execScript(kAliasRavelo,
                                       QStringLiteral("PRAGMA max_page_count = %1").arg(500));
        }
        // At 88 bytes a line this is about 5.3 MB, well over the 2 MB disk. The file itself goes
        // to the environment's folder, not to that disk.
        QByteArray b;
        for (int i = 0; i < 60000; ++i)
            b += QByteArray::number(10000000 + i) + ";RUA " + QByteArray(60, 'R') +
                 ";BAIRRO;CIDADE\n";
        const QString m = mensagemDe(QStringLiteral("SP"), grava(arquivo("grande.csv"), b));
        QVERIFY2(m.startsWith(QStringLiteral("O disco está cheio")), qPrintable(m));
        QVERIFY2(m.contains(db::Connection::databaseFile(db::Connection::folder(kAliasRavelo))),
                 qPrintable(m));
        QVERIFY2(m.contains(QStringLiteral("Cep_SP não foi alterada")), qPrintable(m));
        QVERIFY2(!m.contains(QStringLiteral("linha")), qPrintable(m));
        QCOMPARE(linhasDe(QStringLiteral("SP")), kAntigo);
        // `disco` is destroyed when this function returns, before cleanup() runs, so the database
        // on it has to be closed here.
        m_amb->fechaMD();
    }

private:
    QString arquivo(const char* nome) const { return m_amb->pasta() + QLatin1Char('/') + nome; }
    std::unique_ptr<Ambiente> m_amb;
};

RAVELO_TEST_MAIN(TesteImportacaoCep)
#include "tst_importacao_cep.moc"
