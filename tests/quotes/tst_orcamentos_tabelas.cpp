// The quote logic that needs no window: working tables, item numbers,
// reopening and deleting stored quotes, number forms.
#include "Ambiente.h"
#include "OrcamentosGravados.h"
#include "Principal.h"

#include "Erro.h"
#include "data/Caminhos.h"
#include "data/MD.h"
#include "db/Connection.h"
#include "quotes/CargaOrcamento.h"
#include "quotes/ExclusaoOrcamento.h"
#include "quotes/FormatoNumeros.h"
#include "quotes/TabelasTrabalho.h"
#include "quotes/TextoStatus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

namespace {

// The index i is the same for listasOrcamento(), Trabalho::t and the pointers given to
// carregaItensOrcamento: 0 goes with ServicoExec, 1 with MaterialUtil, 2 with MaterialContaCli and
// 3 with ServicoExtra. Changing the order of the lists would shift the meaning of the bare indexes
// used in the tests.
const ListaOrcamento& lista(int i) {
    return listasOrcamento()[i];
}

// The four working tables of a wizard, prepared empty.
struct Trabalho {
    db::Table t[4];
    // The tests call abreMD() on an Ambiente before building a Trabalho. As locals are destroyed
    // in reverse order, the tables are then discarded while that Ambiente still exists.
    Trabalho() {
        for (int i = 0; i < 4; ++i)
            preparaTabelaTrabalho(t[i], lista(i));
    }
    // Runs on an early return from a failed QVERIFY and on an exception too, so a failing test
    // still discards its four tables.
    ~Trabalho() {
        for (int i = 0; i < 4; ++i)
            descartaTabelaTrabalho(t[i], lista(i));
    }
    // The pointers lead into this object, so the vector must not outlive it. Their order is the
    // list order.
    QVector<db::Table*> todas() { return {&t[0], &t[1], &t[2], &t[3]}; }
};

// One string per row, in the order the data set gives them, so comparing the result checks both
// the numbers and their sequence.
QStringList numeros(db::DataSet& ds) {
    return gravados::linhas(ds, {QStringLiteral("NumeroLanc")});
}

// The QVERIFY here returns from this helper only: the test is marked as failed but its caller goes
// on. WriteOnly truncates an existing file, and the QFile destructor closes it, so the bytes are
// written out before the caller opens the path.
void gravaArquivo(const QString& caminho, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// Qt Test runs each private slot as a test; a slot named X_data fills the rows for X, which then
// runs once per row. The tests that touch tables build their own Ambiente and share no local state
// with the others.
class TesteTabelasOrcamento : public QObject {
    Q_OBJECT
private slots:
    void tabelasNaPastaTmp() {
        Ambiente amb;
        amb.abreMD();
        QStringList arquivos;
        {
            // The inner block ends the life of w before the checks below, which need the
            // destructor to have run.
            Trabalho w;
            for (int i = 0; i < 4; ++i) {
                const QString caminho = caminhos::tmp() + QLatin1Char('/') + lista(i).arquivo;
                QVERIFY2(QFileInfo::exists(caminho), qPrintable(caminho));
                QVERIFY(w.t[i].active());
                QVERIFY(w.t[i].isEmpty());
                // The parentheses around the expected list keep the preprocessor from splitting it
                // at the commas inside the braces. A list with temQuantidade has four fields, the
                // others three, and the order of the fields counts too.
                QCOMPARE(w.t[i].fieldNames(),
                         (QStringList{"NumeroLanc", lista(i).campoDescricao}
                          << (lista(i).temQuantidade ? QStringList{"Quantidade", "Valor"}
                                                     : QStringList{"Valor"})));
                arquivos << caminho;
            }
        }
        for (const QString& caminho : arquivos)
            QVERIFY2(!QFileInfo::exists(caminho), qPrintable(caminho));
        // Stricter than the loop above: no other file, such as a journal, may stay behind either.
        QCOMPARE(QDir(caminhos::tmp()).entryList(QDir::Files), QStringList());
    }

    // Whatever a crash left in the TMP folder, the next quote starts with
    // empty lists: an old table with rows, a file that is no table, a journal.
    void restosDeUmaQueda_data() {
        // The number selects what is left on disk before the new tables are prepared: 0 a real
        // table, 1 a junk file, 2 only a journal, 3 a real table plus a journal.
        QTest::addColumn<int>("caso");
        QTest::newRow("tabela antiga com linhas") << 0;
        QTest::newRow("arquivo que nao e tabela") << 1;
        QTest::newRow("diario sem a tabela") << 2;
        QTest::newRow("tabela e diario quente") << 3;
    }
    void restosDeUmaQueda() {
        QFETCH(int, caso);
        Ambiente amb;
        amb.abreMD();
        const QString caminho = caminhos::tabelaTrabalho(lista(1).arquivo);
        if (caso == 0 || caso == 3) {
            // The old table is made with the same functions the program uses, so its layout is the
            // current one and only its row is stale. descartaTabelaTrabalho is not called on it,
            // since that would take away the very file the case needs.
            db::Table antiga;
            preparaTabelaTrabalho(antiga, lista(1));
            lancaItem(antiga, lista(1), QStringLiteral("VELHO"), QStringLiteral("1"),
                      QStringLiteral("2"));
            antiga.close();
            db::Connection::closeFreeTable(caminho); // the process ends, the file stays
        }
        if (caso == 1)
            gravaArquivo(caminho, QByteArray("não sou uma tabela\n").repeated(50));
        // SQLite looks for a rollback journal under the database path plus "-journal", so a
        // leftover there could be taken as belonging to the new table. In case 3 it is written
        // after the old table was closed.
        if (caso == 2 || caso == 3)
            gravaArquivo(caminho + QStringLiteral("-journal"), QByteArray(600, 'x'));
        Trabalho w;
        QVERIFY(w.t[1].isEmpty());
        lancaItem(w.t[1], lista(1), QStringLiteral("NOVO"), QStringLiteral("1"),
                  QStringLiteral("3"));
        // The number proves the point as well as the row count does: had VELHO survived as item 1,
        // NOVO would be numbered 2.
        QCOMPARE(numeros(w.t[1]), QStringList{"1"});
        // The new table is still open here, so the stale journal must be gone by now and not only
        // after w is destroyed.
        QVERIFY(!QFileInfo::exists(caminho + QStringLiteral("-journal")));
    }

    // New numbers: highest in the list plus one, so a removal never gives a
    // number still in use. Operations: "+" adds, "-n" removes item n.
    void numeracao_data() {
        QTest::addColumn<QStringList>("passos");
        QTest::addColumn<QStringList>("esperado");
        QTest::newRow("primeiro e 1") << QStringList{"+"} << QStringList{"1"};
        QTest::newRow("n-esimo e n")
            << QStringList{"+", "+", "+", "+"} << QStringList{"1", "2", "3", "4"};
        QTest::newRow("remocao no meio deixa lacuna")
            << QStringList{"+", "+", "+", "-2"} << QStringList{"1", "3"};
        // After three additions the list is 1, 2, 3; removing 2 leaves 1, 3. The highest is 3, so
        // the new item gets 4. Counting the rows instead would give 2 + 1 = 3, a number already in
        // use.
        QTest::newRow("depois de remover no meio, sem repetir")
            << QStringList{"+", "+", "+", "-2", "+"} << QStringList{"1", "3", "4"};
        QTest::newRow("remover o primeiro")
            << QStringList{"+", "+", "-1", "+"} << QStringList{"2", "3"};
        // Removing 3 leaves 2 as the highest number, so 3 is free and is given out again. Numbers
        // are unique within the list at any moment, not over its whole history.
        QTest::newRow("remover o ultimo reusa o numero livre")
            << QStringList{"+", "+", "+", "-3", "+"} << QStringList{"1", "2", "3"};
        // With no rows there is no highest number, and the numbering starts again at 1.
        QTest::newRow("esvaziada recomeca em 1") << QStringList{"+", "-1", "+"} << QStringList{"1"};
    }
    void numeracao() {
        QFETCH(QStringList, passos);
        QFETCH(QStringList, esperado);
        Ambiente amb;
        amb.abreMD();
        Trabalho w;
        db::Table& t = w.t[0];
        for (const QString& p : passos) {
            if (p == QLatin1String("+")) {
                // The quantity is left empty for entries in list 0, and that must not stop them
                // from going in.
                lancaItem(t, lista(0), QStringLiteral("SERVICO"), {}, QStringLiteral("1"));
            } else {
                // mid(1) drops the minus sign, so "-2" looks for the item whose NumeroLanc is 2,
                // not for the second row; the two differ once there is a gap. locate also moves
                // the cursor, and deleteRecord acts on the row it stands on.
                QVERIFY(t.locate(QStringLiteral("NumeroLanc"), p.mid(1).toInt()));
                t.deleteRecord();
            }
        }
        QCOMPARE(numeros(t), esperado);
    }

    void listasNumeradasCadaUmaPorSi() {
        Ambiente amb;
        amb.abreMD();
        Trabalho w;
        for (int i = 0; i < 3; ++i)
            lancaItem(w.t[1], lista(1), QStringLiteral("MADEIRA"), QStringLiteral("2"),
                      QStringLiteral("10"));
        // With a numbering shared between the lists this entry would be 4, after the three in list
        // 1.
        lancaItem(w.t[2], lista(2), QStringLiteral("TECIDO"), QStringLiteral("1"),
                  QStringLiteral("5"));
        QCOMPARE(numeros(w.t[1]), (QStringList{"1", "2", "3"}));
        QCOMPARE(numeros(w.t[2]), QStringList{"1"});
    }

    void lancamentoConverteNoFormatoDoSistema() {
        Ambiente amb;
        amb.abreMD();
        Trabalho w;
        // Ten characters more than the description field holds; the entry is expected to be cut to
        // 120 without an error.
        const QString longa = QString(130, QLatin1Char('M'));
        lancaItem(w.t[1], lista(1), longa, QStringLiteral("2,5"), QStringLiteral("1234,56"));
        // Blanks around a number are ignored, so " 3 " is stored as 3, while a description made
        // only of blanks is kept as typed.
        lancaItem(w.t[1], lista(1), QStringLiteral("   "), QStringLiteral(" 3 "),
                  QStringLiteral("0"));
        QCOMPARE(
            gravados::linhas(w.t[1], {"NumeroLanc", "MaterialUtil", "Quantidade", "Valor"}),
            (QStringList{"1|" + QString(120, QLatin1Char('M')) + "|2,5|1234,56", "2|   |3|0"}));
        // Sets the cursor on the first item, as the entries and the listing above have moved it.
        w.t[1].first();
        // Reads the field as a number, which shows that "1234,56" was converted with the comma as
        // decimal mark and not just kept as text.
        QCOMPARE(w.t[1].fieldByName(QStringLiteral("Valor")).asFloat(), 1234.56);
    }

    // A quantity or value that does not convert: the error, and no row.
    void valorQueNaoConverte_data() {
        QTest::addColumn<QString>("quantidade");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("letras no valor") << "1"
                                         << "12A"
                                         << "'12A' não é um valor numérico válido";
        QTest::newRow("letras na quantidade") << "X"
                                              << "5"
                                              << "'X' não é um valor numérico válido";
        // Blanks alone are an error, not a zero, and the message quotes them untrimmed.
        QTest::newRow("so brancos no valor") << "1"
                                             << "  "
                                             << "'  ' não é um valor numérico válido";
        QTest::newRow("duas virgulas") << "1,2,3"
                                       << "5"
                                       << "'1,2,3' não é um valor numérico válido";
    }
    void valorQueNaoConverte() {
        QFETCH(QString, quantidade);
        QFETCH(QString, valor);
        QFETCH(QString, mensagem);
        Ambiente amb;
        amb.abreMD();
        Trabalho w;
        // A good row goes in first, so the checks can tell "nothing was added" from "the list was
        // emptied".
        lancaItem(w.t[2], lista(2), QStringLiteral("ANTES"), QStringLiteral("1"),
                  QStringLiteral("1"));
        // A plain try block is used because the text of the message is compared, not just the type
        // of the exception.
        try {
            lancaItem(w.t[2], lista(2), QStringLiteral("RUIM"), quantidade, valor);
            QFAIL("sem erro de conversão");
        } catch (const ErroConversao& e) {
            QCOMPARE(e.mensagem(), mensagem);
        }
        // A record left half entered would keep the table in an insert or edit state and get in
        // the way of the next entry.
        QCOMPARE(w.t[2].state(), db::DataSet::State::Browse);
        QCOMPARE(gravados::linhas(w.t[2], {"NumeroLanc", "MaterialContaCli"}),
                 QStringList{"1|ANTES"});
        // The next entry carries on normally.
        lancaItem(w.t[2], lista(2), QStringLiteral("DEPOIS"), QStringLiteral("1"),
                  QStringLiteral("1"));
        // The failed entry used up no number: DEPOIS follows ANTES directly, as 2.
        QCOMPARE(numeros(w.t[2]), (QStringList{"1", "2"}));
    }

    // Reopening: each list in NumeroLanc order with its stored numbers, after
    // what the working tables already hold; other quotes stay out.
    void reabreOrcamentoGravado() {
        Ambiente amb;
        amb.abreMD();
        const int n = gravados::orcamento(7, QStringLiteral("ANA"), QDate(2026, 3, 4), 12.5);
        const int outro = gravados::orcamento(7, QStringLiteral("ANA"), QDate(2026, 3, 5), 1);
        // Stored in the order 3, 1, 2 on purpose, so the ascending order expected below cannot
        // come from the order of insertion. The values are 10.25, 20.5 and 30.75.
        for (int lanc : {3, 1, 2})
            gravados::item("OrcamentoServicoExec", "ServicoExec", n, lanc,
                           QStringLiteral("SERV %1").arg(lanc), 0, lanc * 10.25);
        // Items 5 and 2 leave gaps, which shows that the stored numbers are kept and not given out
        // anew.
        gravados::item("OrcamentoMatUtilizado", "MaterialUtil", n, 5, "MDF", 2.5, 80);
        gravados::item("OrcamentoMatUtilizado", "MaterialUtil", n, 2, "COLA", 1, 9.9);
        gravados::item("OrcamentoServicoExtra", "ServicoExtra", n, 1, "FRETE", 0, 50);
        gravados::item("OrcamentoServicoExec", "ServicoExec", outro, 1, "ALHEIO", 0, 1);
        // The only stored row for list 2 belongs to the other quote, so w.t[2] must end up empty.
        gravados::item("OrcamentoMatContaCli", "MaterialContaCli", outro, 1, "ALHEIO", 1, 1);

        Trabalho w;
        // This typed item already has number 1, the same as the first stored service. Loading
        // appends without renumbering, so the list then holds two items with number 1.
        lancaItem(w.t[0], lista(0), QStringLiteral("DIGITADO"), {}, QStringLiteral("7"));
        int linhas = 0;
        // The callback runs once per row loaded: 3 services, 2 materials, none for list 2 and 1
        // extra service make 6.
        carregaItensOrcamento(n, w.todas(), [&] { ++linhas; });
        QCOMPARE(linhas, 6);
        QCOMPARE(
            gravados::linhas(w.t[0], {"NumeroLanc", "ServicoExec", "Valor"}),
            (QStringList{"1|DIGITADO|7", "1|SERV 1|10,25", "2|SERV 2|20,5", "3|SERV 3|30,75"}));
        QCOMPARE(gravados::linhas(w.t[1], {"NumeroLanc", "MaterialUtil", "Quantidade", "Valor"}),
                 (QStringList{"2|COLA|1|9,9", "5|MDF|2,5|80"}));
        QCOMPARE(gravados::linhas(w.t[2], {"NumeroLanc"}), QStringList());
        QCOMPARE(gravados::linhas(w.t[3], {"NumeroLanc", "ServicoExtra"}), QStringList{"1|FRETE"});
        // Query3 belongs to the shared MD, so the loading must not leave it open for the next
        // user.
        QVERIFY(!MD->Query3.active());
        // A new item after the stored ones takes the next free number.
        lancaItem(w.t[1], lista(1), QStringLiteral("VERNIZ"), QStringLiteral("1"),
                  QStringLiteral("1"));
        // The highest number is 5 although there are only two stored rows, so the new item gets 6.
        w.t[1].last();
        QCOMPARE(w.t[1].fieldByName(QStringLiteral("NumeroLanc")).asInteger(), 6);
    }

    // A stored row that does not read back stops the reopening; its list
    // takes none of the stored rows, a description too long for the list's
    // field keeps what fits.
    void reabreListaInteiraOuNada() {
        RAVELO_SO_SQLITE(); // the server keeps column types and lengths
        Ambiente amb;
        amb.abreMD();
        const int n = gravados::orcamento(7, QStringLiteral("ANA"), QDate(2026, 3, 4), 1);
        gravados::item("OrcamentoServicoExtra", "ServicoExtra", n, 1, QString(130, 'E'), 0, 1);
        gravados::item("OrcamentoServicoExec", "ServicoExec", n, 1, "BOM", 0, 1);
        gravados::item("OrcamentoServicoExec", "ServicoExec", n, 2, "BOM", 0, 1);
        gravados::item("OrcamentoServicoExec", "ServicoExec", n, 3, "RUIM", 0, 1);
        // SQLite accepts text in a numeric column and keeps '3x' as text when it cannot be
        // converted. Text sorts after numbers there, so in NumeroLanc order the two good rows come
        // before the bad one, and the error arises with part of the list already read.
        db::Connection::execScript(kAliasRavelo, "UPDATE OrcamentoServicoExec SET NumeroLanc = "
                                                 "'3x' WHERE ServicoExec = 'RUIM';");
        Trabalho w;
        lancaItem(w.t[0], lista(0), QStringLiteral("DIGITADO"), {}, QStringLiteral("7"));
        QVERIFY_THROWS_EXCEPTION(ErroConversao, carregaItensOrcamento(n, w.todas()));
        // Neither of the two good rows may stay, while the item typed before the loading does.
        QCOMPARE(gravados::linhas(w.t[0], {"NumeroLanc", "ServicoExec"}),
                 QStringList{"1|DIGITADO"});
        QVERIFY(!MD->Query3.active());
        // With the unreadable row gone, the second loading can get through to the last list.
        db::Connection::execScript(kAliasRavelo, "DELETE FROM OrcamentoServicoExec;");
        carregaItensOrcamento(n, w.todas());
        // Exactly one row: the loading that failed on list 0 had put nothing in list 3, or FRETE's
        // table would now hold the item twice. The 130 characters are cut to 120.
        QCOMPARE(gravados::linhas(w.t[3], {"ServicoExtra"}), QStringList{QString(120, 'E')});
    }

    void descricaoGravada() {
        Ambiente amb;
        amb.abreMD();
        const int n = gravados::orcamento(1, QStringLiteral("ANA"), QDate(2026, 1, 2), 1);
        // This quote gets no stored description, which is the case the second half of the test
        // needs.
        const int semDescricao = gravados::orcamento(1, QStringLiteral("ANA"), QDate(), 0);
        gravados::servico(n, QStringLiteral("PINTURA\r\nMONTAGEM\rFIM"));
        bool achou = false;
        // Both "\r\n" and a lone "\r" come back as a single "\n".
        QCOMPARE(servicoGravado(n, &achou), QStringLiteral("PINTURA\nMONTAGEM\nFIM"));
        QVERIFY(achou);
        // achou is still true from the call before, so this also shows that the function sets it
        // to false itself when there is no description.
        QCOMPARE(servicoGravado(semDescricao, &achou), QString());
        QVERIFY(!achou);
    }

    void exclusaoCompleta() {
        Ambiente amb;
        amb.abreMD();
        // Three quotes of one client, with the middle one to be deleted, so a wrong match on
        // either side would show.
        const int a = gravados::orcamento(3, QStringLiteral("BIA"), QDate(2026, 1, 1), 1);
        const int b = gravados::orcamento(3, QStringLiteral("BIA"), QDate(2026, 1, 2), 2);
        const int c = gravados::orcamento(3, QStringLiteral("BIA"), QDate(2026, 1, 3), 3);
        // The rows of the three quotes are alike in everything but the quote number, so only that
        // number can tell them apart.
        for (int n : {a, b, c}) {
            gravados::servico(n, QStringLiteral("S"));
            gravados::item("OrcamentoServicoExec", "ServicoExec", n, 1, "X", 0, 1);
            gravados::item("OrcamentoMatUtilizado", "MaterialUtil", n, 1, "X", 1, 1);
            gravados::item("OrcamentoMatContaCli", "MaterialContaCli", n, 1, "X", 1, 1);
            gravados::item("OrcamentoServicoExtra", "ServicoExtra", n, 1, "X", 0, 1);
        }
        db::Query& q2 = MD->Query2;
        q2.setSql(
            {"SELECT *", "FROM Orcamento", "WHERE", "(CodCliente) = :Par0", "Order By NumeroOrc"});
        q2.setPar0(3);
        q2.open();
        // excluiOrcamentoAtual takes no argument: it deletes the quote on the current row of
        // Query2, so the cursor must be placed first.
        QVERIFY(q2.locate(QStringLiteral("NumeroOrc"), b));
        excluiOrcamentoAtual();
        const QStringList tabelas = {"Orcamento",
                                     "OrcamentoServicos",
                                     "OrcamentoServicoExec",
                                     "OrcamentoMatUtilizado",
                                     "OrcamentoMatContaCli",
                                     "OrcamentoServicoExtra"};
        for (const QString& t : tabelas) {
            QCOMPARE(gravados::conta(t, b), 0);
            QCOMPARE(gravados::conta(t, a), 1);
            QCOMPARE(gravados::conta(t, c), 1);
        }
        // Query2 is read without being reopened here, so the deletion itself must leave the list
        // up to date.
        QCOMPARE(gravados::linhas(q2, {"NumeroOrc"}),
                 (QStringList{QString::number(a), QString::number(c)}));
        QVERIFY(!MD->Query3.active());
    }

    // The database fails half-way (the fourth of the six deletes): nothing is
    // deleted and the quote stays listed.
    void exclusaoTudoOuNada() {
        Ambiente amb;
        amb.abreMD();
        const int n = gravados::orcamento(3, QStringLiteral("BIA"), QDate(2026, 1, 1), 1);
        gravados::servico(n, QStringLiteral("S"));
        gravados::item("OrcamentoServicoExec", "ServicoExec", n, 1, "X", 0, 1);
        gravados::item("OrcamentoMatUtilizado", "MaterialUtil", n, 1, "X", 1, 1);
        gravados::item("OrcamentoMatContaCli", "MaterialContaCli", n, 1, "X", 1, 1);
        // Makes the DELETE on this table fail with the given message. The deletes that ran before
        // it have succeeded by then and must be undone.
        Ambiente::criaFalha("OrcamentoMatContaCli", "DELETE", {}, "disco cheio");
        db::Query& q2 = MD->Query2;
        q2.setSql(
            {"SELECT *", "FROM Orcamento", "WHERE", "(CodCliente) = :Par0", "Order By NumeroOrc"});
        q2.setPar0(3);
        q2.open();
        try {
            excluiOrcamentoAtual();
            QFAIL("a exclusão não falhou");
        } catch (const ErroBanco& e) {
            // The database's own text has to reach the caller inside the error.
            QVERIFY2(e.mensagem().contains(QLatin1String("disco cheio")), qPrintable(e.mensagem()));
        }
        // OrcamentoServicoExtra is not in the list because this test stores no row in it.
        for (const char* t : {"Orcamento", "OrcamentoServicos", "OrcamentoServicoExec",
                              "OrcamentoMatUtilizado", "OrcamentoMatContaCli"})
            QCOMPARE(gravados::conta(t, n), 1);
        QCOMPARE(gravados::linhas(q2, {"NumeroOrc"}), QStringList{QString::number(n)});
        QVERIFY(!MD->Query3.active());
    }

    void exclusaoDeListaVaziaOuFechada() {
        Ambiente amb;
        amb.abreMD();
        const int n = gravados::orcamento(1, QStringLiteral("X"), QDate(2026, 1, 1), 1);
        QVERIFY_THROWS_EXCEPTION(ErroBanco, excluiOrcamentoAtual()); // closed
        db::Query& q2 = MD->Query2;
        q2.setSql(
            {"SELECT *", "FROM Orcamento", "WHERE", "(CodCliente) = :Par0", "Order By NumeroOrc"});
        // The only stored quote belongs to client 1, so the query for client 2 is open but has no
        // current row. That is a different case from the closed query above and has its own
        // message.
        q2.setPar0(2);
        q2.open();
        try {
            excluiOrcamentoAtual();
            QFAIL("sem erro");
        } catch (const ErroBanco& e) {
            QCOMPARE(e.mensagem(),
                     QStringLiteral("Operação não permitida: o conjunto de dados está vazio."));
        }
        QCOMPARE(gravados::conta("Orcamento", n), 1);
    }

    void formatos_data() {
        QTest::addColumn<double>("numero");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("quantidade");
        QTest::newRow("12.5") << 12.5 << "12,50"
                              << "12,5";
        QTest::newRow("zero") << 0.0 << "0,00"
                              << "0";
        QTest::newRow("inteiro") << 2.0 << "2,00"
                                 << "2";
        QTest::newRow("sem separador de milhar") << 1234567.891 << "1234567,89"
                                                 << "1234567,891";
        // 0.125 is exact in binary, so this is a true tie: the value rounds up to 0,13, where
        // rounding half to even would give 0,12. The quantity keeps its three decimals.
        QTest::newRow("arredonda") << 0.125 << "0,13"
                                   << "0,125";
        QTest::newRow("negativo") << -3.5 << "-3,50"
                                  << "-3,5";
        // A large number must not turn into exponent form, and the quantity shows no decimals when
        // there are none.
        QTest::newRow("grande") << 1e7 << "10000000,00"
                                << "10000000";
        QTest::newRow("decimo") << 0.1 << "0,10"
                                << "0,1";
    }
    void formatos() {
        QFETCH(double, numero);
        QFETCH(QString, valor);
        QFETCH(QString, quantidade);
        QCOMPARE(formataValor(numero), valor);
        QCOMPARE(formataQuantidade(numero), quantidade);
    }

    // Numbers pasted from a spreadsheet or an e-mail, in the box's form.
    void numerosColados_data() {
        QTest::addColumn<QString>("colado");
        QTest::addColumn<QString>("caixa"); // "<recusado>" when refused
        const QString recusado = QStringLiteral("<recusado>");
        QTest::newRow("milhar e decimal") << "1.234,56"
                                          << "1234,56";
        QTest::newRow("com R$") << "R$ 1.234,56"
                                << "1234,56";
        QTest::newRow("R$ colado") << "R$1.234,56"
                                   << "1234,56";
        // When both marks occur, the last one is the decimal mark, whichever it is.
        QTest::newRow("forma inglesa") << "1,234.56"
                                       << "1234,56";
        QTest::newRow("milhoes") << "1.234.567,8"
                                 << "1234567,8";
        QTest::newRow("milhoes sem decimal") << "1.234.567"
                                             << "1234567";
        QTest::newRow("so virgula") << "1234,56"
                                    << "1234,56";
        // A single point is ambiguous. Followed by exactly three digits it separates thousands, as
        // here; "12.5" and "1.2345" have another count and are decimal, and "0.500" is decimal
        // because no thousands group starts with a lone zero.
        QTest::newRow("ponto de milhar") << "1.234"
                                         << "1234";
        QTest::newRow("ponto decimal") << "12.5"
                                       << "12,5";
        QTest::newRow("zero ponto") << "0.500"
                                    << "0,500";
        QTest::newRow("quatro casas") << "1.2345"
                                      << "1,2345";
        // A mark that occurs more than once cannot be decimal, so the commas are taken as
        // thousands separators.
        QTest::newRow("virgulas de milhar") << "1,234,567"
                                            << "1234567";
        QTest::newRow("sem inteiro") << ",5"
                                     << "0,5";
        QTest::newRow("virgula no fim") << "15,"
                                        << "15";
        QTest::newRow("espacos e quebra") << "  80,00\r\n"
                                          << "80,00";
        QTest::newRow("inteiro") << "150"
                                 << "150";
        QTest::newRow("letras") << "abc" << recusado;
        QTest::newRow("negativo") << "-5" << recusado;
        // Groups after the first must have exactly three digits; the text is refused rather than
        // guessed at.
        QTest::newRow("grupo curto") << "1.23.456" << recusado;
        QTest::newRow("grupo longo") << "1.2345.678" << recusado;
        QTest::newRow("milhar depois do decimal") << "1,23.456,7" << recusado;
        QTest::newRow("dois decimais") << "1,2,3.4" << recusado;
        QTest::newRow("vazio") << "" << recusado;
        QTest::newRow("so marca") << "." << recusado;
        // Blanks are dropped at the ends only, not between digits.
        QTest::newRow("espaco no meio") << "1 234,56" << recusado;
    }
    void numerosColados() {
        QFETCH(QString, colado);
        QFETCH(QString, caixa);
        const std::optional<QString> r = numeroColado(colado);
        QCOMPARE(r.value_or(QStringLiteral("<recusado>")), caixa);
        // Whatever is accepted must also pass the check for typed numbers, so a pasted number
        // never puts an invalid text in the box.
        if (r)
            QVERIFY(numeroValido(*r));
    }

    void numerosValidos() {
        for (const char* bom : {"12", "12,5", "0,125", " 7 "})
            QVERIFY2(numeroValido(QLatin1String(bom)), bom);
        // "1.234" is refused here although numeroColado takes it as 1234: the form checked here
        // has no thousands separator, and a pasted text must be converted first.
        for (const char* ruim : {"", ",", "1,2,3", "1,234,56", "1.234", "12A", "1e5x"})
            QVERIFY2(!numeroValido(QLatin1String(ruim)), ruim);
    }

    void textoDoStatus() {
        // The quote number 0 leaves out the quote part. The "%1" in the name must come out
        // unchanged; with chained QString::arg calls, a name filled in too early would have it
        // replaced by a later argument.
        QCOMPARE(textoStatusOrcamento(0, 12, QStringLiteral("JOSE %1 SILVA")),
                 QStringLiteral("Código do cliente: 12 | Cliente: JOSE %1 SILVA"));
        QCOMPARE(textoStatusOrcamento(34, 12, QStringLiteral("ANA")),
                 QStringLiteral("N° Orçamento 34 | Código do cliente: 12 | Cliente: ANA"));
    }
};

RAVELO_TEST_MAIN(TesteTabelasOrcamento)
#include "tst_orcamentos_tabelas.moc"
