// Two workstations completing quotes at the same time on one server, and a
// workstation killed in the middle of storing one. The workstations are this
// program run again as child processes (RAVELO_ESTACAO_SERVIDOR set).
#include "Ambiente.h"
#include "BancoPostgresqlTeste.h"
#include "Principal.h"

#include "Erro.h"
#include "data/Caminhos.h"
#include "data/MD.h"
#include "db/Connection.h"
#include "db/Table.h"
#include "quotes/ConclusaoOrcamento.h"

#include <QProcess>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <array>
#include <csignal>
#include <memory>

namespace {

// One row describes a list on both sides: the workstation builds its working table from `arquivo`,
// `campo` and `temQuantidade`, and the parent test later counts the stored items in `tabela`.
struct DefLista {
    const char* arquivo;
    const char* campo;
    const char* tabela; // where the server keeps it
    bool temQuantidade;
};
// The position of a row is also the slot its table takes in PedidoConclusao::listas, so changing
// the order here would hand a list over as another one.
const DefLista kListas[4] = {
    {"OrcServExec.tmp", "ServicoExec", "OrcamentoServicoExec", false},
    {"OrcMatUtil.tmp", "MaterialUtil", "OrcamentoMatUtilizado", true},
    {"OrcMatContaCli.tmp", "MaterialContaCli", "OrcamentoMatContaCli", true},
    {"OrcServExtras.tmp", "ServicoExtra", "OrcamentoServicoExtra", false}};

// One workstation: completes `quantos` new quotes of `itens` items a list for
// client 1, printing each quote's number once it is stored.
int estacao(const QString& servidor, int quantos, int itens) {
    Ambiente amb;
    amb.define(QStringLiteral("Dados/Servidor"), servidor);
    amb.abreMD();
    // These pointers own the tables; the request below only borrows their addresses, so the tables
    // must stay alive until the last gravaOrcamento has returned.
    std::array<std::unique_ptr<db::Table>, 4> listas;
    PedidoConclusao p;
    p.codCliente = 1;
    p.nomeCliente = QStringLiteral("CLIENTE DAS DUAS ESTAÇÕES");
    p.data = QStringLiteral("15/12/2026");
    p.total = QStringLiteral("1234,50");
    p.descricao = QStringLiteral("MÓVEIS PLANEJADOS");
    for (int l = 0; l < 4; ++l) {
        listas[l] = std::make_unique<db::Table>();
        db::Table& t = *listas[l];
        t.setFreeTablePath(caminhos::tabelaTrabalho(QLatin1String(kListas[l].arquivo)));
        QVector<db::FieldDef> campos{{"NumeroLanc", db::FieldType::Integer, 0},
                                     {kListas[l].campo, db::FieldType::Text, 120}};
        // The quantity goes between the description and the value, and the filling loop tests the
        // same flag, so fieldByName never asks for a column the list was made without.
        if (kListas[l].temQuantidade)
            campos.push_back({"Quantidade", db::FieldType::Float, 0});
        campos.push_back({"Valor", db::FieldType::Float, 0});
        t.createTable(campos);
        t.open();
        // All the rows of a list go in as one transaction, so filling 150 items does not cost a
        // commit for each of them.
        db::Connection::transaction(db::Connection::freeTableConnection(t.freeTablePath()), [&] {
            for (int i = 1; i <= itens; ++i) {
                t.append();
                t.fieldByName("NumeroLanc").setInteger(i);
                t.fieldByName(kListas[l].campo).setString(QStringLiteral("ITEM %1").arg(i));
                // The numbers differ from row to row but stay exact in binary: item 1 gets
                // quantity 1.5 and value 1.25, item 7 gets 0.5 and 8.75.
                if (kListas[l].temQuantidade)
                    t.fieldByName("Quantidade").setFloat(i % 7 + 0.5);
                t.fieldByName("Valor").setFloat(i * 1.25);
                t.post();
            }
        });
        p.listas[l] = &t;
    }
    QTextStream out(stdout);
    for (int i = 0; i < quantos; ++i) {
        // Zero asks for a new quote, so each pass stores the same request and the same four lists
        // again under another number.
        p.numeroOrcAtual = 0;
        const OrcamentoGravado g = gravaOrcamento(p, converteOrcamento(p));
        // Qt::endl flushes as well as ending the line. The parent kills this process without
        // warning, and a number still sitting in the buffer would be lost although its quote is
        // stored.
        out << g.numeroOrc << Qt::endl;
    }
    return 0;
}

// Starts this same program as a workstation. The role and its sizes travel in the environment, not
// in arguments, because main looks at the environment before Qt Test sees the command line.
QProcess* iniciaEstacao(QObject* dono, const QString& servidor, int quantos, int itens) {
    auto* processo = new QProcess(dono);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("RAVELO_TESTE_MOTOR")); // the server is given below
    env.insert(QStringLiteral("RAVELO_ESTACAO_SERVIDOR"), servidor);
    env.insert(QStringLiteral("RAVELO_ESTACAO_QUANTOS"), QString::number(quantos));
    env.insert(QStringLiteral("RAVELO_ESTACAO_ITENS"), QString::number(itens));
    processo->setProcessEnvironment(env);
    // Error text goes straight to the parent's own stderr, which leaves stdout with nothing but
    // quote numbers for numerosImpressos to parse.
    processo->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    processo->start(QCoreApplication::applicationFilePath(), {});
    return processo;
}

// Takes what is left to read, so a second call would not see the same numbers. The output "1\n2\n"
// splits into "1", "2" and an empty piece, and that last piece is skipped.
QList<int> numerosImpressos(QProcess& p) {
    QList<int> numeros;
    for (const QByteArray& linha : p.readAllStandardOutput().split('\n'))
        if (!linha.trimmed().isEmpty())
            numeros << linha.trimmed().toInt();
    return numeros;
}

// Returns the first column of the first row, asked over the parent's own connection. A failed
// statement and a result without rows both throw, so a broken query cannot pass for a count of
// zero.
QVariant valor(const QString& sql) {
    QSqlQuery q(db::Connection::database(kAliasRavelo));
    if (!q.exec(sql) || !q.next())
        throw ErroBanco(q.lastError().text() + u' ' + sql);
    return q.value(0);
}

// Quotes whose lists do not hold exactly `itens` items each, or that lack
// their description row.
int orcamentosIncompletos(int itens) {
    // This adds up defects rather than quotes: one that is short in two lists and has no
    // description counts 3. Only zero has a plain meaning, and that is what the tests compare
    // with.
    int incompletos = 0;
    for (const DefLista& l : kListas)
        incompletos +=
            valor(QStringLiteral("SELECT COUNT(*) FROM Orcamento O WHERE (SELECT COUNT(*) FROM %1 "
                                 "I WHERE I.NumeroOrc = O.NumeroOrc) <> %2")
                      .arg(QLatin1String(l.tabela))
                      .arg(itens))
                .toInt();
    incompletos += valor(QStringLiteral("SELECT COUNT(*) FROM Orcamento O WHERE NOT EXISTS "
                                        "(SELECT 1 FROM OrcamentoServicos S WHERE S.NumeroOrc "
                                        "= O.NumeroOrc)"))
                       .toInt();
    return incompletos;
}

} // namespace

// Both tests build a fresh server database, let child processes write to it and then judge the
// result from this process through its own connection.
class TesteDuasEstacoes : public QObject {
    Q_OBJECT
private:
    // Declared before the environment so that it is destroyed after it: the connection opened
    // through m_amb must not outlive the database it uses.
    std::unique_ptr<BancoPostgresqlTeste> m_banco;
    std::unique_ptr<Ambiente> m_amb;

    // A server database with its schema and client 1, open here as well.
    void preparaServidor() {
        m_banco = std::make_unique<BancoPostgresqlTeste>();
        m_amb = std::make_unique<Ambiente>();
        m_amb->define(QStringLiteral("Dados/Servidor"), m_banco->conexao());
        m_amb->abreMD();
        QSqlQuery q(db::Connection::database(kAliasRavelo));
        // The first client of an empty database gets code 1, the code that estacao puts in its
        // requests.
        QVERIFY2(q.exec("INSERT INTO CadClientes (Nome) VALUES ('CLIENTE DAS DUAS ESTAÇÕES')"),
                 qPrintable(q.lastError().text()));
    }

private slots:
    void cleanup() {
        // Same order as in destruction, connection first and database second. This also runs after
        // a skipped test, when both pointers are still null and reset does nothing.
        m_amb.reset();
        m_banco.reset();
    }

    // 200 quotes each, at the same time: 400 numbers, all distinct, every
    // quote whole.
    void duasEstacoesAoMesmoTempo() {
        RAVELO_EXIGE_POSTGRESQL();
        preparaServidor();
        constexpr int kQuantos = 200;
        constexpr int kItens = 3;
        // Both processes are started before either is waited for; waiting in between would make
        // them run one after the other and prove nothing about shared numbering.
        QProcess* a = iniciaEstacao(this, m_banco->conexao(), kQuantos, kItens);
        QProcess* b = iniciaEstacao(this, m_banco->conexao(), kQuantos, kItens);
        for (QProcess* p : {a, b}) {
            QVERIFY(p->waitForFinished(8 * 60 * 1000));
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            // A workstation that caught an Erro ends with code 2, so a refused store shows up here
            // and not only as a missing number.
            QCOMPARE(p->exitCode(), 0);
        }
        const QList<int> todos = numerosImpressos(*a) + numerosImpressos(*b);
        // The size finds missing lines and the set finds repeated ones: 400 lines with one number
        // given twice would still have size 400, but only 399 distinct values.
        QCOMPARE(todos.size(), 2 * kQuantos);
        QCOMPARE(QSet<int>(todos.begin(), todos.end()).size(), 2 * kQuantos);
        QCOMPARE(valor("SELECT COUNT(DISTINCT NumeroOrc) FROM Orcamento").toInt(), 2 * kQuantos);
        QCOMPARE(orcamentosIncompletos(kItens), 0);
    }

    // A workstation killed (SIGKILL) while its transaction has written part
    // of a quote: the server keeps every quote whole or not at all.
    void estacaoMortaNoMeio() {
        RAVELO_EXIGE_POSTGRESQL();
        preparaServidor();
        // 150 items in four lists make 600 item rows per quote, which keeps each transaction open
        // long enough for the polling below to catch one.
        constexpr int kItens = 150;
        QProcess* p = iniciaEstacao(this, m_banco->conexao(), 1000, kItens);
        QVERIFY(p->waitForStarted());
        // After a first quote, wait for a transaction that has written rows.
        QTRY_VERIFY_WITH_TIMEOUT(p->bytesAvailable() > 0 || p->state() != QProcess::Running,
                                 120000);
        // The wait above also ends when the process dies early; this line tells that case from a
        // first quote having arrived.
        QCOMPARE(p->state(), QProcess::Running);
        bool noMeio = false;
        for (int i = 0; i < 2000 && !noMeio; ++i) {
            // PostgreSQL gives a transaction its id when it first writes, so a non-null
            // backend_xid means that rows are being written and not yet committed. The test's own
            // session is left out by its pid.
            noMeio = valor("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = "
                           "current_database() AND pid <> pg_backend_pid() AND backend_xid IS "
                           "NOT NULL")
                         .toInt() > 0;
            if (!noMeio)
                QTest::qWait(1);
        }
        QVERIFY2(noMeio, "nenhuma transação de escrita foi vista");
        ::kill(pid_t(p->processId()), SIGKILL);
        QVERIFY(p->waitForFinished(30000));
        // QProcess reports a death by signal as CrashExit; a normal exit would mean that the
        // workstation had finished before the kill.
        QCOMPARE(p->exitStatus(), QProcess::CrashExit);
        // The server rolls the dead session back once it sees the socket close.
        QTRY_COMPARE_WITH_TIMEOUT(valor("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = "
                                        "current_database() AND pid <> pg_backend_pid()")
                                      .toInt(),
                                  0, 30000);
        const QList<int> impressos = numerosImpressos(*p);
        const int guardados = valor("SELECT COUNT(*) FROM Orcamento").toInt();
        // A quote committed just before the kill may not have been printed.
        QVERIFY2(
            guardados == impressos.size() || guardados == impressos.size() + 1,
            qPrintable(
                QStringLiteral("%1 guardados, %2 impressos").arg(guardados).arg(impressos.size())));
        // A number is printed only after gravaOrcamento returns, so each printed quote must have
        // survived the kill exactly once.
        for (int numero : impressos)
            QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM Orcamento WHERE NumeroOrc = %1")
                               .arg(numero))
                         .toInt(),
                     1);
        QCOMPARE(orcamentosIncompletos(kItens), 0);
    }
};

// One executable with two roles: with a server in the environment it is a workstation and never
// reaches Qt Test, otherwise it is the test runner.
int main(int argc, char** argv) {
    const QString servidor = qEnvironmentVariable("RAVELO_ESTACAO_SERVIDOR");
    if (!servidor.isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Brazilian Portuguese uses the decimal comma, as in the total "1234,50" that estacao puts
        // in its request.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        Aplicacao app(argc, argv);
        try {
            return estacao(servidor, qEnvironmentVariableIntValue("RAVELO_ESTACAO_QUANTOS"),
                           qEnvironmentVariableIntValue("RAVELO_ESTACAO_ITENS"));
        } catch (const Erro& e) {
            QTextStream(stderr) << "estação: " << e.mensagem() << Qt::endl;
            return 2;
        }
    }
    // The runner keeps a platform chosen by whoever starts it, while a workstation is forced to
    // run offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    Aplicacao app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    QTEST_SET_MAIN_SOURCE_PATH
    TesteDuasEstacoes teste;
    return QTest::qExec(&teste, argc, argv);
}

#include "tst_duas_estacoes.moc"
