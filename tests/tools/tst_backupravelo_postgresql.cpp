/*
 * Tests backup and restore of a PostgreSQL database on a real test server, and the refusal of
 * copies that are damaged or come from the other kind of database. Tests that need a server copy
 * build a Cenario, which fills a new database with two known clients, and then offer the copy to a
 * restore function. Rows are changed and read back through short-lived Sessao objects, because a
 * connection left open makes the server restore refuse to run. Failures are recognised by pieces
 * of the message text, so a message reworded in the tool must be changed here too.
 */
#include "Ambiente.h"
#include "Arquivos.h"
#include "BancoPostgresqlTeste.h"
#include "Principal.h"
#include "Registros.h"

#include "Compressao.h"
#include "CopiaServidor.h"
#include "Erro.h"
#include "ExecucaoBackup.h"
#include "Motivo.h"
#include "Restauracao.h"
#include "Rotacao.h"
#include "data/postgresql/MigracoesPostgresql.h"
#include "db/Connection.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>

using namespace backupravelo;

namespace {

// A connection of the test's own to a server database, closed at the end.
class Sessao {
public:
    // The running number gives the connection a Qt name of its own, so two sessions can be open at
    // once without one replacing the other. m_nome must stay declared before m_banco, because
    // opening the connection already uses it.
    explicit Sessao(const QString& conexao)
        : m_nome(QStringLiteral("sessao-%1").arg(++s_serie)),
          m_banco(postgresql::abreConexao(m_nome, conexao)) {}
    ~Sessao() {
        // Qt wants no handle left on a connection that is being removed, so the member is emptied
        // first. In the other order removeDatabase would warn that the connection is still in use.
        m_banco = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_nome);
    }
    // A copy would share the connection name, and whichever object died first would remove the
    // connection under the other.
    Sessao(const Sessao&) = delete;
    Sessao& operator=(const Sessao&) = delete;

    QSqlDatabase& banco() { return m_banco; }
    // An SQL error becomes an exception carrying the statement, so a failed preparation step
    // cannot pass for a wrong result later on.
    void executa(const QString& sql) {
        QSqlQuery q(m_banco);
        if (!q.exec(sql))
            throw std::runtime_error(
                (sql + QStringLiteral(": ") + q.lastError().text()).toStdString());
    }
    // "código:nome" of every client, by code.
    QStringList clientes() {
        QSqlQuery q(m_banco);
        if (!q.exec(QStringLiteral("SELECT CodCliente, Nome FROM CadClientes ORDER BY CodCliente")))
            throw std::runtime_error(q.lastError().text().toStdString());
        QStringList r;
        while (q.next())
            r << q.value(0).toString() + QLatin1Char(':') + q.value(1).toString();
        return r;
    }

private:
    static inline int s_serie = 0;
    QString m_nome;
    QSqlDatabase m_banco;
};

// The session ends on return, so a restore may follow at once without finding the database in use.
QStringList clientesEm(const QString& conexao) {
    Sessao s(conexao);
    return s.clientes();
}

// The INSERT in Cenario gives no codes; 1 and 2 come from the numbering of a newly created schema.
const QStringList kNaCopia{QStringLiteral("1:ANTES UM"), QStringLiteral("2:ANTES DOIS")};

// A server database at the current schema holding the clients of kNaCopia,
// and a folder for the copies.
struct Cenario {
    // servidor is built from banco.conexao(), so banco has to be declared before it.
    BancoPostgresqlTeste banco;
    QTemporaryDir pasta;
    ServidorBanco servidor{banco.conexao(), {}};

    Cenario() {
        // This session closes when the constructor ends, leaving no connection of the test's that
        // would block a restore.
        Sessao s(banco.conexao());
        postgresql::migra(s.banco(), postgresql::migracoes());
        s.executa(QStringLiteral("INSERT INTO CadClientes (Nome) VALUES ('ANTES UM'), "
                                 "('ANTES DOIS')"));
    }
    // The moment is fixed because the name of a copy follows from it, which lets a test work out
    // the expected name with nomeCopia.
    OpcoesBackup opcoes(const QDateTime& momento = QDateTime(QDate(2026, 12, 18),
                                                             QTime(9, 30, 0))) const {
        OpcoesBackup o;
        o.pastaBackup = pasta.filePath(QStringLiteral("Backup"));
        o.momento = momento;
        return o;
    }
    QString copia() {
        // A failed backup is reported in the result, not thrown. Turning it into an exception here
        // means that callers only get the path of a finished copy.
        const ResultadoBackup r = executaBackup({{}, std::nullopt, servidor}, opcoes());
        if (!r.realizado)
            throw std::runtime_error(r.motivo.toStdString());
        return r.arquivo;
    }
};

// A port on the loopback where nothing listens.
quint16 portaFechada() {
    QTcpServer s;
    // With no port given the system picks a free one. Closing the socket gives it back, so the
    // number returned is one that was free a moment ago.
    s.listen(QHostAddress::LocalHost);
    const quint16 porta = s.serverPort();
    s.close();
    return porta;
}

} // namespace

class TesteBackupPostgresql : public QObject {
    Q_OBJECT
private slots:
    // The server's password never stays in the connection string given to
    // pg_dump's command line; the one of Dados/SenhaServidor wins.
    void senhaForaDaConexao_data() {
        // conexao is the string as configured, armazenada the password kept apart from it, and
        // senha the one servidorDe must settle on.
        QTest::addColumn<QString>("conexao");
        QTest::addColumn<QString>("armazenada");
        QTest::addColumn<QString>("senha");
        QTest::newRow("sem senha") << "host=srv dbname=ravelo user=loja"
                                   << ""
                                   << "";
        // In a connection string a quoted value may hold spaces, and a backslash before a quote
        // makes it part of the value. The expected password has the outer quotes and the backslash
        // taken off.
        QTest::newRow("senha na conexao") << "host=srv password='s3 gr\\'edo' dbname=ravelo"
                                          << ""
                                          << "s3 gr'edo";
        QTest::newRow("senha guardada") << "host=srv dbname=ravelo"
                                        << "guardada"
                                        << "guardada";
        // With both present the one in the string loses, and it must still be gone from the string
        // afterwards.
        QTest::newRow("guardada vale mais") << "host=srv password=velha dbname=ravelo"
                                            << "nova"
                                            << "nova";
    }
    void senhaForaDaConexao() {
        QFETCH(QString, conexao);
        QFETCH(QString, armazenada);
        QFETCH(QString, senha);
        const ServidorBanco s = servidorDe(conexao, armazenada);
        QCOMPARE(s.senha, senha);
        // The string is parsed again instead of searched as text, so the check does not depend on
        // the order or quoting servidorDe writes. Host and dbname show that taking the password
        // out left them in place.
        const auto parametros = postgresql::leConexao(s.conexao);
        QCOMPARE(postgresql::valorConexao(parametros, QStringLiteral("password")), QString());
        QCOMPARE(postgresql::valorConexao(parametros, QStringLiteral("host")),
                 QStringLiteral("srv"));
        QCOMPARE(postgresql::valorConexao(parametros, QStringLiteral("dbname")),
                 QStringLiteral("ravelo"));
    }

    void conexaoMalEscrita() {
        try {
            // The quote before ravelo is never closed. The message has to name the setting to be
            // corrected.
            servidorDe(QStringLiteral("host=srv dbname='ravelo"), {});
            QFAIL("a conexão mal escrita deveria ser recusada");
        } catch (const Falha& f) {
            QVERIFY2(f.simples().contains(QStringLiteral("Dados/Servidor")),
                     qPrintable(f.mensagem()));
        }
    }

    // Back up, change the rows, restore: the rows are as at backup time. While
    // another session is connected the restore is refused and changes nothing.
    void copiaERestauracao() {
        RAVELO_EXIGE_POSTGRESQL();
        Cenario c;
        const QString copia = c.copia();
        QCOMPARE(QFileInfo(copia).fileName(), nomeCopia(c.opcoes().momento));
        // The mark is optional, so it is tested before its fields are read. The sequence is 1 for
        // this first copy and must be 2 for the one made at the end.
        const auto marca = leMarca(copia);
        QVERIFY(marca);
        QCOMPARE(marca->tipo, TipoCopia::Postgresql);
        QCOMPARE(marca->sequencia, qint64(1));
        QCOMPARE(copiasPropriasNaPasta(c.opcoes().pastaBackup).size(), 1);

        // What the three statements below leave: client 1 renamed, client 2 gone, and the new
        // client numbered 3 because 1 and 2 were already given out.
        const QStringList mudados{QStringLiteral("1:MUDADO"), QStringLiteral("3:DEPOIS")};
        {
            // This open session is what the first restore trips over. The block closes it, and the
            // second restore, called with the same arguments, must then succeed.
            Sessao aberta(c.banco.conexao());
            aberta.executa(QStringLiteral("UPDATE CadClientes SET Nome = 'MUDADO' WHERE "
                                          "CodCliente = 1"));
            aberta.executa(QStringLiteral("DELETE FROM CadClientes WHERE CodCliente = 2"));
            aberta.executa(QStringLiteral("INSERT INTO CadClientes (Nome) VALUES ('DEPOIS')"));
            try {
                restauraCopiaServidor(copia, c.servidor);
                QFAIL("a restauração deveria ser recusada com outra conexão aberta");
            } catch (const Falha& f) {
                QVERIFY2(f.simples().startsWith(
                             QStringLiteral("O banco de dados do servidor está em uso")),
                         qPrintable(f.mensagem()));
                QVERIFY2(f.tecnico().contains(QStringLiteral("processo")),
                         qPrintable(f.mensagem()));
            }
            // Read through the very session that blocked the restore, which also shows that the
            // session was not cut off.
            QCOMPARE(aberta.clientes(), mudados);
        }

        restauraCopiaServidor(copia, c.servidor);
        QCOMPARE(clientesEm(c.banco.conexao()), kNaCopia);
        // The restored database takes new rows, and is copied again.
        Sessao(c.banco.conexao())
            .executa(QStringLiteral("INSERT INTO CadClientes (Nome) VALUES "
                                    "('NOVO')"));
        // Taken one minute after the first copy, which is still in the folder. Sequence 2 shows
        // that the numbering carries on after a restore.
        const ResultadoBackup r = executaBackup(
            {{}, std::nullopt, c.servidor}, c.opcoes(QDateTime(QDate(2026, 12, 18), QTime(9, 31))));
        QVERIFY2(r.realizado, qPrintable(r.motivo));
        QCOMPARE(leMarca(r.arquivo)->sequencia, qint64(2));
    }

    // pg_dump refused: not realizado, the plain reason then pg_dump's own
    // words, no copy kept (neither whole nor in part), the password nowhere.
    void servidorInalcancavel_data() {
        // false means that nothing answers at the address; true means that the server answers but
        // has no such database.
        QTest::addColumn<bool>("portaAberta");
        QTest::newRow("porta fechada") << false;
        QTest::newRow("banco inexistente") << true;
    }
    void servidorInalcancavel() {
        RAVELO_EXIGE_POSTGRESQL();
        QFETCH(bool, portaAberta);
        auto parametros = postgresql::leConexao(servidorPostgresqlTeste());
        QString alvo;
        if (portaAberta) {
            // Added at the end because libpq takes the last value of a repeated keyword, so this
            // name wins over a dbname already in the test server's string.
            parametros.append({QStringLiteral("dbname"), QStringLiteral("ravelo_nao_existe")});
            alvo = QStringLiteral("ravelo_nao_existe");
        } else {
            // The whole list is replaced, so no parameter of the real test server can lead the
            // attempt there.
            parametros = {{QStringLiteral("host"), QStringLiteral("127.0.0.1")},
                          {QStringLiteral("port"), QString::number(portaFechada())},
                          {QStringLiteral("dbname"), QStringLiteral("ravelo")}};
            alvo = QStringLiteral("127.0.0.1");
        }
        // The reason shown to the user includes pg_dump's own words, so the password is searched
        // for in that text below.
        const QString senha = QStringLiteral("senha-que-nao-aparece");
        QTemporaryDir pasta;
        OpcoesBackup opcoes;
        opcoes.pastaBackup = pasta.filePath(QStringLiteral("Backup"));
        const ResultadoBackup r = executaBackup(
            {{}, std::nullopt, ServidorBanco{postgresql::escreveConexao(parametros), senha}},
            opcoes);
        QVERIFY(!r.realizado);
        QVERIFY2(r.motivo.startsWith(QStringLiteral(
                     "O servidor PostgreSQL não entregou a cópia do banco de dados")),
                 qPrintable(r.motivo));
        QVERIFY2(r.motivo.contains(QStringLiteral("Detalhe técnico: pg_dump:")),
                 qPrintable(r.motivo));
        QVERIFY2(r.motivo.contains(alvo), qPrintable(r.motivo));
        QVERIFY(!r.motivo.contains(senha));
        QCOMPARE(r.arquivo, QString());
        // Files of any name are listed, so a partial copy under a temporary name would be noticed
        // too. A folder that was never created also gives an empty list.
        QCOMPARE(QDir(opcoes.pastaBackup).entryList(QDir::Files), QStringList());
    }

    // Copies the server set-up must not take; the server's rows stay.
    void restauracaoRecusada_data() {
        // tipo chooses how the candidate copy is made, and inicio is how the refusal must begin.
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("inicio");
        QTest::newRow("cópia do arquivo SQLite")
            << "sqlite"
            << "A cópia escolhida é de um banco de dados em arquivo (SQLite)";
        QTest::newRow("cópia de servidor truncada") << "truncada"
                                                    << "A cópia escolhida está danificada";
    }
    void restauracaoRecusada() {
        RAVELO_EXIGE_POSTGRESQL();
        QFETCH(QString, tipo);
        QFETCH(QString, inicio);
        Cenario c;
        QString candidato;
        if (tipo == QLatin1String("sqlite")) {
            // The copy made here is a complete one; what rules it out is the kind of database it
            // came from.
            Ambiente amb;
            amb.define(QStringLiteral("Dados/Servidor"), QString()); // the file, on any run
            amb.abreMD();
            registros::insereCliente(QStringLiteral("DO ARQUIVO"));
            const ResultadoBackup r = executaBackup({amb.pastaBanco(), std::nullopt}, c.opcoes());
            QVERIFY2(r.realizado, qPrintable(r.motivo));
            candidato = r.arquivo;
        } else if (tipo == QLatin1String("truncada")) {
            candidato = c.copia();
            QFile f(candidato);
            // Only the last 64 bytes go, so the file still begins like a good copy and the damage
            // lies at its end.
            QVERIFY(f.resize(f.size() - 64));
        } else {
            // A dump compressed by hand, without the tool's mark.
            candidato = c.pasta.filePath(QStringLiteral("alheio.zst"));
            const QString dump = c.pasta.filePath(QStringLiteral("alheio"));
            expandeEm(c.copia(), [&dump](const char* dados, size_t n) {
                QFile f(dump);
                if (!f.open(QIODevice::Append) || f.write(dados, qint64(n)) != qint64(n))
                    throw std::runtime_error("falha ao gravar o dump");
            });
            comprime(dump, candidato);
        }
        // Inserted after the copy was made, so client 3 exists only on the server and would be
        // missing if the copy had been loaded. The temporary session closes at the end of the
        // statement; otherwise the restore could be refused for a database in use instead of for
        // the copy.
        Sessao(c.banco.conexao())
            .executa(QStringLiteral("INSERT INTO CadClientes (Nome) VALUES "
                                    "('DEPOIS')"));
        try {
            restauraCopiaServidor(candidato, c.servidor);
            QFAIL("a cópia deveria ser recusada");
        } catch (const Falha& f) {
            QVERIFY2(f.simples().startsWith(inicio), qPrintable(f.mensagem()));
            QVERIFY2(f.simples().endsWith(QStringLiteral("o banco do servidor continua como "
                                                         "estava.")),
                     qPrintable(f.mensagem()));
        }
        QCOMPARE(clientesEm(c.banco.conexao()), kNaCopia + QStringList{"3:DEPOIS"});
    }

    // The reverse: a server copy offered to the SQLite set-up.
    void copiaDeServidorNoArquivo() {
        RAVELO_EXIGE_POSTGRESQL();
        Cenario c;
        const QString copia = c.copia();
        Ambiente amb;
        amb.abreMD();
        registros::insereCliente(QStringLiteral("ATUAL"));
        // Closed before the bytes are read, so that the database is at rest and the two readings
        // can be compared byte for byte.
        amb.fechaMD();
        const QString banco = db::Connection::databaseFile(amb.pastaBanco());
        const QByteArray antes = conteudo(banco);
        try {
            restauraCopia(copia, amb.pastaBanco());
            QFAIL("a cópia de servidor deveria ser recusada");
        } catch (const Falha& f) {
            QVERIFY2(f.simples().startsWith(QStringLiteral(
                         "A cópia escolhida é do banco de dados de um servidor PostgreSQL")),
                     qPrintable(f.mensagem()));
        }
        QCOMPARE(conteudo(banco), antes);
        // The filter matches the text anywhere in a name, to find files a half-done restore may
        // have left beside the database.
        QCOMPARE(QDir(amb.pastaBanco()).entryList(QDir::Files).filter(QStringLiteral("Ravelo-")),
                 QStringList());
    }
};

// A Q_OBJECT class defined in a .cpp needs its .moc included after the class; without that the
// build fails.
RAVELO_TEST_MAIN(TesteBackupPostgresql)
#include "tst_backupravelo_postgresql.moc"
