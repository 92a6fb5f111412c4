/*
 * Tests copying a Ravelo SQLite file into PostgreSQL, both by calling copiaParaPostgresql and by
 * running the command-line program. Arquivo builds a closed file at the current schema,
 * preencheExemplo fills it, and the copy is compared with its source through linhas, which turns
 * the values of both engines into the same text. Refusals are provoked by altering the example
 * file or by putting a row on the server first, then checked by message and row count. The numbers
 * expected follow from the inserts and deletes in preencheExemplo, so a change there means working
 * them out again.
 */
#include "Arquivos.h"
#include "BancoPostgresqlTeste.h"
#include "Principal.h"

#include "CopiaParaPostgresql.h"
#include "Erro.h"
#include "data/Acentos.h"
#include "data/Configuracao.h"
#include "data/MD.h"
#include "data/SenhaProtegida.h"
#include "data/postgresql/ConexaoPostgresql.h"
#include "data/postgresql/MigracoesPostgresql.h"
#include "db/Connection.h"

#include <QDate>
#include <QProcess>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTime>
#include <functional>

namespace {

// QSqlDatabase is only a handle, so passing it by value does not open a second connection.
void executa(QSqlDatabase banco, const QString& sql) {
    QSqlQuery q(banco);
    if (!q.exec(sql))
        throw std::runtime_error((sql + QStringLiteral(": ") + q.lastError().text()).toStdString());
}

// A value as text, the same whichever engine typed it.
QString comoTexto(const QVariant& v) {
    // Null has a mark of its own; otherwise a null that arrived as an empty text would compare as
    // equal.
    if (v.isNull())
        return QStringLiteral("<nulo>");
    // SQLite has no date or time type and may return such a column as text, while PostgreSQL
    // returns a QDate or QTime. Written in ISO form, 15 December 2026 is 2026-12-15 from either
    // one.
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Double:
        // 17 significant digits tell any two doubles apart. With fewer, 0.30000000000000004 and
        // 0.3 could print alike and a rounded copy would go unnoticed.
        return QString::number(v.toDouble(), 'g', 17);
    default:
        return v.toString();
    }
}

// Rows of a table as text, in key order.
QStringList linhas(QSqlDatabase banco, const QString& tabela, const QStringList& colunas) {
    QSqlQuery q(banco);
    if (!q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY IdRegistro")
                    .arg(colunas.join(u", "), tabela)))
        throw std::runtime_error(q.lastError().text().toStdString());
    QStringList r;
    while (q.next()) {
        QStringList valores;
        for (int i = 0; i < colunas.size(); ++i)
            valores << comoTexto(q.value(i));
        r << valores.join(u'|');
    }
    return r;
}

QVariant valor(QSqlDatabase banco, const QString& sql) {
    QSqlQuery q(banco);
    // A query that returns no row is an error here as well, and then the driver may have no text
    // to add after the statement.
    if (!q.exec(sql) || !q.next())
        throw std::runtime_error((sql + QStringLiteral(": ") + q.lastError().text()).toStdString());
    return q.value(0);
}

// A Ravelo database file at the current schema, filled by `preenche`.
class Arquivo {
public:
    // preenche runs while the alias is open, and the alias is closed before the constructor
    // returns, so the copy finds a finished file with no connection of the test's on it. The
    // counter keeps the aliases of several objects apart.
    explicit Arquivo(const std::function<void(QSqlDatabase)>& preenche) {
        static int n = 0;
        const QString alias = QStringLiteral("ORIGEM%1").arg(++n);
        db::Connection::openAlias(alias, m_pasta.path(), migracoesRavelo());
        preenche(db::Connection::database(alias));
        db::Connection::closeAlias(alias);
    }
    QString caminho() const { return db::Connection::databaseFile(m_pasta.path()); }

private:
    // The folder is deleted with the object, so the path from caminho() is good only while the
    // Arquivo lives.
    QTemporaryDir m_pasta;
};

// The texts hold what copying easily spoils: accents, quotes, a backslash, a semicolon and a line
// break. After the deletions 13 rows remain: three clients, two quotes and one row in each of
// eight other tables. The programa test expects exactly these totals.
void preencheExemplo(QSqlDatabase b) {
    executa(b, QStringLiteral(
                   "INSERT INTO CadClientes (Nome, Fantasia, CPF, Tipo, Cidade, Estado, Cep) "
                   "VALUES ('JOÃO DA SILVA', 'Móveis O''Brien \\ Cia', '123.456.789-09', 'F', "
                   "'São Paulo', 'SP', '01001-000')"));
    executa(b, QStringLiteral("INSERT INTO CadClientes (Nome) VALUES ('SEM MAIS NADA')"));
    executa(b, QStringLiteral("INSERT INTO CadClientes (Nome) VALUES ('APAGADO')"));
    // A code given by hand leaves a gap after the automatic ones, so numbering on the server
    // cannot simply go on from the number of rows.
    executa(b, QStringLiteral("INSERT INTO CadClientes (CodCliente, Nome, Fantasia) "
                              "VALUES (50, 'AÇAÍ LTDA', 'Açaí do Zé')"));
    executa(b, QStringLiteral("DELETE FROM CadClientes WHERE Nome = 'APAGADO'"));
    executa(b, QStringLiteral("INSERT INTO CadClientes (Nome) VALUES ('ÚLTIMO')"));
    executa(b, QStringLiteral("DELETE FROM CadClientes WHERE Nome = 'ÚLTIMO'"));
    executa(b, QStringLiteral("INSERT INTO CadClientesEnd (CodCliente, UF, Endereco, Numero) "
                              "VALUES (1, 'SP', 'Rua A', '10 fundos')"));
    executa(b, QStringLiteral("INSERT INTO CadClientesFone (CodCliente, DDD, Fone, Email) "
                              "VALUES (1, '11', '5555-1234', 'joao@exemplo.com.br')"));
    executa(b, QStringLiteral("INSERT INTO CadClientesDet (CodCliente, Observacao) "
                              "VALUES (50, 'paga em dia')"));
    // These become quotes 1, 2 and 3. The third is deleted below, so the highest number left in
    // the table is lower than the highest one given out.
    executa(b, QStringLiteral("INSERT INTO Orcamento (CodCliente, Nome, DataOrc, TotalGeral) "
                              "VALUES (1, 'JOÃO DA SILVA', '2026-12-15', 1234.56), "
                              "(50, 'AÇAÍ LTDA', '2026-02-28', 0.30000000000000004), "
                              "(1, 'CANCELADO', '2026-03-01', 0)"));
    executa(b, QStringLiteral("DELETE FROM Orcamento WHERE Nome = 'CANCELADO'"));
    executa(b, QStringLiteral("INSERT INTO OrcamentoServicos (NumeroOrc, CodCliente, Servico) "
                              "VALUES (1, 1, 'Reforma do sofá;\nlinha dois ''aspas''')"));
    executa(b, QStringLiteral("INSERT INTO OrcamentoServicoExec (NumeroOrc, NumeroLanc, "
                              "CodCliente, ServicoExec, Valor) VALUES (1, 1, 1, 'Troca', 80.5)"));
    executa(b, QStringLiteral("INSERT INTO OrcamentoMatUtilizado (NumeroOrc, NumeroLanc, "
                              "CodCliente, MaterialUtil, Quantidade, Valor) "
                              "VALUES (1, 1, 1, 'Espuma D33', 2.5, 40)"));
    executa(b, QStringLiteral("INSERT INTO ConfigBackup (SalvarHost, HoraBackup, DataBackup) "
                              "VALUES ('Sim', '13:45:00', '2026-12-01')"));
    executa(b, QStringLiteral("INSERT INTO DadosEmitente (Nome, Cidade) VALUES ('Ravelo', "
                              "'Guarulhos')"));
}

// The tables a copy must carry over, with the columns they have in the file.
const QStringList kTabelas{"CadClientes",
                           "CadClientesEnd",
                           "CadClientesFone",
                           "CadClientesDet",
                           "Orcamento",
                           "OrcamentoServicos",
                           "OrcamentoServicoExec",
                           "OrcamentoMatUtilizado",
                           "OrcamentoMatContaCli",
                           "OrcamentoServicoExtra",
                           "CadEmail",
                           "CadEmailDig",
                           "ConfigBackup",
                           "DadosEmitente"};

// The names come from the file itself, so a column added by a later migration joins the comparison
// with no change here. In table_info the second field, index 1, is the column name.
QStringList colunasDoArquivo(QSqlDatabase arquivo, const QString& tabela) {
    QSqlQuery q(arquivo);
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(tabela)))
        throw std::runtime_error(q.lastError().text().toStdString());
    QStringList r;
    while (q.next())
        r << q.value(1).toString();
    return r;
}

// One total over kTabelas is enough to notice rows that a refused copy left behind.
qint64 linhasNoServidor(QSqlDatabase servidor) {
    qint64 total = 0;
    for (const QString& t : kTabelas)
        total += valor(servidor, QStringLiteral("SELECT count(*) FROM %1").arg(t)).toLongLong();
    return total;
}

} // namespace

// ravelo-migra-postgresql against the test server, from small database files.
class TesteMigraPostgresql : public QObject {
    Q_OBJECT

private slots:
    void copiaTudo_data() {
        QTest::addColumn<bool>("jaMigrado"); // the server's schema prepared beforehand
        QTest::newRow("banco vazio sem esquema") << false;
        QTest::newRow("banco com o esquema") << true;
    }
    void copiaTudo() {
        QFETCH(bool, jaMigrado);
        RAVELO_EXIGE_POSTGRESQL();
        Arquivo arquivo(preencheExemplo);
        BancoPostgresqlTeste teste;
        // Opened before the copy and read after it. As a separate connection it sees only what the
        // copy has committed.
        QSqlDatabase servidor = postgresql::abreConexao(teste.nome(), teste.conexao());
        if (jaMigrado)
            postgresql::migra(servidor, postgresql::migracoes());

        const auto contagens =
            migrapostgresql::copiaParaPostgresql(arquivo.caminho(), teste.conexao());
        // This holds for both data rows: where the schema was not prepared, the copy has to create
        // it up to the last migration.
        QCOMPARE(postgresql::versaoEsquema(servidor), migracoesRavelo().last().number);

        // A connection apart from the aliases of db::Connection, used to read the source file for
        // the comparison.
        QSqlDatabase sqlite =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("conferencia"));
        sqlite.setDatabaseName(arquivo.caminho());
        QVERIFY(sqlite.open());
        QStringList copiadas;
        for (const auto& c : contagens) {
            copiadas << c.tabela;
            // The count reported for a table is checked against the file, not against the server,
            // so rows lost on the way cannot agree with a count that is equally short.
            QCOMPARE(c.linhas,
                     valor(sqlite, QStringLiteral("SELECT count(*) FROM %1").arg(c.tabela))
                         .toLongLong());
        }
        // Both lists are sorted because the order in which tables are copied is not under test. A
        // table missing or reported twice still makes them differ.
        std::sort(copiadas.begin(), copiadas.end());
        QStringList esperadas = kTabelas;
        std::sort(esperadas.begin(), esperadas.end());
        QCOMPARE(copiadas, esperadas);
        // Every value of every row, the keys with them.
        for (const QString& t : kTabelas) {
            const QStringList colunas = colunasDoArquivo(sqlite, t);
            QCOMPARE(linhas(servidor, t, colunas), linhas(sqlite, t, colunas));
        }
        // The example gives no NomeBusca, so this value was derived from the name. It must equal
        // what semAcentos gives.
        QCOMPARE(valor(servidor, QStringLiteral("SELECT NomeBusca FROM CadClientes WHERE "
                                                "CodCliente = 50"))
                     .toString(),
                 semAcentos(QStringLiteral("AÇAÍ LTDA")));
        // The handle goes before the connection is removed, as Qt requires. The name has to be
        // free again because the next data row adds it once more.
        sqlite = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("conferencia"));

        // New rows take keys no row ever had in the file and codes past the
        // one given by hand (50); the number of the deleted last quote (3) is
        // not given again.
        executa(servidor, QStringLiteral("INSERT INTO CadClientes (Nome) VALUES ('NOVO')"));
        // Key and code are joined into one text so that a single comparison covers both.
        QCOMPARE(valor(servidor, QStringLiteral("SELECT IdRegistro || '/' || CodCliente FROM "
                                                "CadClientes WHERE Nome = 'NOVO'"))
                     .toString(),
                 QStringLiteral("51/51"));
        executa(servidor, QStringLiteral("INSERT INTO Orcamento (Nome) VALUES ('NOVO')"));
        // Quotes 1 and 2 are on the server and 3 was deleted in the file. Going by the highest
        // number present would give 3, so the answer 4 shows that the file's own numbering was
        // carried over.
        QCOMPARE(valor(servidor, QStringLiteral("SELECT NumeroOrc FROM Orcamento WHERE Nome = "
                                                "'NOVO'"))
                     .toLongLong(),
                 4);
        // CadEmail has no rows in the file, so its numbering must still begin at 1 and not be
        // moved on by the copy.
        executa(servidor, QStringLiteral("INSERT INTO CadEmail (Email) VALUES ('a@b.c')"));
        QCOMPARE(valor(servidor, QStringLiteral("SELECT IdRegistro FROM CadEmail")).toLongLong(),
                 1);
    }

    // Refusals leave the server's tables as they were.
    void recusas_data() {
        QTest::addColumn<QString>("alteracao"); // on the filled file
        QTest::addColumn<bool>("servidorComDados");
        QTest::addColumn<QString>("trecho");
        // The file is good here and the server is at fault. The table name is in lower case, as
        // PostgreSQL stores names written without quotes.
        QTest::newRow("servidor com dados") << "" << true << "já tem dados (tabela cadclientes)";
        QTest::newRow("coluna a mais")
            << "ALTER TABLE CadClientesFone ADD COLUMN Celular VARCHAR(20)" << false
            << "A coluna Celular da tabela CadClientesFone do arquivo não existe no servidor.";
        QTest::newRow("tabela a mais")
            << "CREATE TABLE Fornecedores (IdRegistro INTEGER PRIMARY KEY, Nome TEXT)" << false
            << "A tabela Fornecedores do arquivo não existe no servidor.";
        // SQLite keeps a text it cannot convert even in a numeric column, so the file accepts this
        // value and the server is the first to object.
        QTest::newRow("texto num campo de número")
            << "UPDATE Orcamento SET TotalGeral = 'mil reais' WHERE NumeroOrc = 2" << false
            << "recusou uma linha da tabela Orcamento (IdRegistro 2)";
        // To SQLite this date is plain text and passes unchecked. The message must give the row's
        // IdRegistro so that the user can find it.
        QTest::newRow("data que não existe")
            << "UPDATE Orcamento SET DataOrc = '2026-02-30' WHERE NumeroOrc = 2" << false
            << "recusou uma linha da tabela Orcamento (IdRegistro 2)";
        // Makes the file claim a schema later than the last one the program knows.
        QTest::newRow("esquema mais novo")
            << "INSERT INTO VersaoEsquema (Versao) VALUES (999)" << false
            << "é de uma versão mais nova do Ravelo (esquema 999)";
    }
    void recusas() {
        QFETCH(QString, alteracao);
        QFETCH(bool, servidorComDados);
        QFETCH(QString, trecho);
        RAVELO_EXIGE_POSTGRESQL();
        // The alteration runs after the example rows are in, since the updates need quote 2 to
        // exist. The lambda is called inside the constructor, while the variables it refers to are
        // alive.
        Arquivo arquivo([&](QSqlDatabase b) {
            preencheExemplo(b);
            if (!alteracao.isEmpty())
                executa(b, alteracao);
        });
        BancoPostgresqlTeste teste;
        QSqlDatabase servidor = postgresql::abreConexao(teste.nome(), teste.conexao());
        postgresql::migra(servidor, postgresql::migracoes());
        if (servidorComDados)
            executa(servidor, QStringLiteral("INSERT INTO CadClientes (Nome) VALUES ('JÁ')"));
        // Counted after the server's own row is in, so the same check serves both a server with
        // data and one without.
        const qint64 antes = linhasNoServidor(servidor);
        try {
            migrapostgresql::copiaParaPostgresql(arquivo.caminho(), teste.conexao());
            QFAIL("a cópia foi aceita");
        } catch (const ErroBanco& e) {
            // Only ErroBanco is caught; another kind of exception makes the test fail.
            QVERIFY2(e.mensagem().contains(trecho), qPrintable(e.mensagem()));
        }
        QCOMPARE(linhasNoServidor(servidor), antes);
    }

    // The program: counts on success; usage and failures reported, no server needed.
    void programa() {
        QProcess semArgumentos;
        semArgumentos.start(QStringLiteral(RAVELO_MIGRA_POSTGRESQL), {});
        QVERIFY(semArgumentos.waitForFinished(30000));
        // The program tells the cases apart by status: 2 for wrong usage, 1 for a copy that could
        // not be made, 0 for success.
        QCOMPARE(semArgumentos.exitCode(), 2);
        QVERIFY(semArgumentos.readAllStandardError().contains("Uso: ravelo-migra-postgresql"));

        QTemporaryDir pasta;
        QProcess semArquivo;
        // The host is a socket folder that is not there, so the complaint about the file can only
        // appear if the file is checked before connecting.
        semArquivo.start(QStringLiteral(RAVELO_MIGRA_POSTGRESQL),
                         {pasta.filePath(QStringLiteral("nada.sqlite")),
                          QStringLiteral("host=/nenhum dbname=x")});
        QVERIFY(semArquivo.waitForFinished(30000));
        QCOMPARE(semArquivo.exitCode(), 1);
        QVERIFY(QString::fromUtf8(semArquivo.readAllStandardError()).contains(u"não existe"));

        // A proper SQLite file that lacks only VersaoEsquema, which must be enough for it to be
        // turned down.
        Arquivo naoRavelo(
            [](QSqlDatabase b) { executa(b, QStringLiteral("DROP TABLE VersaoEsquema")); });
        QProcess outroArquivo;
        outroArquivo.start(QStringLiteral(RAVELO_MIGRA_POSTGRESQL),
                           {naoRavelo.caminho(), QStringLiteral("host=/nenhum dbname=x")});
        QVERIFY(outroArquivo.waitForFinished(30000));
        QCOMPARE(outroArquivo.exitCode(), 1);
        QVERIFY(QString::fromUtf8(outroArquivo.readAllStandardError())
                    .contains(u"não é um banco do Ravelo"));

        // Placed here and not at the top, so that the checks above run without a server too.
        RAVELO_EXIGE_POSTGRESQL();
        Arquivo arquivo(preencheExemplo);
        BancoPostgresqlTeste teste;
        QProcess copia;
        copia.start(QStringLiteral(RAVELO_MIGRA_POSTGRESQL), {arquivo.caminho(), teste.conexao()});
        QVERIFY(copia.waitForFinished(120000));
        const QString saida = QString::fromUtf8(copia.readAllStandardOutput());
        QVERIFY2(copia.exitCode() == 0, qPrintable(copia.readAllStandardError()));
        // The three clients are the ones left after both deletions. The total of 14 tables
        // includes the four that are empty in the example.
        QVERIFY2(saida.contains(u"CadClientes: 3 linhas\n"), qPrintable(saida));
        QVERIFY2(saida.contains(u"Copiadas 13 linhas de 14 tabelas.\n"), qPrintable(saida));
    }

    // --guarda-senha: the password typed is kept only in its protected form,
    // and the application reads it back; an empty one writes nothing.
    void guardaSenha() {
        QTemporaryDir pasta;
        const QString ini = pasta.filePath(QStringLiteral("Ravelo.ini"));
        {
            // The block ends the QSettings object, which writes its changes to disk by then, so
            // the program finds the setting when it starts.
            QSettings s(ini, QSettings::IniFormat);
            s.setValue(QStringLiteral("Senhas/Cofre"), QStringLiteral("arquivo"));
        }
        // Runs the program with the given bytes as typed input and returns its exit status. The
        // configuration file is passed through RAVELO_CONFIG, so the user's own settings are not
        // touched.
        const auto roda = [&](const QByteArray& entrada) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("RAVELO_CONFIG"), ini);
            p.setProcessEnvironment(env);
            p.start(QStringLiteral(RAVELO_MIGRA_POSTGRESQL), {QStringLiteral("--guarda-senha")});
            p.write(entrada);
            // Closing the channel gives the program an end of input, so it cannot wait for more
            // after the line is read.
            p.closeWriteChannel();
            p.waitForFinished(30000);
            return p.exitCode();
        };
        QCOMPARE(roda("\n"), 2);
        // A new QSettings object reads the file as the program left it.
        QVERIFY(
            !QSettings(ini, QSettings::IniFormat).contains(QStringLiteral("Dados/SenhaServidor")));

        QCOMPARE(roda("s3gr3do com espaço\n"), 0);
        // The raw bytes of the file are searched, so the typed password would be found under any
        // key.
        QVERIFY(!conteudo(ini).contains("s3gr3do"));
        // From here the test reads the file through the application's own functions. The password
        // must come back with its spaces and without the line break that ended the input.
        configuracao::usaArquivo(ini);
        const QString guardada = configuracao::senhaServidorBanco();
        QVERIFY(senhaprotegida::protegida(guardada));
        QCOMPARE(senhaprotegida::revela(guardada), QStringLiteral("s3gr3do com espaço"));
        // The chosen file outlasts this function, so it is dropped before the temporary folder is
        // deleted.
        configuracao::usaArquivo({});
    }
};

RAVELO_TEST_MAIN(TesteMigraPostgresql)
#include "tst_migra_postgresql.moc"
