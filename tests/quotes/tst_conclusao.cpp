// Quote completion over real files: a temporary data root, the SQLite
// database, working tables in TMP, the report description read back with the
// INI library and compared with expected files.
#include "Ambiente.h"
#include "Principal.h"
#include "ServidorHttp.h"

#include "Erro.h"
#include "data/ArquivoIni.h"
#include "data/Caminhos.h"
#include "data/MD.h"
#include "db/Connection.h"
#include "db/Table.h"
#include "quotes/ConclusaoOrcamento.h"
#include "quotes/FormatoNumeros.h"
#include "shell/Complementos.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>

namespace {

struct DefLista {
    const char* arquivo;
    const char* campo;
    bool temQuantidade;
};
const DefLista kListas[4] = {{"OrcServExec.tmp", "ServicoExec", false},
                             {"OrcMatUtil.tmp", "MaterialUtil", true},
                             {"OrcMatContaCli.tmp", "MaterialContaCli", true},
                             {"OrcServExtras.tmp", "ServicoExtra", false}};
const char* const kTabelasItens[4] = {"OrcamentoServicoExec", "OrcamentoMatUtilizado",
                                      "OrcamentoMatContaCli", "OrcamentoServicoExtra"};

QVariant sql(const QString& comando, const QVariantList& valores = {}) {
    QSqlQuery q(db::Connection::database(kAliasRavelo));
    // Without values, as it stands: a server prepares no ALTER.
    if (valores.isEmpty() ? !q.exec(comando) : !q.prepare(comando))
        throw Erro(q.lastError().text());
    for (const QVariant& v : valores)
        q.addBindValue(v);
    if (!valores.isEmpty() && !q.exec())
        throw Erro(q.lastError().text());
    return q.next() ? q.value(0) : QVariant();
}

int conta(const QString& tabela, const QString& condicao = "1 = 1") {
    return sql(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(tabela, condicao)).toInt();
}

// Sections and keys of a description, in order, as "[Section]" and "Key=Value".
QStringList linhas(const ArquivoIni& ini) {
    QStringList l;
    for (const QString& s : ini.secoes()) {
        l << "[" + s + "]";
        for (const QString& k : ini.chaves(s))
            l << k + "=" + ini.valor(s, k);
    }
    return l;
}

} // namespace

// A data root with its database, a client and the wizard's working tables.
class Cenario {
public:
    Cenario() {
        qputenv("RAVELO_CONFIG", amb.arquivoConfiguracao().toUtf8());
        amb.abreMD();
        for (const QString& p : caminhos::pastasRaiz())
            QDir().mkpath(p);
        for (int l = 0; l < 4; ++l) {
            listas[l] = std::make_unique<db::Table>();
            listas[l]->setFreeTablePath(caminhos::tabelaTrabalho(kListas[l].arquivo));
            QVector<db::FieldDef> campos{{"NumeroLanc", db::FieldType::Integer, 0},
                                         {kListas[l].campo, db::FieldType::Text, 120}};
            if (kListas[l].temQuantidade)
                campos.push_back({"Quantidade", db::FieldType::Float, 0});
            campos.push_back({"Valor", db::FieldType::Float, 0});
            listas[l]->createTable(campos);
            listas[l]->open();
        }
    }
    ~Cenario() {
        tabela6.close();
        for (auto& t : listas)
            t->deleteTable();
        db::Connection::closeFreeTable(caminhos::servicosTmp());
    }

    int cliente(const QString& nome, int enderecos, int contatos) {
        sql("INSERT INTO CadClientes (Nome) VALUES (?)", {nome});
        const int cod = sql("SELECT MAX(CodCliente) FROM CadClientes").toInt();
        for (int e = 0; e < enderecos; ++e)
            sql("INSERT INTO CadClientesEnd (CodCliente, UF, Cep, Endereco, Numero, Complemento, "
                "Bairro, Cidade) VALUES (?, 'SP', ?, ?, '120', '', ?, 'SÃO PAULO')",
                {cod, e ? "01000000" : "02045000", e ? "RUA SEGUNDA" : "RUA DAS ACÁCIAS",
                 e ? "CENTRO" : "JARDIM SÃO PAULO"});
        const char* const fones[][3] = {{"11", "3284-1190", "joao@exemplo.com.br"},
                                        {"11", "99812-4471", ""}};
        for (int c = 0; c < contatos; ++c)
            sql("INSERT INTO CadClientesFone (CodCliente, DDD, Fone, Email) VALUES (?, ?, ?, ?)",
                {cod, fones[c][0], fones[c][1], fones[c][2]});
        return cod;
    }

    void item(int lista, int numero, const QString& descricao, const QVariant& quantidade,
              double valor) {
        db::Table& t = *listas[lista];
        t.append();
        t.fieldByName("NumeroLanc").setInteger(numero);
        t.fieldByName(kListas[lista].campo).setString(descricao);
        if (kListas[lista].temQuantidade)
            t.fieldByName("Quantidade").setValue(quantidade);
        t.fieldByName("Valor").setFloat(valor);
        t.post();
    }

    PedidoConclusao pedido(int cod, const QString& nome, const QString& total = "150") {
        PedidoConclusao p;
        p.codCliente = cod;
        p.nomeCliente = nome;
        p.data = "15/12/2026";
        p.total = total;
        p.descricao = "MONTAGEM DE ARMÁRIO\nPINTURA DA SALA";
        for (int l = 0; l < 4; ++l)
            p.listas[l] = listas[l].get();
        return p;
    }

    ResultadoConclusao conclui(const PedidoConclusao& p) {
        return concluiOrcamento(p, tabela6, [this](const std::function<void()>& passo) {
            ++esperas;
            passo();
        });
    }

    // Puts the real report generator into EXE with its digest in the settings.
    void instalaGerador(const QByteArray& conteudo = {}) {
        const QString destino = arquivoComplemento(Complemento::Orcamento);
        QFile::remove(destino);
        if (conteudo.isEmpty()) {
            QVERIFY(QFile::copy(RAVELO_GERADOR, destino));
        } else {
            QFile f(destino);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(conteudo);
            f.close();
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        }
        amb.define("Digest/OrcamentoRavelo", digestSha256(destino));
    }

    void comparaIni(const QString& esperado) {
        QFile f(QFINDTESTDATA("esperado/" + esperado));
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(esperado));
        QString texto = QString::fromUtf8(f.readAll());
        texto.replace("{PDF}", caminhos::pdf());
        const QStringList quer =
            linhas(ArquivoIni::deBytes(texto.toUtf8(), ArquivoIni::Codificacao::Utf8));
        const QStringList tem = linhas(ArquivoIni::le(caminhos::relatorioIni()));
        for (int i = 0; i < std::max(quer.size(), tem.size()); ++i)
            QCOMPARE(tem.value(i, "(nada)"), quer.value(i, "(nada)"));
    }

    Ambiente amb;
    std::array<std::unique_ptr<db::Table>, 4> listas;
    db::Table tabela6;
    int esperas = 0;
};

class TesteConclusao : public QObject {
    Q_OBJECT
private slots:
    void init() { c = std::make_unique<Cenario>(); }
    void cleanup() { c.reset(); }

    // The report description of a new quote: the number the table gives, in
    // every place; sections and keys in writing order; value forms.
    void novoCompleto() {
        for (int i = 0; i < 6; ++i)
            sql("INSERT INTO Orcamento (CodCliente, Nome) VALUES (99, 'OUTRO')");
        const int cod = c->cliente("JOÃO DA CONCEIÇÃO", 1, 2);
        c->item(0, 1, "INSTALAÇÃO DE PRATELEIRAS", {}, 150);
        c->item(0, 3, "MONTAGEM DE GUARDA-ROUPA", {}, 1234.5);
        c->item(1, 1, "PARAFUSO 4X40", 2.5, 0.1);
        c->item(1, 2, "COLA BRANCA", 2.0, 12);
        c->item(2, 1, "TINTA ACRÍLICA", 3.0, 89.9);
        c->item(3, 1, "FRETE", {}, 80);
        const ResultadoConclusao r = c->conclui(c->pedido(cod, "JOÃO DA CONCEIÇÃO"));
        QCOMPARE(r.numeroOrc, 7);
        c->comparaIni("novo_completo.ini");
        // The 8-bit code page when every character fits it.
        QFile f(caminhos::relatorioIni());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(bytes.contains("NomeRelatorio=OR\xC7"
                               "AMENTO\r\n"));

        // Stored: the header with the client, the description, every item
        // under the new number and the client's code.
        QCOMPARE(conta("Orcamento", "NumeroOrc = 7 AND CodCliente = " + QString::number(cod)), 1);
        QCOMPARE(sql("SELECT TotalGeral FROM Orcamento WHERE NumeroOrc = 7").toDouble(), 150.0);
        QCOMPARE(sql("SELECT DataOrc FROM Orcamento WHERE NumeroOrc = 7").toString(),
                 QString("2026-12-15"));
        QCOMPARE(sql("SELECT Nome FROM Orcamento WHERE NumeroOrc = 7").toString(),
                 QString("JOÃO DA CONCEIÇÃO"));
        QCOMPARE(sql("SELECT Servico FROM OrcamentoServicos WHERE NumeroOrc = 7").toString(),
                 QString("MONTAGEM DE ARMÁRIO\nPINTURA DA SALA"));
        const int itens[4] = {2, 2, 1, 1};
        for (int l = 0; l < 4; ++l) {
            QCOMPARE(conta(kTabelasItens[l], "NumeroOrc = 7"), itens[l]);
            QCOMPARE(
                conta(kTabelasItens[l], "NumeroOrc = 7 AND CodCliente = " + QString::number(cod)),
                itens[l]);
        }
        QCOMPARE(conta("OrcamentoServicos", "CodCliente = " + QString::number(cod)), 1);
        QCOMPARE(
            sql("SELECT Quantidade FROM OrcamentoMatUtilizado WHERE NumeroLanc = 1").toDouble(),
            2.5);
        // "Servicos.tmp": one row with the whole description, left open.
        QVERIFY(c->tabela6.active());
        QCOMPARE(c->tabela6.recordCount(), 1);
        QCOMPARE(c->tabela6.fieldByName("Servico").asString(),
                 QString("MONTAGEM DE ARMÁRIO\nPINTURA DA SALA"));
        // The generator is missing and the server unreachable: the fetch ran
        // under the wait message, nothing was started, no send window.
        QCOMPARE(c->esperas, 1);
        QVERIFY(!r.pdfGerado);
        QVERIFY(!QFileInfo::exists(caminhos::pdfOrcamento(7)));
    }

    void semItensSemEndereco() {
        const int cod = c->cliente("MARIA SEM ENDEREÇO", 0, 0);
        c->conclui(c->pedido(cod, "MARIA SEM ENDEREÇO", "1234,56"));
        c->comparaIni("sem_itens_sem_endereco.ini");
    }

    // A stored quote is updated in place: its row, its description, the items
    // of the same numbers; an item removed in the wizard is deleted.
    void reabertoAtualizado() {
        const int cod = c->cliente("JOÃO DA CONCEIÇÃO", 2, 1);
        sql("INSERT INTO Orcamento (CodCliente, Nome) VALUES (?, 'OUTRO')", {cod});
        sql("INSERT INTO Orcamento (CodCliente, Nome, DataOrc, TotalGeral) VALUES (?, 'NOME "
            "ANTIGO', '2026-01-02', 60)",
            {cod});
        sql("INSERT INTO OrcamentoServicos (NumeroOrc, Servico) VALUES (2, 'ANTIGO')");
        for (const auto& [n, d] :
             {std::pair{1, "SERVIÇO UM"}, {2, "SERVIÇO DOIS"}, {3, "SERVIÇO TRÊS"}})
            sql("INSERT INTO OrcamentoServicoExec (NumeroOrc, NumeroLanc, ServicoExec, Valor) "
                "VALUES (2, ?, ?, ?)",
                {n, d, n * 10.0});
        c->item(0, 1, "SERVIÇO UM", {}, 10);
        c->item(0, 3, "SERVIÇO TRÊS ALTERADO", {}, 33.3);
        c->item(0, 4, "SERVIÇO QUATRO", {}, 40);
        PedidoConclusao p = c->pedido(cod, "JOÃO DA CONCEIÇÃO", "83,30");
        p.numeroOrcAtual = 2;
        p.descricao = "NOVA DESCRIÇÃO";
        QCOMPARE(c->conclui(p).numeroOrc, 2);
        c->comparaIni("reaberto.ini");

        QCOMPARE(conta("Orcamento"), 2);
        QCOMPARE(sql("SELECT Nome FROM Orcamento WHERE NumeroOrc = 2").toString(),
                 QString("NOME ANTIGO"));
        QCOMPARE(sql("SELECT TotalGeral FROM Orcamento WHERE NumeroOrc = 2").toDouble(), 83.3);
        QCOMPARE(conta("OrcamentoServicos"), 1);
        QCOMPARE(sql("SELECT Servico FROM OrcamentoServicos WHERE NumeroOrc = 2").toString(),
                 QString("NOVA DESCRIÇÃO"));
        // Item 2, removed in the wizard, is gone; the others are the wizard's.
        QCOMPARE(conta("OrcamentoServicoExec", "NumeroOrc = 2"), 3);
        QCOMPARE(conta("OrcamentoServicoExec", "NumeroLanc = 2"), 0);
        QCOMPARE(
            sql("SELECT ServicoExec FROM OrcamentoServicoExec WHERE NumeroLanc = 3").toString(),
            QString("SERVIÇO TRÊS ALTERADO"));
    }

    // Removals in every list, an emptied list included, and a number stored
    // twice (older data) kept once: only the quote's own rows go, another
    // quote's items of the same numbers stay.
    void removidosSaemDeCadaLista() {
        const int cod = c->cliente("JOÃO", 0, 0);
        for (int i = 0; i < 2; ++i)
            sql("INSERT INTO Orcamento (CodCliente, Nome) VALUES (?, 'JOÃO')", {cod});
        for (int orc : {1, 2})
            for (int l = 0; l < 4; ++l)
                for (int n : {1, 2, 2})
                    sql(QStringLiteral("INSERT INTO %1 (NumeroOrc, NumeroLanc) VALUES (?, ?)")
                            .arg(kTabelasItens[l]),
                        {orc, n});
        c->item(0, 2, "SERVIÇO DOIS", {}, 20);
        c->item(1, 1, "MATERIAL UM", 1.0, 1);
        c->item(3, 3, "EXTRA TRÊS", {}, 3);
        PedidoConclusao p = c->pedido(cod, "JOÃO");
        p.numeroOrcAtual = 1;
        c->conclui(p);
        const QString numeros[4] = {"2", "1", "", "3"};
        for (int l = 0; l < 4; ++l) {
            QStringList tem;
            QSqlQuery q(db::Connection::database(kAliasRavelo));
            QVERIFY(q.exec(QStringLiteral("SELECT NumeroLanc FROM %1 WHERE NumeroOrc = 1 "
                                          "ORDER BY NumeroLanc")
                               .arg(kTabelasItens[l])));
            while (q.next())
                tem << q.value(0).toString();
            QCOMPARE(tem.join(","), numeros[l]);
            QCOMPARE(conta(kTabelasItens[l], "NumeroOrc = 2"), 3);
        }
    }

    // The wizard adopts the new number: a second completion with it updates
    // the quote instead of storing a copy.
    void segundaConclusaoAtualiza() {
        const int cod = c->cliente("JOÃO DA CONCEIÇÃO", 1, 1);
        c->item(0, 1, "SERVIÇO", {}, 10);
        PedidoConclusao p = c->pedido(cod, "JOÃO DA CONCEIÇÃO");
        const ResultadoConclusao r1 = c->conclui(p);
        p.numeroOrcAtual = r1.numeroOrc;
        p.total = "200";
        c->item(0, 2, "OUTRO SERVIÇO", {}, 20);
        QCOMPARE(c->conclui(p).numeroOrc, r1.numeroOrc);
        QCOMPARE(conta("Orcamento"), 1);
        QCOMPARE(conta("OrcamentoServicos"), 1);
        QCOMPARE(conta("OrcamentoServicoExec"), 2);
        QCOMPARE(sql("SELECT TotalGeral FROM Orcamento").toDouble(), 200.0);
    }

    // Every value converts before anything is stored: a bad or empty date or
    // total stops with the conversion error and stores nothing.
    void conversaoAntesDeGravar_data() {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("total");
        QTest::newRow("total vazio") << "15/12/2026"
                                     << "";
        QTest::newRow("total em branco") << "15/12/2026"
                                         << "   ";
        QTest::newRow("total com letras") << "15/12/2026"
                                          << "12,5x";
        QTest::newRow("data da mascara vazia") << "  /  /    "
                                               << "10";
        QTest::newRow("data vazia") << ""
                                    << "10";
        QTest::newRow("data impossivel") << "31/02/2026"
                                         << "10";
    }
    void conversaoAntesDeGravar() {
        QFETCH(QString, data);
        QFETCH(QString, total);
        const int cod = c->cliente("JOÃO", 1, 1);
        c->item(0, 1, "SERVIÇO", {}, 10);
        PedidoConclusao p = c->pedido(cod, "JOÃO", total);
        p.data = data;
        QVERIFY_THROWS_EXCEPTION(ErroConversao, c->conclui(p));
        QCOMPARE(conta("Orcamento"), 0);
        QCOMPARE(conta("OrcamentoServicos"), 0);
        QCOMPARE(conta("OrcamentoServicoExec"), 0);
        QVERIFY(!QFileInfo::exists(caminhos::relatorioIni()));
        QCOMPARE(c->esperas, 0);
    }

    // A failure half-way through storing (a table missing) leaves nothing
    // stored, and the next completion works once the fault is gone.
    void falhaNoMeioNaoGravaNada() {
        const int cod = c->cliente("JOÃO", 1, 1);
        c->item(0, 1, "SERVIÇO", {}, 10);
        c->item(2, 1, "MATERIAL", 1.0, 5);
        sql("ALTER TABLE OrcamentoMatContaCli RENAME TO Guardada");
        QVERIFY_THROWS_EXCEPTION(ErroBanco, c->conclui(c->pedido(cod, "JOÃO")));
        QCOMPARE(conta("Orcamento"), 0);
        QCOMPARE(conta("OrcamentoServicos"), 0);
        QCOMPARE(conta("OrcamentoServicoExec"), 0);
        for (db::Table* t : {&MD->TbOrcamento, &MD->TbOrcServExec})
            QVERIFY(!t->active());
        sql("ALTER TABLE Guardada RENAME TO OrcamentoMatContaCli");
        // The server's sequence does not give back a number a failed
        // transaction took: there, the quote after the failure is number 2.
        QCOMPARE(c->conclui(c->pedido(cod, "JOÃO")).numeroOrc, Ambiente::noServidor() ? 2 : 1);
        QCOMPARE(conta("OrcamentoMatContaCli"), 1);
    }

    // A row refused by the database after others of its list went in (an
    // insert, a rewrite or a removal): the error names the item, and nothing of
    // the run stays, neither the new quote nor the stored one's changes.
    void linhaRecusadaNoMeio_data() {
        // The refusal, in the database: table, moment, condition.
        QTest::addColumn<QStringList>("gatilho");
        QTest::addColumn<bool>("guardado"); // the quote was stored before
        QTest::addColumn<QString>("item");
        QTest::newRow("inclusão") << QStringList{"OrcamentoServicoExtra", "INSERT",
                                                 "NEW.NumeroLanc = 4"}
                                  << false << "o item 4 da lista \"Serviços Extras\"";
        QTest::newRow("alteração")
            << QStringList{"OrcamentoMatUtilizado", "UPDATE", "NEW.NumeroLanc = 3"} << true
            << "o item 3 da lista \"Material Utilizado\"";
        QTest::newRow("exclusão") << QStringList{"OrcamentoServicoExec", "DELETE",
                                                 "OLD.NumeroLanc = 6"}
                                  << true << "o item 6 da lista \"Serviço(s) Executado(s)\"";
    }
    void linhaRecusadaNoMeio() {
        QFETCH(QStringList, gatilho);
        QFETCH(bool, guardado);
        QFETCH(QString, item);
        const int cod = c->cliente("JOÃO", 0, 0);
        if (guardado) {
            sql("INSERT INTO Orcamento (CodCliente, Nome, TotalGeral) VALUES (?, 'JOÃO', 7)",
                {cod});
            sql("INSERT INTO OrcamentoServicos (NumeroOrc, Servico) VALUES (1, 'ANTIGA')");
            for (int n = 1; n <= 6; ++n) {
                sql("INSERT INTO OrcamentoServicoExec (NumeroOrc, NumeroLanc, ServicoExec) "
                    "VALUES (1, ?, 'ANTIGO')",
                    {n});
                sql("INSERT INTO OrcamentoMatUtilizado (NumeroOrc, NumeroLanc, MaterialUtil) "
                    "VALUES (1, ?, 'ANTIGO')",
                    {n});
            }
        }
        // Items 1 to 3 of the first two lists and 1 to 5 of the last: a
        // stored quote loses items 4 to 6 of the first list.
        for (int n = 1; n <= 5; ++n) {
            if (n <= 3) {
                c->item(0, n, "NOVO", {}, n);
                c->item(1, n, "NOVO", 1.0, n);
            }
            c->item(3, n, "NOVO", {}, n);
        }
        Ambiente::criaFalha(gatilho[0], gatilho[1], gatilho[2], QStringLiteral("recusado"));
        PedidoConclusao p = c->pedido(cod, "JOÃO");
        p.numeroOrcAtual = guardado ? 1 : 0;
        try {
            c->conclui(p);
            QFAIL("concluiu com uma linha recusada");
        } catch (const ErroBanco& e) {
            QVERIFY2(e.mensagem().contains(item) && e.mensagem().contains("recusado"),
                     qPrintable(e.mensagem()));
        }
        QCOMPARE(conta("Orcamento"), guardado ? 1 : 0);
        QCOMPARE(conta("Orcamento", "TotalGeral = 150"), 0);
        QCOMPARE(conta("OrcamentoServicos", "Servico = 'ANTIGA'"), guardado ? 1 : 0);
        QCOMPARE(conta("OrcamentoServicos"), guardado ? 1 : 0);
        const int antigos = guardado ? 6 : 0;
        for (int l = 0; l < 4; ++l)
            QCOMPARE(conta(kTabelasItens[l]), l < 2 ? antigos : 0);
        QCOMPARE(conta("OrcamentoServicoExec", "ServicoExec = 'ANTIGO'"), antigos);
        QCOMPARE(conta("OrcamentoMatUtilizado", "MaterialUtil = 'ANTIGO'"), antigos);
        QVERIFY(!QFileInfo::exists(caminhos::relatorioIni()));
        Ambiente::removeFalhas();
        // A new quote's failed run used up number 1 of the server's sequence.
        const int numero = !guardado && Ambiente::noServidor() ? 2 : 1;
        QCOMPARE(c->conclui(p).numeroOrc, numero);
        QCOMPARE(conta("OrcamentoServicoExec"), 3);
        QCOMPARE(conta("OrcamentoServicoExtra", QStringLiteral("NumeroOrc = %1").arg(numero)), 5);
    }

    // Values stored as the table's fields would take them: a description
    // longer than its field (a working table that holds more) keeps what fits,
    // a missing quantity stays empty.
    void valoresComoOsCampos() {
        const int cod = c->cliente("JOÃO", 0, 0);
        c->listas[0]->deleteTable();
        c->listas[0]->createTable({{"NumeroLanc", db::FieldType::Integer, 0},
                                   {"ServicoExec", db::FieldType::Text, 200},
                                   {"Valor", db::FieldType::Float, 0}});
        c->listas[0]->open();
        const QString longa = QString(118, 'A') + "ÇÃO DE MAIS";
        c->item(0, 1, longa, {}, 10);
        c->item(1, 1, "SEM QUANTIDADE", QVariant(), 2);
        c->conclui(c->pedido(cod, "JOÃO"));
        QCOMPARE(sql("SELECT ServicoExec FROM OrcamentoServicoExec").toString(), longa.left(120));
        QVERIFY(sql("SELECT Quantidade FROM OrcamentoMatUtilizado").isNull());
        QCOMPARE(sql("SELECT Valor FROM OrcamentoMatUtilizado").toDouble(), 2.0);
    }

    // "Servicos.tmp" is made whole aside: no folder of its making stays
    // behind, and a journal a crash left (without its table) is not replayed
    // into the new file.
    void servicosTmpFeitoAParte() {
        const int cod = c->cliente("JOÃO", 0, 0);
        QFile journal(caminhos::servicosTmp() + "-journal");
        QVERIFY(journal.open(QIODevice::WriteOnly));
        journal.write(QByteArray(4096, 'x'));
        journal.close();
        c->conclui(c->pedido(cod, "JOÃO"));
        QVERIFY(!journal.exists());
        QCOMPARE(c->tabela6.recordCount(), 1);
        QCOMPARE(c->tabela6.fieldByName("Servico").asString(),
                 QString("MONTAGEM DE ARMÁRIO\nPINTURA DA SALA"));
        QCOMPARE(QDir(caminhos::tmp()).entryList({".Servicos*"}, QDir::AllEntries | QDir::Hidden),
                 QStringList());
    }

    // A stored quote deleted elsewhere: the data error, nothing stored.
    void orcamentoExcluido() {
        const int cod = c->cliente("JOÃO", 1, 1);
        PedidoConclusao p = c->pedido(cod, "JOÃO");
        p.numeroOrcAtual = 5;
        QVERIFY_THROWS_EXCEPTION(ErroBanco, c->conclui(p));
        QCOMPARE(conta("Orcamento"), 0);
        QCOMPARE(conta("OrcamentoServicos"), 0);
    }

    // Rows of one list with the same number (a file of an older version) are
    // refused with a clear message instead of being merged.
    void numerosRepetidosRecusados() {
        const int cod = c->cliente("JOÃO", 1, 1);
        c->item(1, 1, "A", 1.0, 1);
        c->item(1, 2, "B", 1.0, 1);
        c->item(1, 2, "C", 1.0, 1);
        try {
            c->conclui(c->pedido(cod, "JOÃO"));
            QFAIL("concluiu com números repetidos");
        } catch (const Erro& e) {
            QVERIFY2(e.mensagem().contains("\"Material Utilizado\"") &&
                         e.mensagem().contains("número 2"),
                     qPrintable(e.mensagem()));
        }
        QCOMPARE(conta("Orcamento"), 0);
        QCOMPARE(conta("OrcamentoMatUtilizado"), 0);
    }

    // Texts stay on one line: a line break typed into a description cannot
    // open a section of its own.
    void textoEmUmaLinha() {
        const int cod = c->cliente("JOÃO\n[PDF_Servicos]", 0, 0);
        c->item(0, 1, "LINHA UM\r\n[PDF_Complemento]\nGerarPDF=N", {}, 10);
        c->conclui(c->pedido(cod, "JOÃO\n[PDF_Servicos]"));
        const ArquivoIni ini = ArquivoIni::le(caminhos::relatorioIni());
        QCOMPARE(ini.valor("Destinatario", "Nome"), QString("JOÃO [PDF_Servicos]"));
        QCOMPARE(ini.valor("ServicoExecutado=1", "ServicoExec"),
                 QString("LINHA UM [PDF_Complemento] GerarPDF=N"));
        QCOMPARE(ini.valor("PDF_Complemento", "GerarPDF"), QString("S"));
        QCOMPARE(ini.secoes().count("PDF_Servicos"), 1);
    }

    // A name with a character Windows-1252 lacks: the description is written
    // in UTF-8 with its byte-order mark and the name stays whole.
    void nomeForaDoCodigoDePagina() {
        const int cod = c->cliente("ŁUKASZ NOWAK", 0, 0);
        c->conclui(c->pedido(cod, "ŁUKASZ NOWAK"));
        QFile f(caminhos::relatorioIni());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().startsWith("\xEF\xBB\xBF"));
        QCOMPARE(ArquivoIni::le(caminhos::relatorioIni()).valor("Destinatario", "Nome"),
                 QString("ŁUKASZ NOWAK"));
    }

    // The real generator: both PDFs, the send window's texts.
    void comGeradorReal() {
        c->instalaGerador();
        const int cod = c->cliente("JOÃO DA CONCEIÇÃO", 1, 1);
        c->item(0, 1, "INSTALAÇÃO", {}, 150);
        const ResultadoConclusao r = c->conclui(c->pedido(cod, "JOÃO DA CONCEIÇÃO"));
        QCOMPARE(c->esperas, 0); // present: no fetch, no wait message
        QVERIFY(r.pdfGerado);
        QCOMPARE(r.anexos(), caminhos::pdfOrcamento(1) + ";" + caminhos::pdfComplemento(1));
        QCOMPARE(r.assunto, QString("Orçamento"));
        const QStringList corpo{"Prezado cliente JOÃO DA CONCEIÇÃO,",
                                "",
                                "Em anexo está o orçamento em formato PDF n° 1 para sua avaliação",
                                "",
                                "Obrigado,",
                                "",
                                "Ravelo Móveis e Decorações"};
        QCOMPARE(r.corpo, corpo);
        // The document carries the stored quote's date, read from the database.
        QProcess pdftotext;
        pdftotext.start("pdftotext", {r.pdfOrcamento, "-"});
        QVERIFY(pdftotext.waitForFinished(60000));
        const QString texto = QString::fromUtf8(pdftotext.readAllStandardOutput());
        QVERIFY2(texto.contains("Data: 15/12/2026") && texto.contains("JOÃO DA CONCEIÇÃO"),
                 qPrintable(texto));

        // Without items: the quote PDF alone is attached.
        c->listas[0]->emptyTable();
        c->listas[0]->open();
        const ResultadoConclusao r2 = c->conclui(c->pedido(cod, "JOÃO DA CONCEIÇÃO"));
        QCOMPARE(r2.numeroOrc, 2);
        QVERIFY(r2.pdfGerado);
        QCOMPARE(r2.anexos(), caminhos::pdfOrcamento(2));
    }

    // The old PDFs go before the generator runs: a run that makes none leaves
    // no stale document to mail. The quote stays stored.
    void geradorSemPdf() {
        c->instalaGerador("#!/bin/sh\nexit 0\n");
        const int cod = c->cliente("JOÃO", 0, 0);
        c->item(0, 1, "SERVIÇO", {}, 10);
        for (const QString& pdf : {caminhos::pdfOrcamento(1), caminhos::pdfComplemento(1)}) {
            QFile f(pdf);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("%PDF antigo");
        }
        const ResultadoConclusao r = c->conclui(c->pedido(cod, "JOÃO"));
        QVERIFY(!r.pdfGerado);
        QVERIFY(!QFileInfo::exists(caminhos::pdfOrcamento(1)));
        QVERIFY(!QFileInfo::exists(caminhos::pdfComplemento(1)));
        QCOMPARE(conta("Orcamento"), 1);
        QVERIFY(QFileInfo::exists(arquivoComplemento(Complemento::Orcamento)));
    }

    // A generator whose digest differs is deleted and not run; the next
    // completion fetches it again (under the wait message) and runs it.
    void digestErradoBaixaDeNovo() {
        c->instalaGerador();
        QFile f(arquivoComplemento(Complemento::Orcamento));
        QVERIFY(f.open(QIODevice::Append));
        f.write("alterado");
        f.close();
        const int cod = c->cliente("JOÃO", 0, 0);
        const ResultadoConclusao r = c->conclui(c->pedido(cod, "JOÃO"));
        QVERIFY(!r.pdfGerado);
        QCOMPARE(c->esperas, 0);
        QVERIFY(!QFileInfo::exists(arquivoComplemento(Complemento::Orcamento)));
        QVERIFY(!QFileInfo::exists(caminhos::pdfOrcamento(1)));
        QCOMPARE(conta("Orcamento"), 1);

        ServidorHttp servidor;
        QFile gerador(RAVELO_GERADOR);
        QVERIFY(gerador.open(QIODevice::ReadOnly));
        servidor.publica("/Complementos/Aplicativos/OrcamentoRavelo", gerador.readAll());
        c->amb.define("Download/Base", servidor.base());
        PedidoConclusao p = c->pedido(cod, "JOÃO");
        p.numeroOrcAtual = r.numeroOrc;
        const ResultadoConclusao r2 = c->conclui(p);
        QCOMPARE(servidor.pedidos, QStringList{"/Complementos/Aplicativos/OrcamentoRavelo"});
        QCOMPARE(c->esperas, 1);
        QVERIFY(r2.pdfGerado);
        QCOMPARE(r2.anexos(), caminhos::pdfOrcamento(1));
    }

    // No PDF: the user is told why. The old PDFs (perhaps already mailed) go
    // only when the generator really starts.
    void motivoSemPdf_data() {
        QTest::addColumn<QByteArray>("programa"); // empty: none installed
        QTest::addColumn<QString>("caso");
        QTest::addColumn<bool>("antigosFicam");
        QTest::addColumn<QStringList>("trechos");
        const QByteArray semPdf = "#!/bin/sh\nexit 0\n";
        QTest::newRow("ausente e fora do ar")
            << QByteArray() << "" << true
            << QStringList{"não está instalado", "não pôde ser baixado", "OrcamentoRavelo"};
        QTest::newRow("digest errado")
            << semPdf << "digest" << true << QStringList{"foi recusado", "Digest/OrcamentoRavelo"};
        QTest::newRow("sem permissão de execução")
            << semPdf << "sem execução" << false << QStringList{"não pôde ser iniciado"};
        QTest::newRow("código 1 com o motivo")
            << QByteArray("#!/bin/sh\necho 'Relatorio.ini: seção Registro ausente' >&2\nexit 1\n")
            << "" << false
            << QStringList{"terminou com erro (código 1)", "Relatorio.ini: seção Registro ausente"};
        QTest::newRow("termina sem PDF")
            << semPdf << "" << false << QStringList{"terminou sem gerar o PDF"};
        QTest::newRow("interrompido")
            << QByteArray("#!/bin/sh\nkill -9 $$\n") << "" << false << QStringList{"interrompido"};
    }
    void motivoSemPdf() {
        QFETCH(QByteArray, programa);
        QFETCH(QString, caso);
        QFETCH(bool, antigosFicam);
        QFETCH(QStringList, trechos);
        if (!programa.isEmpty())
            c->instalaGerador(programa);
        if (caso == "digest")
            c->amb.define("Digest/OrcamentoRavelo", QString(64, '0'));
        if (caso == "sem execução")
            QFile::setPermissions(arquivoComplemento(Complemento::Orcamento),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const int cod = c->cliente("JOÃO", 0, 0);
        c->item(0, 1, "SERVIÇO", {}, 10);
        for (const QString& pdf : {caminhos::pdfOrcamento(1), caminhos::pdfComplemento(1)}) {
            QFile f(pdf);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("%PDF antigo");
        }
        const ResultadoConclusao r = c->conclui(c->pedido(cod, "JOÃO"));
        QVERIFY(!r.pdfGerado);
        for (const QString& trecho : trechos)
            QVERIFY2(r.motivoSemPdf.contains(trecho), qPrintable(r.motivoSemPdf));
        QCOMPARE(QFileInfo::exists(caminhos::pdfOrcamento(1)), antigosFicam);
        QCOMPARE(QFileInfo::exists(caminhos::pdfComplemento(1)), antigosFicam);
        QCOMPARE(conta("Orcamento"), 1);
    }

    void formasDosValores_data() {
        QTest::addColumn<double>("numero");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("quantidade");
        QTest::newRow("inteiro") << 150.0 << "150,00"
                                 << "150";
        QTest::newRow("meio") << 2.5 << "2,50"
                              << "2,5";
        QTest::newRow("milhar sem separador") << 1234567.891 << "1234567,89"
                                              << "1234567,891";
        QTest::newRow("arredonda") << 0.125 << "0,13"
                                   << "0,125";
        QTest::newRow("zero") << 0.0 << "0,00"
                              << "0";
        QTest::newRow("negativo") << -3.5 << "-3,50"
                                  << "-3,5";
    }
    void formasDosValores() {
        QFETCH(double, numero);
        QFETCH(QString, valor);
        QFETCH(QString, quantidade);
        QCOMPARE(formataValor(numero), valor);
        QCOMPARE(formataQuantidade(numero), quantidade);
    }

private:
    std::unique_ptr<Cenario> c;
};

RAVELO_TEST_MAIN(TesteConclusao)
#include "tst_conclusao.moc"
