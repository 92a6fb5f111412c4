#include "Ambiente.h"
#include "BancoPostgresqlTeste.h"
#include "Principal.h"

#include "Erro.h"
#include "data/Configuracao.h"
#include "data/MD.h"
#include "data/postgresql/BancoNoServidor.h"
#include "data/postgresql/ConexaoPostgresql.h"
#include "db/Connection.h"
#include "db/Dialeto.h"
#include "db/DialetoPostgresql.h"
#include "db/Execucao.h"
#include "db/Query.h"
#include "db/Table.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <memory>

namespace {

const QString kOutra = QStringLiteral("OUTRA_ESTACAO");

QStringList linhas(QSqlQuery& q) {
    QStringList r;
    while (q.next())
        r << q.value(0).toString();
    return r;
}

// The plan the server makes for `comando` ($1, $2, ... for `valores`) when
// it plans for any value, as prepared statements come to be planned after a
// few runs.
QString planoGenerico(const QString& comando, const QStringList& valores) {
    QSqlQuery q(db::Connection::database(kAliasRavelo));
    const auto roda = [&](const QString& sql) {
        if (!q.exec(sql))
            throw ErroBanco(q.lastError().text() + u' ' + sql);
    };
    QStringList tipos, literais;
    for (const QString& v : valores) {
        tipos << QStringLiteral("text");
        literais << u'\'' + v + u'\'';
    }
    roda(QStringLiteral("SET plan_cache_mode = force_generic_plan"));
    roda(QStringLiteral("PREPARE plano(%1) AS %2").arg(tipos.join(u','), comando));
    roda(QStringLiteral("EXPLAIN EXECUTE plano(%1)").arg(literais.join(u',')));
    const QString plano = linhas(q).join(QLatin1Char('\n'));
    roda(QStringLiteral("DEALLOCATE plano"));
    roda(QStringLiteral("RESET plan_cache_mode"));
    return plano;
}

void insereClientes(const QString& conexao, const QStringList& nomes) {
    db::Table t(nullptr, QStringLiteral("CadClientes"), conexao);
    t.open();
    for (const QString& nome : nomes) {
        t.append();
        t.fieldByName(QStringLiteral("Nome")).setString(nome);
        t.post();
    }
}

} // namespace

class TesteBancoNoServidor : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<Ambiente> m_amb;

    // The permanent database on a server database of its own, opened by the
    // setting as the application opens it, and a second workstation's
    // connection to the same database.
    void abreNoServidor() {
        m_amb = std::make_unique<Ambiente>();
        if (!Ambiente::noServidor()) {
            m_banco = std::make_unique<BancoPostgresqlTeste>();
            m_amb->define(QStringLiteral("Dados/Servidor"), m_banco->conexao());
        }
        m_amb->abreMD();
        const QString conexao = configuracao::servidorBanco();
        postgresql::abreConexao(kOutra, conexao);
    }
    std::unique_ptr<BancoPostgresqlTeste> m_banco;

private slots:
    void cleanup() {
        if (QSqlDatabase::contains(kOutra))
            db::Connection::closeAlias(kOutra);
        m_amb.reset();
        m_banco.reset();
    }

    // The layer writes LIKE with the file engine's meaning (ASCII case
    // folded); the server is given ILIKE, only where LIKE is an operator.
    void likeDobraMaiusculas_data() {
        QTest::addColumn<QString>("comando");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("operador") << "SELECT * FROM T WHERE Nome Like :Par0"
                                  << "SELECT * FROM T WHERE Nome ILIKE :Par0";
        QTest::newRow("negado") << "SELECT 1 WHERE a NOT LIKE b"
                                << "SELECT 1 WHERE a NOT ILIKE b";
        QTest::newRow("ja ILIKE") << "SELECT 1 WHERE a ILIKE b"
                                  << "SELECT 1 WHERE a ILIKE b";
        QTest::newRow("em texto") << "SELECT 'a LIKE b' WHERE x LIKE 'LIKE'"
                                  << "SELECT 'a LIKE b' WHERE x ILIKE 'LIKE'";
        QTest::newRow("nome entre aspas") << "SELECT \"LIKE\" FROM T"
                                          << "SELECT \"LIKE\" FROM T";
        QTest::newRow("comentario") << "SELECT 1 -- LIKE\nWHERE a LIKE b"
                                    << "SELECT 1 -- LIKE\nWHERE a ILIKE b";
        QTest::newRow("parte de nome") << "SELECT LIKED, UNLIKE_X FROM T"
                                       << "SELECT LIKED, UNLIKE_X FROM T";
    }
    void likeDobraMaiusculas() {
        QFETCH(QString, comando);
        QFETCH(QString, esperado);
        QCOMPARE(db::dialetoPostgresql().adapt(comando), esperado);
    }

    // Opening by the setting: each failure in plain words naming the server,
    // the alias left closed.
    void falhasAoAbrir_data() {
        QTest::addColumn<QString>("mudanca"); // appended to the test server's string
        QTest::addColumn<QString>("inicio");
        QTest::newRow("servidor desligado") << "host=127.0.0.1 port=PORTA connect_timeout=3"
                                            << "O servidor de banco de dados 127.0.0.1:PORTA "
                                               "não respondeu.";
        QTest::newRow("usuario desconhecido") << "user=ninguem_aqui"
                                              << "O servidor de banco de dados";
        QTest::newRow("banco inexistente") << "dbname=nao_existe_aqui"
                                           << "O banco de dados \"nao_existe_aqui\" não existe";
    }
    void falhasAoAbrir() {
        RAVELO_EXIGE_POSTGRESQL();
        QFETCH(QString, mudanca);
        QFETCH(QString, inicio);
        QTcpServer fechada; // a port nobody answers on once closed
        QVERIFY(fechada.listen(QHostAddress::LocalHost));
        const QString porta = QString::number(fechada.serverPort());
        fechada.close();
        mudanca.replace(QLatin1String("PORTA"), porta);
        inicio.replace(QLatin1String("PORTA"), porta);
        Ambiente amb;
        amb.define(QStringLiteral("Dados/Servidor"), servidorPostgresqlTeste() + u' ' + mudanca);
        try {
            abreBancoRavelo();
            QFAIL("abriu");
        } catch (const ErroBanco& e) {
            QVERIFY2(e.mensagem().startsWith(inicio), qPrintable(e.mensagem()));
            if (mudanca.startsWith(u"user"))
                QVERIFY2(e.mensagem().contains(u"ninguem_aqui"), qPrintable(e.mensagem()));
        }
        QVERIFY(!db::Connection::isOpen(kAliasRavelo));
    }

    // Codes and quote numbers come from the engine: two workstations adding
    // at the same moment never get the same one, and the layer reads back the
    // key the engine gave.
    void chavesDoMotor() {
        RAVELO_EXIGE_POSTGRESQL();
        abreNoServidor();
        QStringList a, b;
        for (int i = 0; i < 20; ++i) {
            a << QStringLiteral("A%1").arg(i);
            b << QStringLiteral("B%1").arg(i);
        }
        // Interleaved, as two desks would.
        for (int i = 0; i < 20; ++i) {
            insereClientes(kAliasRavelo, {a[i]});
            insereClientes(kOutra, {b[i]});
        }
        QSqlQuery q(db::Connection::database(kAliasRavelo));
        QVERIFY(q.exec("SELECT COUNT(DISTINCT CodCliente), COUNT(*) FROM CadClientes"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 40);
        QCOMPARE(q.value(1).toInt(), 40);

        db::Table t(nullptr, QStringLiteral("CadClientes"), kOutra);
        t.open();
        t.append();
        t.fieldByName(QStringLiteral("Nome")).setString(QStringLiteral("NOVO"));
        t.post();
        // The row read back is the one stored, with the code the engine gave.
        QCOMPARE(t.fieldByName(QStringLiteral("Nome")).asString(), QStringLiteral("NOVO"));
        QVERIFY(t.fieldByName(QStringLiteral("CodCliente")).asInteger() > 0);
    }

    // A row changed on another workstation since it was read is not written
    // over: the save is refused, the row reloaded, and a save after that
    // reload goes through. A delete of such a row is refused the same way.
    void gravacaoRecusadaSeAlterada() {
        RAVELO_EXIGE_POSTGRESQL();
        abreNoServidor();
        insereClientes(kAliasRavelo, {QStringLiteral("ORIGINAL")});
        db::Table aqui(nullptr, QStringLiteral("CadClientes"), kAliasRavelo);
        db::Table la(nullptr, QStringLiteral("CadClientes"), kOutra);
        aqui.open();
        la.open();

        la.edit();
        la.fieldByName(QStringLiteral("Nome")).setString(QStringLiteral("DE LA"));
        la.post();

        aqui.edit();
        aqui.fieldByName(QStringLiteral("Fantasia")).setString(QStringLiteral("DAQUI"));
        try {
            aqui.post();
            QFAIL("gravou por cima da alteração da outra estação");
        } catch (const ErroBanco& e) {
            QCOMPARE(e.causa(), ErroBanco::Causa::Alterado);
            QVERIFY2(e.mensagem().contains(u"alterado em outra estação"), qPrintable(e.mensagem()));
        }
        QCOMPARE(aqui.state(), db::DataSet::State::Browse);
        QCOMPARE(aqui.fieldByName(QStringLiteral("Nome")).asString(), QStringLiteral("DE LA"));
        QVERIFY(aqui.fieldByName(QStringLiteral("Fantasia")).isNull());

        aqui.edit();
        aqui.fieldByName(QStringLiteral("Fantasia")).setString(QStringLiteral("DAQUI"));
        aqui.post();
        QSqlQuery q(db::Connection::database(kOutra));
        QVERIFY(q.exec("SELECT Nome, Fantasia FROM CadClientes"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("DE LA"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("DAQUI"));

        // `la` still holds the version before that save.
        QVERIFY_THROWS_EXCEPTION(ErroBanco, la.deleteRecord());
        QVERIFY(q.exec("SELECT COUNT(*) FROM CadClientes"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        la.deleteRecord(); // reloaded: now it goes
        QVERIFY(la.isEmpty());

        // Removed elsewhere in the meantime: refused, and the row leaves.
        aqui.edit();
        aqui.fieldByName(QStringLiteral("Nome")).setString(QStringLiteral("TARDE"));
        try {
            aqui.post();
            QFAIL("gravou um registro excluído");
        } catch (const ErroBanco& e) {
            QVERIFY2(e.mensagem().contains(u"excluído em outra estação"), qPrintable(e.mensagem()));
        }
        QVERIFY(aqui.isEmpty());
    }

    // The searches' statements reach the indexes even in a plan made for any
    // value: the name's prefix through its lower() index, the trade name's
    // "contains" through the trigram index.
    void buscasUsamOsIndices() {
        RAVELO_EXIGE_POSTGRESQL();
        abreNoServidor();
        QSqlQuery q(db::Connection::database(kAliasRavelo));
        QVERIFY(q.exec("SET enable_seqscan = off"));
        db::Vinculos extra;
        const db::Dialeto& d = db::Dialeto::of(kAliasRavelo);
        QString prefixo =
            d.adapt(QStringLiteral("SELECT * FROM CadClientes WHERE ") +
                    d.likeCondition(QStringLiteral("Nome"), QStringLiteral("JO%"), &extra));
        QCOMPARE(extra.size(), 2);
        prefixo.replace(QLatin1String(":PrefixoDe"), QLatin1String("$1"))
            .replace(QLatin1String(":PrefixoAte"), QLatin1String("$2"))
            .replace(QLatin1String(":Par0"), QLatin1String("$3"));
        const QString planoPrefixo = planoGenerico(prefixo, {"jo", "jp", "JO%"});
        QVERIFY2(planoPrefixo.contains(u"cadclientes_nome"), qPrintable(planoPrefixo));

        extra.clear();
        QString contem =
            d.adapt(QStringLiteral("SELECT * FROM CadClientes WHERE ") +
                    d.likeCondition(QStringLiteral("Fantasia"), QStringLiteral("%MOV%"), &extra));
        QVERIFY(extra.isEmpty()); // nothing to range over
        contem.replace(QLatin1String(":Par0"), QLatin1String("$1"));
        const QString planoContem = planoGenerico(contem, {"%MOV%"});
        QVERIFY2(planoContem.contains(u"cadclientesfantasia"), qPrintable(planoContem));
        QVERIFY(q.exec("RESET enable_seqscan"));
    }

    // Upper-case text over upper- and lower-case names finds the same rows on
    // both engines, in the same order, through every search of the layer.
    void mesmasLinhasQueNoArquivo_data() {
        QTest::addColumn<QString>("coluna");
        QTest::addColumn<QString>("padrao");
        QTest::newRow("prefixo") << "Nome"
                                 << "JO%";
        QTest::newRow("prefixo minusculo") << "Nome"
                                           << "jo%";
        QTest::newRow("prefixo acentuado") << "Nome"
                                           << "JOÃ%";
        QTest::newRow("prefixo com _") << "Nome"
                                       << "J_SE%";
        QTest::newRow("contem") << "Fantasia"
                                << "%MOVEIS%";
        QTest::newRow("contem curto") << "Fantasia"
                                      << "%Ç%";
        QTest::newRow("nenhuma") << "Nome"
                                 << "ZZZ%";
    }
    void mesmasLinhasQueNoArquivo() {
        RAVELO_EXIGE_POSTGRESQL();
        QFETCH(QString, coluna);
        QFETCH(QString, padrao);
        const QList<QPair<QString, QString>> clientes = {
            {"JOSE", "MOVEIS JOSE"}, {"josé", "moveis josé"},    {"JOÃO", "CASA ÇA"},
            {"joão", "casa ça"},     {"JULIA", "Moveis Júlia"},  {"JOANA", ""},
            {"jose", "MÓVEIS"},      {"ANA", "DECORAÇÃO MOVEIS"}};
        QStringList porMotor[2];
        for (int motor = 0; motor < 2; ++motor) {
            Ambiente amb;
            std::unique_ptr<BancoPostgresqlTeste> banco;
            if (motor == 1 && !Ambiente::noServidor()) {
                banco = std::make_unique<BancoPostgresqlTeste>();
                amb.define(QStringLiteral("Dados/Servidor"), banco->conexao());
            } else if (motor == 0) {
                amb.define(QStringLiteral("Dados/Servidor"), QString());
            }
            amb.abreMD();
            db::Table t(nullptr, QStringLiteral("CadClientes"));
            t.open();
            for (const auto& [nome, fantasia] : clientes) {
                t.append();
                t.fieldByName(QStringLiteral("Nome")).setString(nome);
                t.fieldByName(QStringLiteral("Fantasia")).setString(fantasia);
                t.post();
            }
            db::Query q;
            q.setSql({QStringLiteral("SELECT * FROM CadClientes WHERE %1 Like :Par0").arg(coluna)});
            q.setPar0(padrao);
            q.open();
            for (q.first(); !q.eof(); q.next())
                porMotor[motor] << q.fieldByName(QStringLiteral("Nome")).asString();
            q.close();
            t.close();
            amb.fechaMD();
        }
        QCOMPARE(porMotor[1], porMotor[0]);
    }

    // The server lost mid-action: that action fails saying so and stores
    // nothing; the next one connects again.
    void conexaoPerdida() {
        RAVELO_EXIGE_POSTGRESQL();
        abreNoServidor();
        const auto derruba = [] {
            QSqlQuery q(db::Connection::database(kOutra));
            QVERIFY(q.exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE "
                           "datname = current_database() AND pid <> pg_backend_pid()"));
        };
        insereClientes(kAliasRavelo, {QStringLiteral("ANTES")});
        try {
            db::Connection::transaction(kAliasRavelo, [&] {
                insereClientes(kAliasRavelo, {QStringLiteral("METADE")});
                derruba();
                insereClientes(kAliasRavelo, {QStringLiteral("DEPOIS")});
            });
            QFAIL("a transação terminou sem o servidor");
        } catch (const ErroBanco& e) {
            QCOMPARE(e.causa(), ErroBanco::Causa::ConexaoPerdida);
            QVERIFY2(e.mensagem().contains(u"foi perdida"), qPrintable(e.mensagem()));
        }
        // Connected again: the next action works, and nothing of the failed one is stored.
        QSqlQuery q(db::Connection::database(kAliasRavelo));
        db::executa(q, QStringLiteral("SELECT Nome FROM CadClientes ORDER BY Nome"));
        QCOMPARE(linhas(q), QStringList{QStringLiteral("ANTES")});
    }
};

RAVELO_TEST_MAIN(TesteBancoNoServidor)
#include "tst_banco_no_servidor.moc"
