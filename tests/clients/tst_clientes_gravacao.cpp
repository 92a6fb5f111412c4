/*
 * Exercises gravaCliente() against a real database, with no window involved. Each test creates an
 * Ambiente, calls abreMD(), stores its starting rows, and only then opens the shared datasets in
 * MD through abreClientes(). gravaCliente() is given the typed data and a new-or-existing flag but
 * no client code, so an existing client is chosen by moving MD->QyCadClientes to it first. Results
 * are read back through separate local queries, so the checks see what was stored and leave the
 * shared cursor where the save put it.
 */
#include "Ambiente.h"
#include "CenarioClientes.h"
#include "Principal.h"

#include "Erro.h"
#include "clients/OperacoesClientes.h"
#include "data/MD.h"
#include "db/Query.h"

#include <QTest>

namespace {

// Both numbers keep their punctuation because the expected rows compare the stored text character
// by character.
const QString kCpfA = QStringLiteral("529.982.247-25");
const QString kCnpjA = QStringLiteral("11.222.333/0001-81");

// The client list as the client window opens it.
void abreClientes() {
    // This is the shared query that the tests position and later inspect. It is closed and
    // reopened so that it includes rows stored beforehand; call this after the starting records
    // exist.
    db::Query& q = MD->QyCadClientes;
    q.close();
    q.setSql({QStringLiteral("SELECT * FROM CadClientes")});
    q.open();
    MD->TbCadClientesDet.open();
}

// Stores a client the way any writer would; returns its code.
int cliente(const QString& nome, const QString& cpf = {}, const QString& cnpj = {},
            const QString& tipo = {}) {
    return registros::cliente(nome, {}, cpf, cnpj, tipo);
}

// Appends through a query of its own, so the shared detail table in MD is neither opened nor moved
// while a test is being set up.
void detalhe(int codigo, const QString& observacao, const QString& indicacao) {
    db::Query q;
    q.setSql({QStringLiteral("SELECT * FROM CadClientesDet")});
    q.open();
    q.append();
    q.fieldByName(QStringLiteral("CodCliente")).setInteger(codigo);
    q.fieldByName(QStringLiteral("Observacao")).setString(observacao);
    q.fieldByName(QStringLiteral("Indicacao")).setString(indicacao);
    q.post();
}

// The stored rows of a client in `tabela`, each as "campo1|campo2|...".
QStringList linhas(const QString& tabela, int codigo, const QStringList& campos) {
    // There is no ORDER BY, so the order of several rows is not fixed. The expected lists here
    // hold at most one row, which also makes a duplicate row fail the comparison.
    db::Query q;
    // The table name is put into the text because an SQL parameter can stand for a value but not
    // for an identifier; the code is still bound as Par0.
    q.setSql({QStringLiteral("SELECT * FROM %1 WHERE (CodCliente) = :Par0").arg(tabela)});
    q.setPar0(codigo);
    q.open();
    QStringList r;
    for (q.first(); !q.eof(); q.next()) {
        QStringList valores;
        for (const QString& c : campos)
            valores << q.fieldByName(c).asString();
        // Empty fields keep their separators, so a client with only a name reads "NOVO|||" and a
        // value in the wrong column shows up.
        r << valores.join(QLatin1Char('|'));
    }
    return r;
}

// COUNT(*) yields one row even for an empty table, so the field can be read without testing eof().
int contaClientes() {
    db::Query q;
    q.setSql({QStringLiteral("SELECT COUNT(*) AS N FROM CadClientes")});
    q.open();
    return q.fieldByName(QStringLiteral("N")).asInteger();
}

// The order here sets the order of the parts in the expected strings; changing it means changing
// every expected row.
const QStringList kCamposCliente{QStringLiteral("Nome"), QStringLiteral("CPF"),
                                 QStringLiteral("CNPJ"), QStringLiteral("Tipo")};
const QStringList kCamposDetalhe{QStringLiteral("Observacao"), QStringLiteral("Indicacao")};

} // namespace

// The client window's save without the window: what a client is stored as and
// what becomes of its detail row.
class TesteGravacaoCliente : public QObject {
    Q_OBJECT
private slots:
    // F or J follows the numbers given; with neither the stored type stays.
    void tipo_data() {
        QTest::addColumn<bool>("novo");
        QTest::addColumn<QString>("cpfAntes");
        QTest::addColumn<QString>("cnpjAntes");
        QTest::addColumn<QString>("tipoAntes");
        QTest::addColumn<QString>("cpf");
        QTest::addColumn<QString>("cnpj");
        QTest::addColumn<QString>("gravado"); // Nome|CPF|CNPJ|Tipo
        const QString vazio;
        QTest::newRow("novo com cpf: F")
            << true << vazio << vazio << vazio << kCpfA << vazio << "NOVO|" + kCpfA + "||F";
        QTest::newRow("novo com cnpj: J")
            << true << vazio << vazio << vazio << vazio << kCnpjA << "NOVO||" + kCnpjA + "|J";
        // With both numbers present the CNPJ decides the type, yet the CPF is stored too.
        QTest::newRow("novo com os dois: J") << true << vazio << vazio << vazio << kCpfA << kCnpjA
                                             << "NOVO|" + kCpfA + "|" + kCnpjA + "|J";
        QTest::newRow("novo sem numero: sem tipo")
            << true << vazio << vazio << vazio << vazio << vazio << "NOVO|||";
        QTest::newRow("F vira J") << false << kCpfA << vazio << "F" << vazio << kCnpjA
                                  << "NOVO||" + kCnpjA + "|J";
        QTest::newRow("J vira F") << false << vazio << kCnpjA << "J" << kCpfA << vazio
                                  << "NOVO|" + kCpfA + "||F";
        // Differs from the new client without numbers: here J was stored before, so clearing both
        // numbers gives "NOVO|||J" and not "NOVO|||".
        QTest::newRow("numeros apagados: tipo fica")
            << false << kCpfA << kCnpjA << "J" << vazio << vazio << "NOVO|||J";
        // An incomplete CPF still counts as a CPF: the type becomes F, and the blanks of the mask
        // are stored as typed.
        QTest::newRow("cpf parcial guarda brancos")
            << false << vazio << vazio << vazio << "529.982.   -  " << vazio
            << "NOVO|529.982.   -  ||F";
    }
    void tipo() {
        QFETCH(bool, novo);
        QFETCH(QString, cpfAntes);
        QFETCH(QString, cnpjAntes);
        QFETCH(QString, tipoAntes);
        QFETCH(QString, cpf);
        QFETCH(QString, cnpj);
        QFETCH(QString, gravado);
        Ambiente amb;
        amb.abreMD();
        // The neighbour holds the same CPF that several data rows save, so those rows also need a
        // repeated CPF to be accepted.
        const int vizinho = cliente(QStringLiteral("VIZINHO"), kCpfA, {}, QStringLiteral("F"));
        const int existente =
            novo ? 0 : cliente(QStringLiteral("ANTIGO"), cpfAntes, cnpjAntes, tipoAntes);
        abreClientes();
        // The save acts on the row the list stands on; without this move the code compared below
        // might belong to the neighbour.
        if (!novo)
            QVERIFY(MD->QyCadClientes.locate(QStringLiteral("CodCliente"), existente));
        const int antes = contaClientes();

        CadastroCliente dados;
        dados.nome = QStringLiteral("NOVO");
        dados.cpf = cpf;
        dados.cnpj = cnpj;
        const int codigo = gravaCliente(dados, novo);

        if (novo)
            QVERIFY(codigo != vizinho);
        else
            QCOMPARE(codigo, existente);
        // A new client takes the count from 1 to 2; an existing one leaves it at 2, which shows
        // that the edit did not insert.
        QCOMPARE(contaClientes(), antes + (novo ? 1 : 0));
        QCOMPARE(linhas(QStringLiteral("CadClientes"), codigo, kCamposCliente),
                 QStringList{gravado});
        // After the save the shared list must stand on the saved client, including one just
        // inserted.
        QCOMPARE(MD->QyCadClientes.fieldByName(QStringLiteral("CodCliente")).asInteger(), codigo);
        // The other client is left as it was.
        QCOMPARE(linhas(QStringLiteral("CadClientes"), vizinho, kCamposCliente),
                 QStringList{"VIZINHO|" + kCpfA + "||F"});
    }

    // The detail row: inserted or updated while observation or referral holds
    // text, deleted when both are emptied; another client's row is not touched.
    void detalheDoCliente_data() {
        QTest::addColumn<bool>("novo");
        QTest::addColumn<bool>("havia");
        QTest::addColumn<QString>("observacao");
        QTest::addColumn<QString>("indicacao");
        QTest::addColumn<QStringList>("gravado"); // Observacao|Indicacao
        QTest::newRow("ausente, nada digitado") << false << false << ""
                                                << "" << QStringList{};
        QTest::newRow("ausente, observacao: insere") << false << false << "CLIENTE ANTIGO"
                                                     << "" << QStringList{"CLIENTE ANTIGO|"};
        QTest::newRow("ausente, indicacao: insere") << false << false << ""
                                                    << "VIZINHO" << QStringList{"|VIZINHO"};
        // The row starts as "ANTES|QUEM" and must end as "OBS|": the emptied referral is cleared,
        // and the single expected row rules out a second insert.
        QTest::newRow("presente, alterado: atualiza a mesma linha") << false << true << "OBS"
                                                                    << "" << QStringList{"OBS|"};
        QTest::newRow("presente, esvaziado: apaga") << false << true << ""
                                                    << "" << QStringList{};
        QTest::newRow("cliente novo com os dois") << true << false << "OBS"
                                                  << "AMIGO" << QStringList{"OBS|AMIGO"};
        QTest::newRow("cliente novo sem detalhe") << true << false << ""
                                                  << "" << QStringList{};
    }
    void detalheDoCliente() {
        QFETCH(bool, novo);
        QFETCH(bool, havia);
        QFETCH(QString, observacao);
        QFETCH(QString, indicacao);
        QFETCH(QStringList, gravado);
        Ambiente amb;
        amb.abreMD();
        const int outro = cliente(QStringLiteral("OUTRO"));
        detalhe(outro, QStringLiteral("DO OUTRO"), QStringLiteral("X"));
        const int existente = cliente(QStringLiteral("ANTIGO"));
        if (havia)
            detalhe(existente, QStringLiteral("ANTES"), QStringLiteral("QUEM"));
        abreClientes();
        // Done for new clients too, so the insert starts with the list on another client and must
        // not reuse that client's code or detail.
        QVERIFY(MD->QyCadClientes.locate(QStringLiteral("CodCliente"), existente));

        CadastroCliente dados;
        dados.nome = QStringLiteral("ANTIGO");
        dados.observacao = observacao;
        dados.indicacao = indicacao;
        const int codigo = gravaCliente(dados, novo);

        QCOMPARE(codigo != existente, novo);
        QCOMPARE(linhas(QStringLiteral("CadClientesDet"), codigo, kCamposDetalhe), gravado);
        // A new client's detail must not land on the client the list stood on before.
        if (novo)
            QCOMPARE(linhas(QStringLiteral("CadClientesDet"), existente, kCamposDetalhe).size(),
                     havia ? 1 : 0);
        QCOMPARE(linhas(QStringLiteral("CadClientesDet"), outro, kCamposDetalhe),
                 QStringList{"DO OUTRO|X"});
    }

    // A client the database refuses is not left half-written in the list (the
    // next move would post it) and its detail is not stored.
    void recusadoNaoFicaPendente() {
        Ambiente amb;
        amb.abreMD();
        const int existente = cliente(QStringLiteral("ANTIGO"));
        // Set up after ANTIGO is stored; the condition matches only the name RECUSADO, so the
        // failure hits the insert made by gravaCliente().
        Ambiente::criaFalha(QStringLiteral("CadClientes"), QStringLiteral("INSERT"),
                            QStringLiteral("NEW.Nome = 'RECUSADO'"), QStringLiteral("recusado"));
        abreClientes();
        CadastroCliente dados;
        dados.nome = QStringLiteral("RECUSADO");
        dados.observacao = QStringLiteral("OBS");
        QVERIFY_THROWS_EXCEPTION(Erro, gravaCliente(dados, true));
        QCOMPARE(MD->QyCadClientes.state(), db::DataSet::State::Browse);
        // Moving would post a record still pending, so the count is taken after these moves: it
        // must still be 1.
        MD->QyCadClientes.first();
        MD->QyCadClientes.next();
        QCOMPARE(contaClientes(), 1);
        QCOMPARE(linhas(QStringLiteral("CadClientes"), existente, kCamposCliente),
                 QStringList{"ANTIGO|||"});
        db::Query det;
        det.setSql({QStringLiteral("SELECT COUNT(*) AS N FROM CadClientesDet")});
        det.open();
        // No detail was stored during setup, so counting the whole table is enough, whatever code
        // the refused client might have had.
        QCOMPARE(det.fieldByName(QStringLiteral("N")).asInteger(), 0);
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its generated moc code has to be included after
// it.
RAVELO_TEST_MAIN(TesteGravacaoCliente)
#include "tst_clientes_gravacao.moc"
