/*
 * Exercises the data set layer against a real database: cursor movement, field conversions, live
 * and read-only queries, paging, transactions, schema changes and the grid model on top. The tests
 * that need a database build an Ambiente first, and abreMD has to run before anything reached
 * through MD is used. Rows mostly go in through the sets themselves, by append, field writes and
 * post, and are then checked by closing and reopening the set, so that the answer comes from the
 * database and not from rows in memory. Where the layer itself is in question, a plain QSqlQuery
 * on the same connection gives the independent answer. Expected failures are caught as ErroBanco
 * or ErroConversao and their text is checked too.
 */
#include "Ambiente.h"
#include "Principal.h"
#include "RoteiroDialogos.h"

#include "Erro.h"
#include "data/MD.h"
#include "db/Connection.h"
#include "db/Dialeto.h"
#include "db/Query.h"
#include "db/Table.h"
#include "ui/DataSetModel.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSqlQuery>

using db::DataSet;
using db::Query;
using db::Table;

namespace {

// Adds clients named after `nomes` through the data set, returning their codes.
QVector<int> insereClientes(Query& q, const QStringList& nomes) {
    QVector<int> codigos;
    for (const QString& n : nomes) {
        q.append();
        q.fieldByName("Nome").setString(n);
        q.post();
        // Read after post, because the code is given by the database layer and not by this helper.
        // The posted row is still the current one, so the field answers for it.
        codigos << q.fieldByName("CodCliente").asInteger();
    }
    return codigos;
}

// Gives MD's own client query, opened with `sql`. The set belongs to MD, so callers take a
// reference and never delete it, and a second call would replace the statement under the first
// caller.
Query* clientes(const QString& sql = QStringLiteral("SELECT * FROM CadClientes")) {
    MD->QyCadClientes.clearSql();
    MD->QyCadClientes.addSql(sql);
    MD->QyCadClientes.open();
    return &MD->QyCadClientes;
}

// Rewinds before walking, so the result does not depend on where the cursor was. An empty set is
// at EOF right after first() and gives an empty list. The cursor is left at the end.
QStringList nomesDoInicioAoFim(DataSet& ds) {
    QStringList r;
    ds.first();
    while (!ds.eof()) {
        r << ds.fieldByName("Nome").asString();
        ds.next();
    }
    return r;
}

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data fills the table whose rows are
// fed, one run per row, to the slot of the same name without the suffix. Rows are read by column
// name through QFETCH, so the names and types must match addColumn.
class TesteDataSet : public QObject {
    Q_OBJECT
private slots:
    // Pins the BOF and EOF rules that the walking loops elsewhere rest on. An empty set is at both
    // ends at once; a filled one is at an end only after a move was tried past it, or after a jump
    // there.
    void marcadoresDeInicioEFim() {
        Ambiente amb;
        amb.abreMD();
        Query& q = *clientes();
        QVERIFY(q.isEmpty());
        QVERIFY(q.bof());
        QVERIFY(q.eof());
        insereClientes(q, {"ANA", "BIA", "CAIO"});
        q.close();
        q.open();
        // Just opened: at the beginning, not at the end.
        QVERIFY(q.bof());
        QVERIFY(!q.eof());
        QCOMPARE(q.fieldByName("Nome").asString(), QStringLiteral("ANA"));
        q.prior(); // a move before the first row keeps BOF and stays
        QVERIFY(q.bof());
        QCOMPARE(q.fieldByName("Nome").asString(), QStringLiteral("ANA"));
        q.next();
        QVERIFY(!q.bof());
        q.next();
        QCOMPARE(q.fieldByName("Nome").asString(), QStringLiteral("CAIO"));
        QVERIFY(!q.eof()); // on the last row, EOF only after trying to go past it
        q.next();
        QVERIFY(q.eof());
        QCOMPARE(q.fieldByName("Nome").asString(), QStringLiteral("CAIO"));
        // Unlike arriving at CAIO with next(), last() sets EOF at once. The row is still CAIO,
        // which is why prior() then gives BIA and clears the mark.
        q.last();
        QVERIFY(q.eof());
        q.prior();
        QCOMPARE(q.fieldByName("Nome").asString(), QStringLiteral("BIA"));
        QVERIFY(!q.eof() && !q.bof());
        QCOMPARE(q.recordCount(), 3);
    }

    void codigoAutomaticoLidoAposGravarENuncaReusado() {
        Ambiente amb;
        amb.abreMD();
        Query& q = *clientes();
        const QVector<int> c = insereClientes(q, {"ANA", "BIA"});
        QCOMPARE(c, (QVector<int>{1, 2}));
        // Removes code 2, the highest in use. Taking the highest code plus one would hand out 2
        // again; the 3 expected for CAIO shows that deleted codes are remembered.
        q.last();
        q.deleteRecord();
        const QVector<int> d = insereClientes(q, {"CAIO"});
        QCOMPARE(d.first(), 3);
        // The same holds for quote numbers.
        MD->TbOrcamento.open();
        MD->TbOrcamento.append();
        MD->TbOrcamento.fieldByName("CodCliente").setInteger(1);
        MD->TbOrcamento.post();
        QCOMPARE(MD->TbOrcamento.fieldByName("NumeroOrc").asInteger(), 1);
    }

    // Stops on the second row before opening again, since a real reopening would go back to ANA
    // and show itself.
    void abrirOQueJaEstaAbertoNaoMuda() {
        Ambiente amb;
        amb.abreMD();
        Query& q = *clientes();
        insereClientes(q, {"ANA", "BIA", "CAIO"});
        q.first();
        q.next();
        q.open();
        QCOMPARE(q.fieldByName("Nome").asString(), QStringLiteral("BIA"));
    }

    // Covers a search by one field, by two, by a value of another type and by an unknown field. A
    // miss answers false and keeps the row; a field that does not exist is an error, not a miss.
    void locate() {
        Ambiente amb;
        amb.abreMD();
        Query& q = *clientes();
        // ANA is there twice, as first and last row, so that the search by name has a tie to
        // settle and the search by two fields has a reason to exist.
        const QVector<int> c = insereClientes(q, {"ANA", "BIA", "CAIO", "ANA"});
        q.first();
        q.next();
        // The cursor is on BIA and not on the first row, so a failed search that rewinds the set
        // would be noticed.
        QVERIFY(!q.locate("CodCliente", 999));
        QCOMPARE(q.fieldByName("Nome").asString(), QStringLiteral("BIA")); // did not move
        QVERIFY(q.locate("CodCliente", c[2]));
        QCOMPARE(q.fieldByName("Nome").asString(), QStringLiteral("CAIO"));
        // Exact: letter case matters, and the first match in order is taken.
        QVERIFY(!q.locate("Nome", "ana"));
        QVERIFY(q.locate("Nome", "ANA"));
        QCOMPARE(q.fieldByName("CodCliente").asInteger(), c[0]);
        // Moving on from a located row continues in the set's order.
        q.next();
        QCOMPARE(q.fieldByName("Nome").asString(), QStringLiteral("BIA"));
        // Two fields.
        QVERIFY(q.locate({"Nome", "CodCliente"}, {"ANA", c[3]}));
        QCOMPARE(q.fieldByName("CodCliente").asInteger(), c[3]);
        // Both values exist, but in different rows; all the fields must match in the same one.
        QVERIFY(!q.locate({"Nome", "CodCliente"}, {"BIA", c[3]}));
        // A code given as text is compared as a number.
        QVERIFY(q.locate("CodCliente", QString::number(c[1])));
        QCOMPARE(q.fieldByName("Nome").asString(), QStringLiteral("BIA"));
        QVERIFY_THROWS_EXCEPTION(ErroBanco, q.locate("NaoExiste", 1));
    }

    // Follows the current row through three deletions: without BIA it is CAIO, the next one;
    // without CAIO there is no next, so it is ANA; without ANA the set is empty and at both ends.
    // A fourth deletion has no row to act on and must throw.
    void excluirTornaAtualOSeguinteOuOAnterior() {
        Ambiente amb;
        amb.abreMD();
        Query& q = *clientes();
        insereClientes(q, {"ANA", "BIA", "CAIO"});
        q.first();
        q.next();
        q.deleteRecord();
        QCOMPARE(q.fieldByName("Nome").asString(), QStringLiteral("CAIO"));
        q.deleteRecord(); // the last one: the previous becomes current
        QCOMPARE(q.fieldByName("Nome").asString(), QStringLiteral("ANA"));
        q.deleteRecord();
        QVERIFY(q.isEmpty());
        QVERIFY(q.eof() && q.bof());
        QVERIFY_THROWS_EXCEPTION(ErroBanco, q.deleteRecord());
    }

    void editarTabelaVaziaInsereAPrimeiraLinha() {
        Ambiente amb;
        amb.abreMD();
        Table& t = MD->TbConfigBackup;
        t.open();
        QVERIFY(t.isEmpty());
        // With no row to change, edit() starts a new one, so a settings table of a single row
        // needs no separate first-time path in its callers.
        t.edit();
        t.fieldByName("FrequenciaBackup").setString(QStringLiteral("TERÇA"));
        // Hours and minutes are enough when writing a time; reading it as text gives the seconds
        // too, hence 18:00:00 below.
        t.fieldByName("HoraBackup").setString(QStringLiteral("18:00"));
        t.fieldByName("DataBackup").setString(QStringLiteral("16/12/2026"));
        t.post();
        // Reopened so that the values checked are those read from the database, after conversion
        // to its storage form and back.
        t.close();
        t.open();
        QCOMPARE(t.recordCount(), 1);
        QCOMPARE(t.fieldByName("FrequenciaBackup").asString(), QStringLiteral("TERÇA"));
        QCOMPARE(t.fieldByName("HoraBackup").asTime(), QTime(18, 0));
        QCOMPARE(t.fieldByName("HoraBackup").asString(), QStringLiteral("18:00:00"));
        QCOMPARE(t.fieldByName("DataBackup").asDate(), QDate(2026, 12, 16));
        QCOMPARE(t.fieldByName("DataBackup").asString(), QStringLiteral("16/12/2026"));
        // A second edit changes the one row.
        t.edit();
        // An emptied field is stored as null, and null reads as an empty string, not as midnight.
        t.fieldByName("HoraBackup").clear();
        t.post();
        QCOMPARE(t.recordCount(), 1);
        QVERIFY(t.fieldByName("HoraBackup").isNull());
        QCOMPARE(t.fieldByName("HoraBackup").asString(), QString());
    }

    // Each row names a field of the quotes table, the text written to it and the text read back.
    // The formats are Brazilian: a decimal comma, and day before month.
    void conversoes_data() {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("lido"); // empty: a conversion error is expected
        QTest::newRow("inteiro") << "CodCliente"
                                 << "42"
                                 << "42";
        QTest::newRow("inteiro com brancos") << "CodCliente"
                                             << " 42 "
                                             << "42";
        // Digits with something between them must be refused whole; taking the leading 4 or
        // joining the digits into 42 would store a number nobody typed.
        QTest::newRow("inteiro com hifen") << "CodCliente"
                                           << "4-2"
                                           << "";
        QTest::newRow("inteiro com letra") << "CodCliente"
                                           << "4A"
                                           << "";
        QTest::newRow("real com virgula") << "TotalGeral"
                                          << "1234,5"
                                          << "1234,5";
        QTest::newRow("real inteiro") << "TotalGeral"
                                      << "10"
                                      << "10";
        QTest::newRow("real texto") << "TotalGeral"
                                    << "abc"
                                    << "";
        QTest::newRow("data") << "DataOrc"
                              << "29/02/2024"
                              << "29/02/2024";
        // The shape is right but February has no such day, so it must fail and not roll over into
        // March. The row before it has a real 29 February, as 2024 is a leap year.
        QTest::newRow("data invalida") << "DataOrc"
                                       << "31/02/2024"
                                       << "";
        QTest::newRow("data texto") << "DataOrc"
                                    << "amanhã"
                                    << "";
        // Text that is too long is cut, not refused: of 60 letters the first 54 are kept.
        QTest::newRow("texto truncado")
            << "Nome" << QString(60, QLatin1Char('A')) << QString(54, QLatin1Char('A'));
    }
    void conversoes() {
        QFETCH(QString, campo);
        QFETCH(QString, texto);
        QFETCH(QString, lido);
        Ambiente amb;
        amb.abreMD();
        Table& t = MD->TbOrcamento;
        t.open();
        t.append();
        // Bad text must fail on setString, before any post. The appended row is then still
        // pending, and cancel() has to drop it and leave the table empty.
        if (lido.isEmpty()) {
            try {
                t.fieldByName(campo).setString(texto);
                QFAIL("conversion accepted");
            } catch (const ErroConversao& e) {
                // The message quotes what was typed, so the user can find the wrong value. It is
                // trimmed here because the surrounding blanks need not appear in it.
                QVERIFY2(e.mensagem().contains(texto.trimmed()), qPrintable(e.mensagem()));
            }
            t.cancel();
            QVERIFY(t.isEmpty());
            return;
        }
        t.fieldByName(campo).setString(texto);
        t.post();
        QCOMPARE(t.fieldByName(campo).asString(), lido);
    }

    // Checks the parsing of column declarations alone, with no database. A size counts for text
    // only: NUMERIC(10,2) gives 0, which here stands for no limit known.
    void tipoETamanhoDeclarados_data() {
        QTest::addColumn<QString>("declarado");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<int>("tamanho");
        // Uses the declaration itself as the row's name, so a failure report shows the text that
        // was parsed. The type goes in as int to fit the column declared above.
        const auto linha = [](const char* d, db::FieldType t, int n) {
            QTest::newRow(d) << QString::fromLatin1(d) << int(t) << n;
        };
        linha("VARCHAR(40)", db::FieldType::Text, 40);
        // Leading blanks, lower case, a space before the parenthesis and a trailing clause must
        // not hide the 54.
        linha(" varchar (54) COLLATE NOCASE", db::FieldType::Text, 54);
        linha("CHAR(1)", db::FieldType::Text, 1);
        linha("TEXT", db::FieldType::Text, 0);
        linha("NUMERIC(10,2)", db::FieldType::Float, 0);
        linha("INTEGER", db::FieldType::Integer, 0);
        linha("DATE", db::FieldType::Date, 0);
        // From here on the size is malformed: empty, with a letter O in place of a zero, and with
        // no closing parenthesis. The type is still Text, and the size is 0 rather than a part of
        // the number such as 4.
        linha("VARCHAR()", db::FieldType::Text, 0);
        linha("VARCHAR(4O)", db::FieldType::Text, 0);
        linha("VARCHAR(40", db::FieldType::Text, 0);
    }
    void tipoETamanhoDeclarados() {
        QFETCH(QString, declarado);
        QFETCH(int, tipo);
        QFETCH(int, tamanho);
        // Starts at -1, a value no row expects, so a function that never wrote the size would fail
        // even where 0 is expected.
        int lido = -1;
        QCOMPARE(int(db::typeFromDeclaration(declarado, &lido)), tipo);
        QCOMPARE(lido, tamanho);
    }

    // The hyphen makes the postal code unreadable as a number. The read throws instead of giving 0
    // or 1310, and the row stays current and readable afterwards.
    void textoLidoComoNumeroDaErroDeConversao() {
        Ambiente amb;
        amb.abreMD();
        Query& q = *clientes();
        q.append();
        q.fieldByName("Nome").setString("ANA");
        q.fieldByName("Cep").setString("01310-100");
        q.post();
        QVERIFY_THROWS_EXCEPTION(ErroConversao, q.fieldByName("Cep").asInteger());
        QCOMPARE(q.fieldByName("Nome").asString(), QStringLiteral("ANA"));
    }

    // Three refusals by state: an open set that is only being browsed takes neither a field value
    // nor a post, and a closed set takes no new row.
    void escreverForaDeEdicaoFalha() {
        Ambiente amb;
        amb.abreMD();
        Query& q = *clientes();
        insereClientes(q, {"ANA"});
        QVERIFY_THROWS_EXCEPTION(ErroBanco, q.fieldByName("Nome").setString("X"));
        QVERIFY_THROWS_EXCEPTION(ErroBanco, q.post());
        q.close();
        QVERIFY_THROWS_EXCEPTION(ErroBanco, q.append());
    }

    // Leaving an edited row by next() posts it, while close() throws the edit away. Callers that
    // want to keep a change must therefore post or move before they close.
    void mudarDeLinhaGravaAEdicao() {
        Ambiente amb;
        amb.abreMD();
        Query& q = *clientes();
        insereClientes(q, {"ANA", "BIA"});
        q.first();
        q.edit();
        q.fieldByName("Nome").setString("ANA MARIA");
        q.next();
        QCOMPARE(nomesDoInicioAoFim(q), (QStringList{"ANA MARIA", "BIA"}));
        // Closing drops an unposted edit.
        q.first();
        q.edit();
        q.fieldByName("Nome").setString("PERDIDO");
        q.close();
        q.open();
        QCOMPARE(q.fieldByName("Nome").asString(), QStringLiteral("ANA MARIA"));
    }

    void consultaComParametro() {
        Ambiente amb;
        amb.abreMD();
        Query& q = *clientes();
        insereClientes(q, {"SILVA", "SILVEIRA", "SOUZA", "100% MOVEIS", "A_B", "AXB"});
        Query& busca = MD->Query1;
        // Puts a new pattern into the same query. The set is still open from the previous call,
        // and open() does nothing on an open set, so changing the statement or the parameter has
        // to drop the old rows first.
        const auto nomes = [&](const QString& padrao) {
            busca.clearSql();
            busca.addSql("SELECT * FROM CadClientes WHERE Nome Like :Par0");
            busca.setPar0(padrao);
            busca.open();
            return nomesDoInicioAoFim(busca);
        };
        QCOMPARE(nomes("SIL%"), (QStringList{"SILVA", "SILVEIRA"}));
        // LIKE ignores letter case here, whereas locate() tells ana from ANA.
        QCOMPARE(nomes("sil%"), (QStringList{"SILVA", "SILVEIRA"}));
        // The parameter is data: a quote in it changes nothing in the statement.
        QCOMPARE(nomes("' OR 1=1 --%"), QStringList());
        // % and _ act as wildcards of the comparison.
        QCOMPARE(nomes("A_B%"), (QStringList{"A_B", "AXB"}));
        // The percent sign in the stored name is plain data; only those in the pattern are
        // wildcards.
        QCOMPARE(nomes("%MOVEIS%"), (QStringList{"100% MOVEIS"}));

        busca.clearSql();
        busca.addSql("SELECT * FROM CadClientes WHERE (CodCliente) = :Par0");
        // The same parameter takes a number as well as text. SOUZA was the third client inserted,
        // so its code is 3.
        busca.setPar0(3);
        busca.open();
        QCOMPARE(busca.recordCount(), 1);
        QCOMPARE(busca.fieldByName("Nome").asString(), QStringLiteral("SOUZA"));

        // Statements are executed; the rows go away.
        Query apaga;
        // A statement may be given in pieces, which are joined with white space between them;
        // execSql() answers how many rows it changed.
        apaga.setSql({"DELETE FROM CadClientes", "WHERE", "(CodCliente) = :Par0"});
        apaga.setPar0(3);
        QCOMPARE(apaga.execSql(), 1);
        // The open set still holds the row it read before the deletion. It has to be closed first,
        // as open() alone would change nothing; the statement and the value 3 are kept.
        busca.close();
        busca.open();
        QVERIFY(busca.isEmpty());

        // Errors of the engine carry its text.
        Query ruim;
        ruim.setSql({"SELECT * FROM TabelaQueNaoExiste"});
        try {
            ruim.open();
            QFAIL("opened a missing table");
        } catch (const ErroBanco& e) {
            QVERIFY2(e.mensagem().contains("TabelaQueNaoExiste"), qPrintable(e.mensagem()));
        }
        // A rejected statement leaves the set closed, so a corrected one opens.
        ruim.setSql({"SELECT * FROM CadClientes WHERE CampoInexistente = :Par0"});
        QVERIFY_THROWS_EXCEPTION(ErroBanco, ruim.open());
        QVERIFY(!ruim.active());
        ruim.setSql({"SELECT * FROM CadClientes WHERE Nome = :Par0"});
        ruim.setPar0("SILVA");
        ruim.open();
        QVERIFY(ruim.active());
        QCOMPARE(ruim.recordCount(), 1);
        // No value was given for a parameter named Outro, so the statement must be refused and not
        // run with an empty value.
        ruim.setSql({"DELETE FROM CadClientes WHERE Nome = :Outro"});
        QVERIFY_THROWS_EXCEPTION(ErroBanco, ruim.execSql());
    }

    // A live set writes to its table, whatever its WHERE says. The row of client 8 is accepted by
    // a set filtered on client 7, and is simply not there when the set is opened again.
    void linhasDeConsultaAoVivoVaoParaATabela() {
        Ambiente amb;
        amb.abreMD();
        Query& end = MD->QyCadClientesEnd;
        end.setSql({"SELECT * FROM CadClientesEnd WHERE (CodCliente) = :Par0"});
        end.setPar0(7);
        end.open();
        end.append();
        end.fieldByName("CodCliente").setInteger(7);
        end.fieldByName("UF").setString("SP");
        end.post();
        end.append();
        end.fieldByName("CodCliente").setInteger(8); // another client's row
        end.fieldByName("UF").setString("RJ");
        end.post();
        end.close();
        end.open();
        QCOMPARE(end.recordCount(), 1);
        QCOMPARE(end.fieldByName("UF").asString(), QStringLiteral("SP"));
        // Counts past the layer, on the same connection, to show that both rows are in the table
        // although the filtered set shows one.
        QSqlQuery direto(db::Connection::database(kAliasRavelo));
        QVERIFY(direto.exec("SELECT COUNT(*) FROM CadClientesEnd"));
        QVERIFY(direto.next());
        QCOMPARE(direto.value(0).toInt(), 2);
    }

    // A count has no table row behind it to change, so the set can be read by field name but
    // refuses edit().
    void consultaSomenteLeitura() {
        Ambiente amb;
        amb.abreMD();
        insereClientes(*clientes(), {"ANA", "BIA"});
        Query q;
        q.setSql({"SELECT COUNT(*) AS Total FROM CadClientes"});
        q.open();
        QVERIFY(!q.isLive());
        QCOMPARE(q.fieldByName("Total").asInteger(), 2);
        QVERIFY_THROWS_EXCEPTION(ErroBanco, q.edit());
    }

    // Which statements give live sets: the one rule, pinned.
    void conjuntosAoVivo_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("aoVivo");
        QTest::newRow("tabela") << "SELECT * FROM CadClientes" << true;
        QTest::newRow("linhas") << "SELECT *\nFROM CadClientes\nWHERE\n(CodCliente) = :Par0"
                                << true;
        QTest::newRow("ordem") << "SELECT * FROM Orcamento WHERE (CodCliente) = :Par0 "
                                  "Order By NumeroOrc DESC, CodCliente"
                               << true;
        QTest::newRow("minusculas e ;")
            << "select * from CadClientes where Nome like :Par0;" << true;
        // The second table is inside the condition; the rows still come whole from CadClientes, so
        // they can be written back.
        QTest::newRow("subconsulta no WHERE")
            << "SELECT * FROM CadClientes WHERE CodCliente IN (SELECT CodCliente FROM Orcamento)"
            << true;
        QTest::newRow("JOIN") << "SELECT * FROM CadClientes JOIN Orcamento USING (CodCliente)"
                              << false;
        QTest::newRow("duas tabelas") << "SELECT * FROM CadClientes, Orcamento" << false;
        QTest::newRow("colunas") << "SELECT Nome FROM CadClientes" << false;
        QTest::newRow("contagem") << "SELECT COUNT(*) FROM CadClientes" << false;
        QTest::newRow("GROUP BY") << "SELECT Nome FROM CadClientes GROUP BY Nome" << false;
        QTest::newRow("LIMIT") << "SELECT * FROM CadClientes LIMIT 3" << false;
        QTest::newRow("UNION") << "SELECT * FROM CadClientes UNION SELECT * FROM CadClientes"
                               << false;
        QTest::newRow("ordem por expressao")
            << "SELECT * FROM CadClientes ORDER BY lower(Nome)" << false;
    }
    void conjuntosAoVivo() {
        QFETCH(QString, sql);
        QFETCH(bool, aoVivo);
        // Asks the parser alone first, then the opened set, so that the two cannot drift apart.
        QCOMPARE(DataSet::liveSelect(sql).has_value(), aoVivo);
        Ambiente amb;
        amb.abreMD();
        insereClientes(*clientes(), {"ANA"});
        Query q;
        q.setSql({sql});
        // Set for all the statements, also those with no parameter in them; a value that is not
        // used must not stop the set from opening.
        q.setPar0(1);
        q.open();
        QCOMPARE(q.isLive(), aoVivo);
        if (aoVivo)
            return;
        // Writing to a read-only set fails at once, naming the statement.
        for (int i = 0; i < 3; ++i) {
            try {
                if (i == 0)
                    q.append();
                else if (i == 1)
                    q.edit();
                else
                    q.deleteRecord();
                QFAIL("wrote to a read-only set");
            } catch (const ErroBanco& e) {
                QVERIFY2(e.mensagem().contains("somente leitura"), qPrintable(e.mensagem()));
                QVERIFY2(e.mensagem().contains(sql.simplified()), qPrintable(e.mensagem()));
            }
        }
    }

    // Read-only sets keep the declared types and read by pages.
    void somenteLeituraTipadoEPaginado() {
        Ambiente amb;
        amb.abreMD();
        Table& t = MD->TbOrcamento;
        t.open();
        // One transaction round the 150 posts makes a single commit of them, which is much quicker
        // than one commit for each row.
        db::Connection::transaction(kAliasRavelo, [&] {
            for (int i = 0; i < 150; ++i) {
                t.append();
                // No client was inserted, so these codes match nothing. The LEFT JOIN below still
                // has to give all 150 quotes, with an empty name.
                t.fieldByName("CodCliente").setInteger(i % 3);
                t.fieldByName("DataOrc").setDate(QDate(2026, 1, 1).addDays(i));
                t.fieldByName("TotalGeral").setFloat(i + 0.5);
                t.post();
            }
        });
        Query q;
        q.setSql({"SELECT O.NumeroOrc, O.DataOrc, O.TotalGeral, C.Nome, O.TotalGeral * 2 AS Dobro",
                  "FROM Orcamento O LEFT JOIN CadClientes C ON C.CodCliente = O.CodCliente",
                  "ORDER BY O.NumeroOrc"});
        q.open();
        QVERIFY(!q.isLive());
        QCOMPARE(q.fieldByName("DataOrc").type(), db::FieldType::Date);
        QCOMPARE(q.fieldByName("DataOrc").asDate(), QDate(2026, 1, 1));
        QCOMPARE(q.fieldByName("DataOrc").asString(), QStringLiteral("01/01/2026"));
        QCOMPARE(q.fieldByName("TotalGeral").type(), db::FieldType::Float);
        // Dobro is an expression with no declared column to take a type from, and must still come
        // out as Float.
        QCOMPARE(q.fieldByName("Dobro").type(), db::FieldType::Float);
        QCOMPARE(q.fieldByName("NumeroOrc").type(), db::FieldType::Integer);
        QCOMPARE(q.recordCount(), 150);
        // Counts up to 150 on the way forward and back down to 0 on the way back, so a row
        // skipped, repeated or out of order at a page boundary breaks the sequence.
        int n = 0;
        for (q.first(); !q.eof(); q.next())
            QCOMPARE(q.fieldByName("NumeroOrc").asInteger(), ++n);
        QCOMPARE(n, 150);
        for (q.last(); !q.bof(); q.prior())
            QCOMPARE(q.fieldByName("NumeroOrc").asInteger(), n--);
        QCOMPARE(n, 0);
        // Dates start on 1 January with i = 0 and numbers start at 1, so the date 140 days later
        // belongs to quote 141.
        QVERIFY(q.locate("DataOrc", QDate(2026, 1, 1).addDays(140)));
        QCOMPARE(q.fieldByName("NumeroOrc").asInteger(), 141);
        q.prior();
        QCOMPARE(q.fieldByName("NumeroOrc").asInteger(), 140);
        // The miss leaves the cursor on quote 140, which is why the model reports row 139, counted
        // from zero, as the current one.
        QVERIFY(!q.locate("NumeroOrc", 999));
        DataSetModel modelo(&q, {{"DataOrc", "Data"}, {"TotalGeral", "Total"}});
        QCOMPARE(modelo.data(modelo.index(0, 0), Qt::DisplayRole).toString(),
                 QStringLiteral("01/01/2026"));
        QCOMPARE(modelo.data(modelo.index(0, 1), Qt::DisplayRole).toString(),
                 QStringLiteral("0,5"));
        QCOMPARE(modelo.linhaAtual(), 139);
        // Moving goes the other way too: making model row 3 current puts the set on quote 4.
        modelo.tornaAtual(3);
        QCOMPARE(q.fieldByName("NumeroOrc").asInteger(), 4);

        // open() is for statements that give rows. This one is refused and the set stays closed;
        // execSql() is the way to run it.
        q.setSql({"DELETE FROM Orcamento"});
        QVERIFY_THROWS_EXCEPTION(ErroBanco, q.open());
        QVERIFY(!q.active());
    }

    // The two ends of the 32-bit range must read as they are, and the numbers one step outside
    // must fail. A silent cut to 32 bits would turn 2147483648 into -2147483648.
    void inteiroForaDe32Bits_data() {
        QTest::addColumn<QString>("declarado");
        QTest::addColumn<QVariant>("guardado");
        QTest::addColumn<QString>("erro"); // empty: reads as the number
        QTest::newRow("maior int") << "INTEGER" << QVariant(qint64(2147483647)) << "";
        QTest::newRow("menor int") << "INTEGER" << QVariant(qint64(-2147483648LL)) << "";
        QTest::newRow("2^31") << "INTEGER" << QVariant(qint64(2147483648LL)) << "'2147483648'";
        // Stored as a real, yet the message must show all its digits and not an exponent.
        QTest::newRow("1e10 real") << "REAL" << QVariant(1e10) << "'10000000000'";
        QTest::newRow("texto grande") << "TEXT" << QVariant("99999999999") << "'99999999999'";
        QTest::newRow("-2^31-1") << "INTEGER" << QVariant(qint64(-2147483649LL)) << "'-2147483649'";
    }
    void inteiroForaDe32Bits() {
        RAVELO_SO_SQLITE(); // the file keeps any number in any column
        QFETCH(QString, declarado);
        QFETCH(QVariant, guardado);
        QFETCH(QString, erro);
        Ambiente amb;
        amb.abreMD();
        db::Connection::execScript(kAliasRavelo,
                                   QStringLiteral("CREATE TABLE Numerica (IdRegistro INTEGER "
                                                  "PRIMARY KEY AUTOINCREMENT, V %1);")
                                       .arg(declarado));
        // Writes past the layer, since setInteger takes an int and could not store the wide
        // values.
        QSqlQuery s(db::Connection::database(kAliasRavelo));
        s.prepare("INSERT INTO Numerica (V) VALUES (?)");
        s.addBindValue(guardado);
        QVERIFY(s.exec());
        Table t(nullptr, "Numerica");
        t.open();
        if (erro.isEmpty()) {
            // Compared as 64-bit numbers, so that the stored value is not itself narrowed before
            // the comparison.
            QCOMPARE(qint64(t.fieldByName("V").asInteger()), guardado.toLongLong());
            return;
        }
        try {
            (void)t.fieldByName("V").asInteger();
            QFAIL("read a number that does not fit");
        } catch (const ErroConversao& e) {
            QCOMPARE(e.mensagem(), erro + QStringLiteral(" não é um valor inteiro válido"));
        }
    }

    // What is learnt about a schema belongs to its connection: the same alias
    // over another database file answers for that file.
    void conhecimentoDoEsquemaPorConexao() {
        RAVELO_SO_SQLITE(); // another file under the same alias
        Ambiente amb;
        amb.abreMD();
        QCOMPARE(db::Connection::trigramIndex(kAliasRavelo, "CadClientes", "Fantasia"),
                 QStringLiteral("CadClientesFantasia"));
        // This one query lives through the change of file with its statement and parameter
        // untouched, so any difference in its plan comes from the connection.
        Query q;
        q.setSql({"SELECT * FROM CadClientes WHERE Fantasia Like :Par0"});
        q.setPar0("%MOVEIS%");
        q.open();
        QCOMPARE(q.planName(), QStringLiteral("trigrams"));
        q.close();
        // The alias must be let go before it can be opened over another folder. The query was
        // closed first, so it holds nothing of the old connection.
        amb.fechaMD();

        // Another file under the same alias, without the text index.
        const QString outra = amb.pasta() + "/outra";
        db::Connection::openAlias(kAliasRavelo, outra,
                                  {{1, "CREATE TABLE CadClientes ("
                                       "IdRegistro INTEGER PRIMARY KEY "
                                       "AUTOINCREMENT, Nome TEXT, "
                                       "Fantasia TEXT);"}});
        QVERIFY(db::Connection::trigramIndex(kAliasRavelo, "CadClientes", "Fantasia").isEmpty());
        q.open();
        QCOMPARE(q.planName(), QStringLiteral("scan"));
        // IdRegistro is in the table but not in the list: the layer keeps its row key to itself.
        QCOMPARE(q.fieldNames(), (QStringList{"Nome", "Fantasia"}));
        // A column added through the layer is seen by the next open.
        Query ddl;
        // Run through execSql() so that the layer learns of the change. The open set keeps its old
        // columns until it is closed and opened again.
        ddl.setSql({"ALTER TABLE CadClientes ADD COLUMN Extra TEXT"});
        ddl.execSql();
        q.close();
        q.open();
        QCOMPARE(q.fieldNames(), (QStringList{"Nome", "Fantasia", "Extra"}));
        q.close();
        // This alias was opened by hand above, so it is closed by hand, after the set that reads
        // through it.
        db::Connection::closeAlias(kAliasRavelo);
    }

    // The grid model runs inside the view's code: a failed read leaves it
    // empty (or as it was) and shows the error once.
    void modeloNaoDeixaExcecaoSair() {
        Ambiente amb;
        amb.abreMD();
        // Collects the error dialogs, which would otherwise wait for a user, and lets the test
        // count them.
        RoteiroDialogos roteiro;
        Query& q = *clientes();
        QStringList nomes;
        for (int i = 0; i < 250; ++i)
            nomes << QString::number(i);
        db::Connection::transaction(kAliasRavelo, [&] { insereClientes(q, nomes); });
        q.close();
        q.open();
        DataSetModel modelo(&q, {{"Nome", "Nome"}});
        QCOMPARE(modelo.rowCount(), 64);  // the set's own first page, no other read
        QVERIFY(q.locate("Nome", "200")); // the set's window leaves the first row
        // Takes the table away under an open set: rows already in memory stay, but any further
        // read fails.
        db::Connection::execScript(kAliasRavelo, "ALTER TABLE CadClientes RENAME TO Outra;");
        QVERIFY(modelo.canFetchMore({}));
        modelo.fetchMore({});
        QCOMPARE(modelo.rowCount(), 64);
        // After a failure the model must say there is nothing more to fetch. Otherwise the view
        // would ask again as it repaints and the same error would come up over and over.
        QVERIFY(!modelo.canFetchMore({}));
        QCOMPARE(roteiro.textos("erro").size(), 1);
        // Forgets the first error, so that the count after recarrega() is of that call alone.
        roteiro.limpa();
        modelo.recarrega();
        QCOMPARE(modelo.rowCount(), 0);
        QVERIFY(!modelo.canFetchMore({}));
        QCOMPARE(roteiro.textos("erro").size(), 1);
        QVERIFY2(roteiro.ultimo().contains("CadClientes"), qPrintable(roteiro.ultimo()));
    }

    // A search that closes and opens the set more than once reloads the grid
    // once, at the end, with the last rows; when it fails half-way the grid
    // still catches up (here: the set closed) and the failure goes on out.
    void loteRecarregaAGradeUmaVez() {
        Ambiente amb;
        amb.abreMD();
        Query& q = *clientes();
        insereClientes(q, {"ANA", "BETO", "CARLA"});
        DataSetModel modelo(&q, {{"Nome", "Nome"}});
        QSignalSpy recargas(&modelo, &QAbstractItemModel::modelReset);
        QSignalSpy atuais(&q, &DataSet::currentChanged);
        // Each call closes and opens the set, which outside a batch would be more than one reload
        // of the grid.
        const auto abre = [&](const QString& sql, const QVariant& par0) {
            q.close();
            q.clearSql();
            q.addSql(sql);
            q.setPar0(par0);
            q.open();
        };
        const QString porNome = QStringLiteral("SELECT * FROM CadClientes WHERE Nome LIKE :Par0");
        q.emLote([&] {
            abre(porNome, QStringLiteral("Z%"));
            // Inside the batch the set itself is up to date at each step; only the signals to the
            // grid are held back.
            QVERIFY(q.isEmpty());
            abre(porNome, QStringLiteral("%A"));
            QCOMPARE(modelo.rowCount(), 3); // still the rows it showed
        });
        QCOMPARE(recargas.size(), 1);
        QCOMPARE(atuais.size(), 1);
        // ANA and CARLA end in A and BETO does not, so the second search leaves two rows, with
        // CARLA in row 1.
        QCOMPARE(modelo.rowCount(), 2);
        QCOMPARE(modelo.index(1, 0).data().toString(), QStringLiteral("CARLA"));

        recargas.clear();
        // The inner batch succeeds and the next search fails on a missing table. The error must
        // leave both the lambda and emLote, and the one reload still happens on the way out,
        // finding the set closed and so no rows.
        QVERIFY_THROWS_EXCEPTION(ErroBanco, q.emLote([&] {
            q.emLote([&] { abre(porNome, QStringLiteral("B%")); });
            QCOMPARE(recargas.size(), 0); // an inner batch waits for the outer one
            abre(QStringLiteral("SELECT * FROM Nada WHERE Nome LIKE :Par0"), QStringLiteral("%"));
        }));
        QCOMPARE(recargas.size(), 1);
        QVERIFY(!q.active());
        QCOMPARE(modelo.rowCount(), 0);
    }

    // A statement the engine refuses is named in the error after the engine's
    // own text, so a bad statement can be told from a bad value; deleting,
    // writing and counting all go through the same check (deleting used not
    // to check its statement at all).
    void erroNomeiaOComando_data() {
        QTest::addColumn<QString>("operacao");
        QTest::addColumn<QString>("comando");
        // On the server the client tables keep a row version, names come
        // back in lower case and an insert gives its key back.
        QTest::addColumn<QString>("noServidor");
        QTest::newRow("excluir") << "excluir"
                                 << "DELETE FROM CadClientes WHERE IdRegistro = ?"
                                 << "DELETE FROM CadClientes WHERE IdRegistro = ? AND "
                                    "VersaoRegistro = ?";
        // Only the column that was written appears, and the values show as question marks, so the
        // message carries the statement and not the client's data.
        QTest::newRow("alterar") << "alterar"
                                 << "UPDATE CadClientes SET Nome = ? WHERE IdRegistro = ?"
                                 << "UPDATE CadClientes SET nome = ? WHERE IdRegistro = ? AND "
                                    "VersaoRegistro = ?";
        QTest::newRow("incluir") << "incluir"
                                 << "INSERT INTO CadClientes (Nome) VALUES (?)"
                                 << "INSERT INTO CadClientes (nome) VALUES (?) RETURNING "
                                    "IdRegistro";
        QTest::newRow("contar") << "contar"
                                << "SELECT COUNT(*) FROM CadClientes WHERE 1 = 1"
                                << "SELECT COUNT(*) FROM CadClientes WHERE 1 = 1";
    }
    void erroNomeiaOComando() {
        QFETCH(QString, operacao);
        QFETCH(QString, comando);
        QFETCH(QString, noServidor);
        if (Ambiente::noServidor())
            comando = noServidor;
        Ambiente amb;
        amb.abreMD();
        Query& q = *clientes();
        insereClientes(q, {"ANA"});
        // The set has already read ANA, so edit and delete still have a current row and get as far
        // as sending their statement, which then finds no table.
        db::Connection::execScript(kAliasRavelo, "ALTER TABLE CadClientes RENAME TO Outra;");
        try {
            if (operacao == "excluir") {
                q.deleteRecord();
            } else if (operacao == "contar") {
                q.recordCount();
            } else {
                operacao == "alterar" ? q.edit() : q.append();
                q.fieldByName("Nome").setString("BIA");
                q.post();
            }
            QFAIL("the statement ran on a missing table");
        } catch (const ErroBanco& e) {
            // A missing table is not one of the causes the layer tells apart, so it must come
            // under the general one.
            QCOMPARE(e.causa(), ErroBanco::Causa::Outra);
            QVERIFY2(e.mensagem().startsWith(Ambiente::noServidor()
                                                 ? "ERROR:  relation \"cadclientes\" does not exist"
                                                 : "no such table: CadClientes"),
                     qPrintable(e.mensagem()));
            QVERIFY2(e.mensagem().endsWith(comando), qPrintable(e.mensagem()));
        }
        // After a failed post the edit is still pending; it is dropped here so that nothing is
        // left to write when the environment goes away.
        q.cancel();
    }

    // Rows come by pages; walking the whole set in both directions must meet
    // every row once, in order, also with repeated and empty ordering values.
    void paginacao_data() {
        QTest::addColumn<QString>("ordem");
        QTest::addColumn<bool>("decrescente");
        QTest::newRow("ordem da tabela") << QString() << false;
        QTest::newRow("por NumeroLanc") << "NumeroLanc" << false;
        QTest::newRow("por NumeroLanc DESC") << "NumeroLanc DESC" << true;
    }
    void paginacao() {
        QFETCH(QString, ordem);
        QFETCH(bool, decrescente);
        Ambiente amb;
        amb.abreMD();
        Table& t = MD->TbOrcServExec;
        t.open();
        // Well over the 64 rows of a first page, so each walk has to cross several page boundaries
        // in both directions.
        const int total = 300;
        QVector<QPair<QVariant, int>> esperado; // (NumeroLanc, id of insertion)
        db::Connection::transaction(kAliasRavelo, [&] {
            for (int i = 0; i < total; ++i) {
                t.append();
                t.fieldByName("NumeroOrc").setInteger(1);
                // Many repeats, some empty values, inserted out of order.
                const QVariant lanc = i % 37 == 0 ? QVariant() : QVariant((i * 7) % 50);
                // An empty value is left unwritten, which stores null. That is so for i = 0, 37,
                // 74 and so on up to 296. The others repeat every 50 rows: i = 1 and i = 51 both
                // give 7.
                if (!lanc.isNull())
                    t.fieldByName("NumeroLanc").setInteger(lanc.toInt());
                t.fieldByName("ServicoExec").setString(QString::number(i));
                t.post();
                esperado.push_back({lanc, i});
            }
        });
        if (!ordem.isEmpty()) {
            // A stable sort keeps equal values in the order of insertion, also when descending.
            // The set must settle ties the same way, or a page could not resume exactly after the
            // last row of the one before.
            std::stable_sort(esperado.begin(), esperado.end(), [&](const auto& a, const auto& b) {
                // NULL comes where the engine sorts it (first ascending on the
                // file, last on the server); ties by insertion.
                const int nulo = db::Dialeto::of(kAliasRavelo).nullsFirst() ? -1 : 1 << 30;
                // The real values go from 0 to 49, so -1 sorts before and 1 << 30 after all of
                // them. The descending comparison turns this round, putting nulls at the other
                // end.
                const int va = a.first.isNull() ? nulo : a.first.toInt();
                const int vb = b.first.isNull() ? nulo : b.first.toInt();
                return decrescente ? va > vb : va < vb;
            });
        }
        QStringList ordemEsperada;
        for (const auto& e : esperado)
            ordemEsperada << QString::number(e.second);

        Query q;
        q.setSql({"SELECT *", "FROM OrcamentoServicoExec", "WHERE", "(NumeroOrc) = :Par0"});
        if (!ordem.isEmpty())
            q.addSql("Order By " + ordem);
        q.setPar0(1);
        q.open();
        QStringList adiante;
        while (!q.eof()) {
            adiante << q.fieldByName("ServicoExec").asString();
            q.next();
        }
        QCOMPARE(adiante, ordemEsperada);
        QStringList atras;
        q.last();
        // last() stands on a row and BOF comes only when prior() fails to leave the first one, so
        // the loop takes each row once. Prepending brings the list back to forward order.
        while (!q.bof()) {
            atras.prepend(q.fieldByName("ServicoExec").asString());
            q.prior();
        }
        QCOMPARE(atras, ordemEsperada);
        QCOMPARE(q.recordCount(), total);

        // The view model reads the same rows a page at a time.
        DataSetModel modelo(&q, {{"ServicoExec", "Serviço"}});
        while (modelo.canFetchMore({}))
            modelo.fetchMore({});
        QCOMPARE(modelo.rowCount(), total);
        for (int i : {0, 99, 100, 201, total - 1})
            QCOMPARE(modelo.data(modelo.index(i, 0), Qt::DisplayRole).toString(), ordemEsperada[i]);
        // ServicoExec holds the insertion number and does not repeat, so this finds exactly the
        // row expected at position 250, even where the ordering value is shared.
        q.locate("ServicoExec", ordemEsperada[250]);
        QCOMPARE(modelo.linhaAtual(), 250);
        modelo.tornaAtual(17);
        QCOMPARE(q.fieldByName("ServicoExec").asString(), ordemEsperada[17]);
    }

    void excluirNaBordaDaPagina() {
        Ambiente amb;
        amb.abreMD();
        Query& q = *clientes();
        QStringList nomes;
        // Pads to three digits, C000 to C129, so that each name tells its own position in the set.
        for (int i = 0; i < 130; ++i)
            nomes << QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0'));
        db::Connection::transaction(kAliasRavelo, [&] { insereClientes(q, nomes); });
        q.close();
        q.open();
        for (int i = 0; i < 63; ++i) // last row of the first page
            q.next();
        QCOMPARE(q.fieldByName("Nome").asString(), QStringLiteral("C063"));
        // The row that follows is on a page not read yet. Deletion must bring it in and make it
        // current, and prior() must then step back over the gap to C062.
        q.deleteRecord();
        QCOMPARE(q.fieldByName("Nome").asString(), QStringLiteral("C064"));
        q.prior();
        QCOMPARE(q.fieldByName("Nome").asString(), QStringLiteral("C062"));
    }

    // BIA is inserted correctly before the second statement fails. The error leaving the lambda
    // must undo her too, and still reach the caller.
    void transacaoTudoOuNada() {
        Ambiente amb;
        amb.abreMD();
        Query& q = *clientes();
        insereClientes(q, {"ANA"});
        try {
            db::Connection::transaction(kAliasRavelo, [&] {
                insereClientes(q, {"BIA"});
                Query ruim;
                ruim.setSql({"DELETE FROM TabelaQueNaoExiste"});
                ruim.execSql();
            });
            QFAIL("no error");
        } catch (const ErroBanco&) {
        }
        // Reads again from the database, since the set in memory took part in the undone work and
        // could still show BIA.
        q.close();
        q.open();
        QCOMPARE(nomesDoInicioAoFim(q), QStringList{"ANA"});
    }

    // A free table is a file of its own, reached by path and not through the alias, so abreMD is
    // not needed here.
    void tabelaLivre() {
        Ambiente amb;
        const QString caminho = amb.raiz() + QStringLiteral("/TMP/OrcMatUtil.tmp");
        {
            // This object ends with the block. The table read afterwards is a new object that
            // knows only the path, so the columns, types and rows must all come from the file.
            Table t;
            t.setFreeTablePath(caminho);
            QVERIFY(!t.exists());
            t.createTable({{"NumeroLanc", db::FieldType::Integer},
                           {"MaterialUtil", db::FieldType::Text, 120},
                           {"Quantidade", db::FieldType::Float},
                           {"Valor", db::FieldType::Float}},
                          {{"OrcMatUtil", {"NumeroLanc"}}});
            QVERIFY(t.exists());
            t.open();
            for (int i = 1; i <= 3; ++i) {
                t.append();
                t.fieldByName("NumeroLanc").setInteger(i);
                t.fieldByName("MaterialUtil").setString(QStringLiteral("ITEM %1").arg(i));
                t.fieldByName("Quantidade").setString("2,5");
                t.fieldByName("Valor").setString("10,25");
                t.post();
            }
            t.close();
        }
        Table t;
        t.setFreeTablePath(caminho);
        t.open();
        QCOMPARE(t.recordCount(), 3);
        t.last();
        QCOMPARE(t.fieldByName("MaterialUtil").asString(), QStringLiteral("ITEM 3"));
        QCOMPARE(t.fieldByName("Quantidade").asFloat(), 2.5);
        QCOMPARE(t.fieldByName("Valor").asString(), QStringLiteral("10,25"));
        t.deleteTable();
        QVERIFY(!QFileInfo::exists(caminho));
        // SQLite may keep a rollback journal beside the file while it writes. One left behind
        // could be applied to a later table made at the same path.
        QVERIFY(!QFileInfo::exists(caminho + "-journal"));
        // Opening must not create the file, or a deleted table would come back empty and without
        // columns.
        QVERIFY_THROWS_EXCEPTION(ErroBanco, t.open());
    }

    // A database file that cannot be used is reported by name and left as it is.
    void arquivoDeBancoInutilizavel_data() {
        QTest::addColumn<QByteArray>("conteudo"); // empty: a folder stands at the file's path
        QTest::newRow("lixo") << QByteArray(4096, 'x');
        QTest::newRow("texto curto") << QByteArray("nao sou um banco\n");
        QTest::newRow("pasta no lugar do arquivo") << QByteArray();
    }
    // Puts something unusable where the database file belongs, then opens as usual. The error must
    // name the file, the alias must not be left half open, and what stood there must be unchanged.
    void arquivoDeBancoInutilizavel() {
        RAVELO_SO_SQLITE(); // unusable files
        QFETCH(QByteArray, conteudo);
        Ambiente amb;
        // The folder has to exist before a file can be written in it, as nothing has opened the
        // database yet.
        QDir().mkpath(amb.pastaBanco());
        const QString arquivo = db::Connection::databaseFile(amb.pastaBanco());
        QFile f(arquivo);
        if (conteudo.isEmpty()) {
            QVERIFY(QDir().mkpath(arquivo));
        } else {
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(conteudo);
            f.close();
        }
        try {
            amb.abreMD();
            QFAIL("opened an unusable database file");
        } catch (const ErroBanco& e) {
            QVERIFY2(e.mensagem().contains(arquivo), qPrintable(e.mensagem()));
        }
        QVERIFY(!db::Connection::isOpen(kAliasRavelo));
        if (conteudo.isEmpty()) {
            QVERIFY(QFileInfo(arquivo).isDir());
        } else {
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), conteudo); // never overwritten
        }
    }

    void esquemaAvancaSemPerderLinhas() {
        RAVELO_SO_SQLITE(); // the file's own migrations
        Ambiente amb;
        amb.abreMD();
        insereClientes(*clientes(), {"ANA", "BIA"});
        // The file is released before it is opened again with a longer list of migrations.
        amb.fechaMD();
        db::Migrations m = db::loadMigrations(QStringLiteral(":/migracoes"));
        QVERIFY(!m.isEmpty());
        // The list is in ascending order, so its last number is the current version and the next
        // free one is that plus 1.
        const int versao = m.last().number;
        m.push_back({versao + 1, "ALTER TABLE CadClientes ADD COLUMN Apelido VARCHAR(20);"});
        db::Connection::openAlias(kAliasRavelo, amb.pastaBanco(), m);
        QCOMPARE(db::schemaVersion(kAliasRavelo), versao + 1);
        Query q;
        q.setSql({"SELECT * FROM CadClientes"});
        q.open();
        QCOMPARE(q.recordCount(), 2);
        QVERIFY(q.fieldIndex("Apelido") >= 0);
        // Closed before the alias is opened again, so that the set does not outlive the connection
        // it reads from.
        q.close();
        // Opening again applies nothing twice.
        db::Connection::openAlias(kAliasRavelo, amb.pastaBanco(), m);
        // Adding the column a second time would be an error in SQLite, so getting here at all
        // already shows that the migration was skipped.
        QCOMPARE(db::schemaVersion(kAliasRavelo), versao + 1);
        db::Connection::closeAlias(kAliasRavelo);
    }

    // A "Fantasia Like :Par0" set is read through the trigram index; it must give
    // exactly the rows and order a plain LIKE over the table gives.
    void fantasiaPeloIndiceIgualAoLike_data() {
        QTest::addColumn<QString>("padrao");
        QTest::newRow("contem") << "%MOVEIS%";
        QTest::newRow("minusculas") << "%moveis%";
        QTest::newRow("sublinhado curinga") << "%M_VEIS%";
        QTest::newRow("prefixo") << "ESTOF%";
        // Two letters make no trigram, so the index cannot answer and the rows have to come from
        // the table, with the same result.
        QTest::newRow("curto demais para o indice") << "%ZE%";
        QTest::newRow("sem resultado") << "%QQQQ%";
        QTest::newRow("percent sozinho") << "%";
        QTest::newRow("acentuada") << "%ÇÃO%";
    }
    void fantasiaPeloIndiceIgualAoLike() {
        QFETCH(QString, padrao);
        Ambiente amb;
        amb.abreMD();
        Query& q = *clientes();
        // Seven names used in turn for 150 rows: with and without accent, in lower case, with
        // another letter where the wildcard falls, and empty. M_VEIS matches MOVEIS, MÓVEIS and
        // MAVEIS alike.
        const QStringList fantasias = {"MOVEIS DO ZE",
                                       "ESTOFADOS ZE",
                                       "MÓVEIS FINOS",
                                       "DECORAÇÃO",
                                       "mix moveis",
                                       "MAVEIS",
                                       ""};
        db::Connection::transaction(kAliasRavelo, [&] {
            for (int i = 0; i < 150; ++i) {
                q.append();
                q.fieldByName("Nome").setString(QString::number(i));
                q.fieldByName("Fantasia").setString(fantasias[i % fantasias.size()]);
                q.post();
            }
        });
        QStringList esperado;
        // The reference answer: the same pattern asked directly of the table in key order, adapted
        // to the engine in use, since LIKE does not treat letter case alike in all of them.
        QSqlQuery s(db::Connection::database(kAliasRavelo));
        s.prepare(
            db::Dialeto::of(kAliasRavelo)
                .adapt("SELECT Nome FROM CadClientes WHERE Fantasia LIKE ? ORDER BY IdRegistro"));
        s.addBindValue(padrao);
        QVERIFY(s.exec());
        while (s.next())
            esperado << s.value(0).toString();

        Query& busca = MD->Query1;
        busca.setSql({"SELECT * FROM CadClientes WHERE Fantasia Like :Par0"});
        busca.setPar0(padrao);
        busca.open();
        QCOMPARE(nomesDoInicioAoFim(busca), esperado);
        QCOMPARE(busca.recordCount(), esperado.size());
        // The steps below use the second and third expected rows, so patterns that match nothing
        // stop here.
        if (esperado.size() > 2) {
            QVERIFY(busca.locate("Nome", esperado[2]));
            busca.prior();
            QCOMPARE(busca.fieldByName("Nome").asString(), esperado[1]);
            // Rows written through the set go to the table.
            busca.edit();
            busca.fieldByName("Fantasia").clear(); // no pattern matches an empty value
            busca.post();
            busca.close();
            busca.open();
            QCOMPARE(busca.recordCount() + 1, esperado.size());
        }
    }

    void buscaPorFantasiaComIndiceDeTrigramas() {
        RAVELO_SO_SQLITE(); // the file's text index
        Ambiente amb;
        amb.abreMD();
        Query& q = *clientes();
        q.append();
        q.fieldByName("Nome").setString("JOSE");
        q.fieldByName("Fantasia").setString("MOVEIS DO ZE");
        q.post();
        // No search is needed before editing, as the row just posted is still the current one.
        q.edit();
        q.fieldByName("Fantasia").setString("ESTOFADOS ZE");
        q.post();
        QSqlQuery s(db::Connection::database(kAliasRavelo));
        // Asks the index table itself, not the clients, so a stale index cannot hide behind a
        // correct table. The new text must be found and the old one gone.
        QVERIFY(s.exec("SELECT rowid FROM CadClientesFantasia WHERE Fantasia LIKE '%tofad%'"));
        QVERIFY(s.next());
        QVERIFY(s.exec("SELECT rowid FROM CadClientesFantasia WHERE Fantasia LIKE '%moveis%'"));
        QVERIFY(!s.next()); // the index follows updates
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file;
// without it the class's meta-object code would be missing when linking.
RAVELO_TEST_MAIN(TesteDataSet)
#include "tst_dataset.moc"
