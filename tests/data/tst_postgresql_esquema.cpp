/*
 * Checks that the PostgreSQL form of the schema matches the single-file SQLite one and behaves
 * like it. Before the tests run, a SQLite database is migrated in a temporary folder and its
 * tables, indexes and virtual tables are read into members; the catalogue test later compares the
 * server's own catalogue with them. Tests that use the server create a fresh database, migrate it
 * and query it through two small helpers that throw on failure. The remaining tests cover
 * connection strings, script splitting, an unreachable server and the script numbers, and need no
 * server.
 */
#include "BancoPostgresqlTeste.h"
#include "Principal.h"

#include "Erro.h"
#include "data/Acentos.h"
#include "data/MD.h"
#include "data/postgresql/ConexaoPostgresql.h"
#include "data/postgresql/MigracoesPostgresql.h"
#include "db/Connection.h"

#include <QMap>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <latch>
#include <thread>

namespace {

using Catalogo = QMap<QString, QStringList>; // table → columns, all in lower case

// Throws when the statement fails, with the SQL and the driver's text, so a broken query cannot
// pass for one that found no rows. The returned query stands before its first row: callers must
// call next() before reading a value.
QSqlQuery consulta(QSqlDatabase banco, const QString& sql) {
    QSqlQuery q(banco);
    if (!q.exec(sql))
        throw std::runtime_error((sql + QStringLiteral(": ") + q.lastError().text()).toStdString());
    return q;
}

// Takes the first column of the first row and ignores any further rows. No row at all is an error,
// so a caller never compares against an invalid QVariant.
QVariant valor(QSqlDatabase banco, const QString& sql) {
    QSqlQuery q = consulta(banco, sql);
    if (!q.next())
        throw std::runtime_error(sql.toStdString() + ": nenhuma linha");
    return q.value(0);
}

// The single-file engine's tables that hold derived data only (the text
// indexes and their shadow tables, the trigram counts and their numbers): the
// server keeps the same in its indexes and statistics.
bool derivadaSqlite(const QString& tabela, const QSet<QString>& virtuais) {
    // The last test matches by ending, so a trigram table is recognised whatever its prefix, while
    // "numeros" must be the whole name.
    if (tabela.startsWith(u"sqlite_") || tabela == u"numeros" || tabela.endsWith(u"trigramas"))
        return true;
    // Shadow tables are named after their virtual table plus an underscore and a suffix. Asking
    // for the underscore keeps a table such as "cadclientesfantasiabusca" from being taken for a
    // shadow of "cadclientesfantasia".
    for (const QString& v : virtuais)
        if (tabela == v || tabela.startsWith(v + u'_'))
            return true;
    return false;
}

} // namespace

// The PostgreSQL schema series against the single-file one, on the test
// server; the connection string's reading needs no server.
class TestePostgresqlEsquema : public QObject {
    Q_OBJECT

    QTemporaryDir m_pasta;
    // Filled once by initTestCase. The catalogue test alters a copy, so the members keep what was
    // read from the file.
    Catalogo m_tabelasSqlite;
    QMap<QString, bool> m_indicesSqlite; // index → unique
    // Full-text tables of the file. On the server each one is expected as an index of the same
    // name, not as a table.
    QSet<QString> m_virtuaisSqlite;

    // A fresh database on the server, migrated; the connection is named after it.
    static QSqlDatabase migrado(const BancoPostgresqlTeste& teste) {
        QSqlDatabase banco = postgresql::abreConexao(teste.nome(), teste.conexao());
        postgresql::migra(banco, postgresql::migracoes());
        return banco;
    }

private slots:
    // QtTest runs this once before the other tests and runs none of them if it fails. Names are
    // put in lower case here because PostgreSQL folds unquoted names that way, so both catalogues
    // can be compared as plain text.
    void initTestCase() {
        QVERIFY(m_pasta.isValid());
        db::Connection::openAlias(QStringLiteral("ESQUEMA"), m_pasta.path(), migracoesRavelo());
        QSqlDatabase sqlite = db::Connection::database(QStringLiteral("ESQUEMA"));
        // sqlite_master gives type 'table' for virtual tables too, and has no column telling
        // whether an index is unique. The creating SQL is read as well, because its first words
        // settle both.
        QSqlQuery q = consulta(sqlite, QStringLiteral("SELECT type, lower(name), sql FROM "
                                                      "sqlite_master WHERE type IN "
                                                      "('table', 'index')"));
        QStringList tabelas;
        while (q.next()) {
            const QString nome = q.value(1).toString();
            if (q.value(0).toString() == u"index") {
                // SQLite makes these indexes itself for UNIQUE and PRIMARY KEY constraints and
                // keeps no SQL for them, so there is no CREATE UNIQUE to read.
                if (!nome.startsWith(u"sqlite_autoindex"))
                    m_indicesSqlite.insert(nome, q.value(2).toString().startsWith(
                                                     u"CREATE UNIQUE", Qt::CaseInsensitive));
            } else if (q.value(2).toString().startsWith(u"CREATE VIRTUAL", Qt::CaseInsensitive)) {
                m_virtuaisSqlite.insert(nome);
            } else {
                tabelas << nome;
            }
        }
        // A second pass, because telling a shadow table from a real one needs the complete set of
        // virtual tables, whatever order the rows came in.
        for (const QString& t : tabelas) {
            if (derivadaSqlite(t, m_virtuaisSqlite))
                continue;
            QSqlQuery c = consulta(sqlite, QStringLiteral("PRAGMA table_info(%1)").arg(t));
            while (c.next())
                m_tabelasSqlite[t] << c.value(1).toString().toLower();
        }
        // One known plain table and one known virtual table must be present, which shows that both
        // branches above really sorted something.
        QVERIFY(m_tabelasSqlite.contains(QStringLiteral("cadclientes")));
        QVERIFY(m_virtuaisSqlite.contains(QStringLiteral("cadclientesfantasia")));
    }
    // Closes the file before m_pasta deletes its folder, which happens when the test object is
    // destroyed.
    void cleanupTestCase() { db::Connection::closeAlias(QStringLiteral("ESQUEMA")); }

    // The expected pairs are laid out flat and in reading order, so the test checks order as well
    // as content.
    void leConexao_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QStringList>("esperado"); // key, value, key, value...
        QTest::newRow("simples") << "host=/tmp/s port=5432 dbname=ravelo"
                                 << QStringList{"host", "/tmp/s", "port",
                                                "5432", "dbname", "ravelo"};
        // Blanks around the equals sign and at both ends belong to neither key nor value.
        QTest::newRow("espacos em volta do =")
            << "  host = servidor   user= loja " << QStringList{"host", "servidor", "user", "loja"};
        // After C++ escaping the text is password='a b\'c\\d'. Inside quotes a backslash keeps the
        // next character as it is, which gives a b'c\d, and the blank does not end the value.
        QTest::newRow("aspas") << "password='a b\\'c\\\\d' sslmode=verify-full"
                               << QStringList{"password", "a b'c\\d", "sslmode", "verify-full"};
        // An empty quoted value still yields its pair, unlike the blank text below, which yields
        // no pairs.
        QTest::newRow("aspas vazias") << "password=''" << QStringList{"password", ""};
        QTest::newRow("vazio") << "   " << QStringList{};
    }
    // The round trip compares parsed pairs rather than text, since the same value can be written
    // with or without quotes.
    void leConexao() {
        QFETCH(QString, texto);
        QFETCH(QStringList, esperado);
        QStringList lido;
        const auto parametros = postgresql::leConexao(texto);
        // Inside this loop "valor" is the second part of the pair and hides the helper function of
        // that name.
        for (const auto& [chave, valor] : parametros)
            lido << chave << valor;
        QCOMPARE(lido, esperado);
        // Written again and read back: the same pairs.
        QCOMPARE(postgresql::leConexao(postgresql::escreveConexao(parametros)), parametros);
    }

    // Each row pairs a malformed text with a fragment the error message must contain; the fragment
    // names the key whenever one was read.
    void leConexaoMalEscrita_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("trecho");
        QTest::newRow("sem =") << "host"
                               << "falta \"=\" depois de \"host\"";
        QTest::newRow("= sem chave") << "=x"
                                     << "falta \"=\"";
        // The quote never closes, so the parser has already read the password when it fails. The
        // message may name the key but not show the value.
        QTest::newRow("aspas abertas") << "host=a password='segredo"
                                       << "falta fechar as aspas do valor de \"password\"";
    }
    // QFAIL is reached only if the parser returns normally. Only ErroBanco is caught, so an
    // exception of another type also fails the test.
    void leConexaoMalEscrita() {
        QFETCH(QString, texto);
        QFETCH(QString, trecho);
        try {
            postgresql::leConexao(texto);
            QFAIL("aceitou uma conexão mal escrita");
        } catch (const ErroBanco& e) {
            QVERIFY2(e.mensagem().contains(trecho), qPrintable(e.mensagem()));
            // Checked for all rows, though only the open-quote row carries that word.
            QVERIFY2(!e.mensagem().contains(u"segredo"), "a mensagem repete a senha");
        }
    }

    // The expected commands lose their closing semicolon and the blanks around them, but keep
    // their inner text unchanged, comments included.
    void comandosDoScript_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("esperado");
        QTest::newRow("dois") << "CREATE TABLE a (x int);\nDROP TABLE a;"
                              << QStringList{"CREATE TABLE a (x int)", "DROP TABLE a"};
        // The end of the text closes the last command just as a semicolon would.
        QTest::newRow("sem ; no fim")
            << "SELECT 1;\n SELECT 2 " << QStringList{"SELECT 1", "SELECT 2"};
        // The doubled quote in 'it''s;' stays inside the literal. A splitter that ended the text
        // there would get its quotes out of step and cut at the wrong semicolon.
        QTest::newRow("; em texto e nome")
            << "INSERT INTO t VALUES ('a;b', 'it''s;'); SELECT \"x;y\" FROM t;"
            << QStringList{"INSERT INTO t VALUES ('a;b', 'it''s;')", "SELECT \"x;y\" FROM t"};
        // A comment before a command travels with it, while the trailing one, with no command
        // after it, must not produce an entry of its own.
        QTest::newRow("; em comentários") << "-- a; b\nSELECT 1 /* c; d */;\n-- só comentário;\n"
                                          << QStringList{"-- a; b\nSELECT 1 /* c; d */"};
        // The semicolons between the $$ marks belong to the function body. The two literals join
        // with no blank between them, so the second command starts right after the semicolon.
        QTest::newRow("corpo entre $$")
            << "CREATE FUNCTION f() RETURNS int LANGUAGE plpgsql AS $$ BEGIN RETURN 1; END; $$;"
               "SELECT f();"
            << QStringList{"CREATE FUNCTION f() RETURNS int LANGUAGE plpgsql AS $$ BEGIN "
                           "RETURN 1; END; $$",
                           "SELECT f()"};
        // Only the same mark closes a dollar quote: the inner $$ pairs are plain text until $x$
        // comes again.
        QTest::newRow("$marca$ com $$ dentro")
            << "DO $x$ BEGIN EXECUTE $$SELECT 1;$$; END $x$; SELECT 2"
            << QStringList{"DO $x$ BEGIN EXECUTE $$SELECT 1;$$; END $x$", "SELECT 2"};
        // Neither $1 nor the dollars inside the name a$b$ open a quote. Taking $b$ for an opening
        // mark would swallow the rest, and SELECT 3 would never become a command.
        QTest::newRow("parâmetros e $ em nome")
            << "PREPARE p AS SELECT $1, a$b$ FROM t; SELECT 3"
            << QStringList{"PREPARE p AS SELECT $1, a$b$ FROM t", "SELECT 3"};
        QTest::newRow("só comentários") << "-- nada; aqui\n/* nem; aqui */\n" << QStringList{};
    }
    void comandosDoScript() {
        QFETCH(QString, script);
        QFETCH(QStringList, esperado);
        QCOMPARE(postgresql::comandosDoScript(script), esperado);
    }

    void servidorInalcancavel() {
        // A socket folder with no server in it: refused with the driver's text.
        QTemporaryDir vazia;
        // The host is an empty folder, so the driver looks for a Unix socket there and finds none;
        // the timeout bounds the wait in any case.
        try {
            postgresql::abreConexao(
                QStringLiteral("inalcancavel"),
                QStringLiteral("host=%1 dbname=x connect_timeout=2").arg(vazia.path()));
            QFAIL("conectou a um servidor que não existe");
        } catch (const ErroBanco& e) {
            // The message must name the host from the connection string, so the user can see which
            // server was tried.
            QVERIFY2(e.mensagem().startsWith(
                         QStringLiteral("O servidor de banco de dados %1 não respondeu.")
                             .arg(vazia.path())),
                     qPrintable(e.mensagem()));
            // The cause is checked apart from the text, because calling code can branch on it.
            QCOMPARE(e.causa(), ErroBanco::Causa::SemAcesso);
        }
        // A failed opening must not leave its name registered in Qt, where later code could pick
        // up the dead connection.
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("inalcancavel")));
    }

    // Both series must carry the same numbers in the same order, so a given schema version means
    // the same step in either database. The catalogue test relies on this when it compares the
    // server's version with the last SQLite script.
    void numerosDasSeries() {
        QList<int> sqlite, servidor;
        for (const auto& m : migracoesRavelo())
            sqlite << m.number;
        for (const auto& m : postgresql::migracoes())
            servidor << m.number;
        QCOMPARE(servidor, sqlite);
    }

    void catalogoComoNoArquivo() {
        RAVELO_EXIGE_POSTGRESQL();
        BancoPostgresqlTeste teste;
        QSqlDatabase banco = migrado(teste);
        QCOMPARE(postgresql::versaoEsquema(banco), migracoesRavelo().last().number);
        // The trigram indexes checked further down depend on this extension, so the migration
        // itself must have installed it.
        QCOMPARE(valor(banco, QStringLiteral("SELECT count(*) FROM pg_extension WHERE "
                                             "extname = 'pg_trgm'"))
                     .toInt(),
                 1);

        Catalogo servidor;
        QSqlQuery q =
            consulta(banco, QStringLiteral("SELECT table_name, column_name FROM "
                                           "information_schema.columns WHERE table_schema = "
                                           "'public' ORDER BY table_name, ordinal_position"));
        while (q.next())
            servidor[q.value(0).toString()] << q.value(1).toString();
        // The version table is left out of both sides of the comparison. Here the removal must
        // also succeed, which proves that the table exists on the server.
        QVERIFY(servidor.remove(QStringLiteral("versaoesquema")));

        // The client tables carry the row version besides the same columns.
        const QSet<QString> comVersao{"cadclientes", "cadclientesend", "cadclientesfone",
                                      "cadclientesdet"};
        // Works on a copy: the version column added below exists only on the server and must not
        // reach the member.
        Catalogo esperado = m_tabelasSqlite;
        esperado.remove(QStringLiteral("versaoesquema"));
        for (auto it = esperado.begin(); it != esperado.end(); ++it)
            if (comVersao.contains(it.key()))
                it.value() << QStringLiteral("versaoregistro");
        // Both sides are sorted, so the position of a column is not compared, only its presence.
        // The sort of the expected lists must come after the version column is appended.
        for (auto it = servidor.begin(); it != servidor.end(); ++it)
            std::sort(it.value().begin(), it.value().end());
        for (auto it = esperado.begin(); it != esperado.end(); ++it)
            std::sort(it.value().begin(), it.value().end());
        QCOMPARE(servidor, esperado);

        // Every table keyed by its identity column IdRegistro.
        QSqlQuery id = consulta(
            banco, QStringLiteral("SELECT c.relname, a.attname, a.attidentity FROM pg_index i "
                                  "JOIN pg_class c ON c.oid = i.indrelid "
                                  "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum = "
                                  "i.indkey[0] "
                                  "JOIN pg_namespace n ON n.oid = c.relnamespace "
                                  "WHERE i.indisprimary AND n.nspname = 'public' "
                                  "AND c.relname <> 'versaoesquema'"));
        // A table without a primary key gives no row in this query, so the loop alone would pass
        // over it. Collecting the names and comparing them with the expected tables catches that.
        QSet<QString> chaveadas;
        while (id.next()) {
            QCOMPARE(id.value(1).toString(), QStringLiteral("idregistro"));
            // In pg_attribute 'd' means GENERATED BY DEFAULT: the server numbers the row, but an
            // insert may still give its own key. 'a' would mean GENERATED ALWAYS, which refuses a
            // plain explicit value.
            QCOMPARE(id.value(2).toString(), QStringLiteral("d"));
            chaveadas << id.value(0).toString();
        }
        const QStringList nomes = esperado.keys();
        QCOMPARE(chaveadas, QSet<QString>(nomes.begin(), nomes.end()));

        // The same indexes under the same names (the text indexes as trigram
        // indexes), unique where the file's are.
        QMap<QString, bool> indices;
        QMap<QString, QString> metodos;
        // Primary keys are left out because they were checked above. The access method is read
        // too, since a matching name alone would not show that an index is a trigram one.
        QSqlQuery ix = consulta(
            banco, QStringLiteral("SELECT c.relname, i.indisunique, am.amname FROM pg_index i "
                                  "JOIN pg_class c ON c.oid = i.indexrelid "
                                  "JOIN pg_am am ON am.oid = c.relam "
                                  "JOIN pg_namespace n ON n.oid = c.relnamespace "
                                  "WHERE n.nspname = 'public' AND NOT i.indisprimary"));
        while (ix.next()) {
            indices.insert(ix.value(0).toString(), ix.value(1).toBool());
            metodos.insert(ix.value(0).toString(), ix.value(2).toString());
        }
        QMap<QString, bool> indicesEsperados = m_indicesSqlite;
        // Each virtual table becomes one expected index, not unique. If the server lacks it,
        // metodos.value() gives an empty string and the comparison with "gin" fails.
        for (const QString& v : m_virtuaisSqlite) {
            indicesEsperados.insert(v, false);
            QCOMPARE(metodos.value(v), QStringLiteral("gin"));
        }
        // Comparing whole maps also fails on an index that only the server has.
        QCOMPARE(indices, indicesEsperados);
    }

    // What the server's triggers and folds must do as the file's do.
    void comportamento() {
        RAVELO_EXIGE_POSTGRESQL();
        BancoPostgresqlTeste teste;
        QSqlDatabase banco = migrado(teste);

        // Codes come from the identity key; one given is kept.
        consulta(banco, QStringLiteral("INSERT INTO CadClientes (Nome) VALUES ('A'), ('B')"));
        consulta(banco,
                 QStringLiteral("INSERT INTO CadClientes (CodCliente, Nome) VALUES (900, 'C')"));
        QSqlQuery c = consulta(
            banco, QStringLiteral("SELECT IdRegistro, CodCliente FROM CadClientes ORDER BY 1"));
        QList<QPair<qlonglong, qlonglong>> codigos;
        while (c.next())
            codigos.append({c.value(0).toLongLong(), c.value(1).toLongLong()});
        // The third row has key 3 although its code was given as 900, so a given code does not
        // hold back the key. The extra parentheses keep the commas of the template and the braces
        // from splitting the macro's arguments.
        QCOMPARE(codigos, (QList<QPair<qlonglong, qlonglong>>{{1, 1}, {2, 2}, {3, 900}}));
        consulta(banco, QStringLiteral("INSERT INTO Orcamento (Nome) VALUES ('X')"));
        QCOMPARE(valor(banco, QStringLiteral("SELECT NumeroOrc FROM Orcamento")).toLongLong(), 1);

        // Each update raises the row version by one, whatever the statement writes there.
        consulta(banco, QStringLiteral("UPDATE CadClientes SET Nome = 'A2' WHERE IdRegistro = 1"));
        consulta(banco, QStringLiteral("UPDATE CadClientes SET Nome = 'A3', VersaoRegistro = 1 "
                                       "WHERE IdRegistro = 1"));
        // A new row starts at version 1. Row 1 was updated twice, 1 to 2 to 3, and the 1 written
        // by the second statement is overruled; row 2 was not updated and stays at 1.
        QCOMPARE(valor(banco, QStringLiteral("SELECT VersaoRegistro FROM CadClientes WHERE "
                                             "IdRegistro = 1"))
                     .toInt(),
                 3);
        QCOMPARE(valor(banco, QStringLiteral("SELECT VersaoRegistro FROM CadClientes WHERE "
                                             "IdRegistro = 2"))
                     .toInt(),
                 1);

        // The fold of every Latin-1 letter and some others, against the
        // application's own: on insert and on update, name and trade name.
        QString todos;
        for (char16_t u = 0xA0; u <= 0x17F; ++u)
            todos += QChar(u);
        // The range holds 224 characters: five pieces of 40 and mid(200) with the last 24, so none
        // is skipped. The last text adds plain letters and the LIKE wildcards, which the fold must
        // leave alone.
        const QStringList textos{todos.left(40),
                                 todos.mid(40, 40),
                                 todos.mid(80, 40),
                                 todos.mid(120, 40),
                                 todos.mid(160, 40),
                                 todos.mid(200),
                                 QStringLiteral("JOÃO açaí 100% _x_")};
        QSqlQuery ins(banco);
        // The statement writes its own text into NomeBusca on purpose: the check below passes only
        // if the server replaces it with the fold of Nome.
        QVERIFY(ins.prepare(QStringLiteral("INSERT INTO CadClientes (Nome, Fantasia, NomeBusca) "
                                           "VALUES (?, ?, 'escrito pela aplicação') "
                                           "RETURNING IdRegistro")));
        QSqlQuery upd(banco);
        // Fantasia goes in as "antes" and gets the real text only here, so FantasiaBusca is right
        // only if the update folds again.
        QVERIFY(upd.prepare(QStringLiteral("UPDATE CadClientes SET Fantasia = ? WHERE "
                                           "IdRegistro = ?")));
        QSqlQuery le(banco);
        QVERIFY(le.prepare(QStringLiteral("SELECT NomeBusca, FantasiaBusca, lower(Nome) FROM "
                                          "CadClientes WHERE IdRegistro = ?")));
        for (const QString& t : textos) {
            ins.addBindValue(t);
            ins.addBindValue(QStringLiteral("antes"));
            // RETURNING makes the insert yield a row, and next() must step onto it before the new
            // key can be read.
            QVERIFY2(ins.exec() && ins.next(), qPrintable(ins.lastError().text()));
            const qlonglong idRegistro = ins.value(0).toLongLong();
            upd.addBindValue(t);
            upd.addBindValue(idRegistro);
            QVERIFY2(upd.exec(), qPrintable(upd.lastError().text()));
            le.addBindValue(idRegistro);
            QVERIFY2(le.exec() && le.next(), qPrintable(le.lastError().text()));
            QCOMPARE(le.value(0).toString(), semAcentos(t));
            QCOMPARE(le.value(1).toString(), semAcentos(t));
            // lower() folds ASCII letters only, as the file's LIKE does.
            QString ascii = t;
            // Written out by hand because QString::toLower() would fold accented letters too.
            // "JOÃO" must come back as "joÃo", not "joão".
            for (QChar& ch : ascii)
                if (ch >= u'A' && ch <= u'Z')
                    ch = ch.toLower();
            QCOMPARE(le.value(2).toString(), ascii);
        }

        // The searches the indexes are there for, answered through them.
        consulta(banco, QStringLiteral("SET enable_seqscan = off"));
        // With sequential scans discouraged, the plan shows whether an index can serve the
        // condition; on so few rows the planner would otherwise tend to read the whole table. The
        // first two are prefix searches. The last two look for text anywhere in the value, which
        // an ordinary b-tree cannot answer.
        const QList<QPair<QString, QString>> planos{
            {QStringLiteral("lower(Nome) LIKE 'jo%'"), QStringLiteral("cadclientes_nome")},
            {QStringLiteral("lower(NomeBusca) LIKE 'jo%'"),
             QStringLiteral("cadclientes_nomebusca")},
            {QStringLiteral("Fantasia ILIKE '%açaí%'"), QStringLiteral("cadclientesfantasia")},
            {QStringLiteral("FantasiaBusca ILIKE '%acai%'"),
             QStringLiteral("cadclientesfantasiabusca")}};
        for (const auto& [condicao, indice] : planos) {
            QSqlQuery p = consulta(
                banco, QStringLiteral("EXPLAIN SELECT * FROM CadClientes WHERE ") + condicao);
            // EXPLAIN returns one row per line of the plan. Joined, they can be searched at once
            // and shown whole on failure.
            QString plano;
            while (p.next())
                plano += p.value(0).toString() + u'\n';
            QVERIFY2(plano.contains(indice), qPrintable(condicao + u'\n' + plano));
        }
    }

    // Two workstations bringing a new database forward at once: one applies
    // each script, the other waits and finds it applied.
    void duasEstacoesAoMesmoTempo() {
        RAVELO_EXIGE_POSTGRESQL();
        BancoPostgresqlTeste teste;
        const db::Migrations scripts = postgresql::migracoes();
        // Each thread writes only its own slot, and the slots are read after both joins, so no
        // lock is needed.
        QString falhas[2];
        std::latch prontas(2);
        auto estacao = [&](int n) {
            // Qt allows a connection to be used only in the thread that created it, so each
            // station opens its own inside its thread, under its own name.
            const QString nome = QStringLiteral("%1_estacao%2").arg(teste.nome()).arg(n);
            bool chegou = false;
            try {
                QSqlDatabase banco = postgresql::abreConexao(nome, teste.conexao());
                // Both connected before either starts: the scripts meet.
                chegou = true;
                prontas.arrive_and_wait();
                postgresql::migra(banco, scripts);
            } catch (const Erro& e) {
                // A station that fails before reaching the latch must still count itself, or the
                // other would wait forever. After arriving it must not count again, as that would
                // take the latch below zero.
                if (!chegou)
                    prontas.count_down();
                falhas[n] = e.mensagem();
            }
            // The handle was local to the try block and is gone by now; Qt warns when a connection
            // is removed while a handle still uses it.
            QSqlDatabase::removeDatabase(nome);
        };
        std::thread primeira(estacao, 0);
        std::thread segunda(estacao, 1);
        primeira.join();
        segunda.join();
        QVERIFY2(falhas[0].isEmpty(), qPrintable(falhas[0]));
        QVERIFY2(falhas[1].isEmpty(), qPrintable(falhas[1]));
        QSqlDatabase banco = postgresql::abreConexao(teste.nome(), teste.conexao());
        QStringList numeros;
        for (const auto& m : scripts)
            numeros << QString::number(m.number);
        // The table must list each script number exactly once: for scripts 1, 2 and 3 that is
        // "1,2,3". A script recorded twice would repeat its number.
        QCOMPARE(valor(banco, QStringLiteral("SELECT string_agg(Versao::text, ',' ORDER BY "
                                             "Versao) FROM VersaoEsquema"))
                     .toString(),
                 numeros.join(u','));
    }

    // Applying again changes nothing; a failing script leaves nothing behind.
    void migracaoTudoOuNada() {
        RAVELO_EXIGE_POSTGRESQL();
        BancoPostgresqlTeste teste;
        QSqlDatabase banco = migrado(teste);
        const int versao = postgresql::versaoEsquema(banco);
        // The database is already up to date, so this second run must find nothing to apply.
        postgresql::migra(banco, postgresql::migracoes());
        QCOMPARE(postgresql::versaoEsquema(banco), versao);

        db::Migrations ruim = postgresql::migracoes();
        // Numbered one past the current version so that it counts as pending. Its first command
        // succeeds and its second fails, so the table exists inside the transaction when the error
        // comes.
        ruim.append({versao + 1, QStringLiteral("CREATE TABLE Parcial (x integer);\n"
                                                "SELECT coluna_que_nao_existe FROM Parcial;")});
        try {
            postgresql::migra(banco, ruim);
            QFAIL("um script com erro foi aceito");
        } catch (const ErroBanco& e) {
            QVERIFY2(
                e.mensagem().contains(QStringLiteral("o script %1 do esquema").arg(versao + 1)),
                qPrintable(e.mensagem()));
            // The server's own words must reach the user as well, since the script number alone
            // does not tell which command failed.
            QVERIFY2(e.mensagem().contains(u"coluna_que_nao_existe"), qPrintable(e.mensagem()));
        }
        QCOMPARE(postgresql::versaoEsquema(banco), versao);
        // to_regclass gives NULL for an unknown name instead of raising an error. The name is in
        // lower case because the unquoted Parcial was folded when created.
        QVERIFY(valor(banco, QStringLiteral("SELECT to_regclass('parcial') IS NULL")).toBool());
    }
};

// The .moc file is included below because a class with Q_OBJECT declared in a .cpp needs its
// generated code in the same unit.
RAVELO_TEST_MAIN(TestePostgresqlEsquema)
#include "tst_postgresql_esquema.moc"
