/*
 * Tests the backup code inside the test process, first part by part (snapshot, integrity check,
 * compression, names, rotation, lock, upload) and then as whole runs of executaBackup and
 * restauraCopia. Tests work in an Ambiente or a QTemporaryDir and judge results by the files left
 * there, read through conteudo, modo, valorNoArquivo and nomesNoArquivo. Interruptions are staged
 * with emFilho and morreEm: a forked child dies at a chosen Passo, and the parent then checks how
 * the next run or start deals with the remains. The hook set by defineGancho outlives the call
 * that sets it, so it is set either in such a child or under a guard that clears it.
 */
#include "Ambiente.h"
#include "Arquivos.h"
#include "Principal.h"
#include "Registros.h"
#include "ServidorFtp.h"

#include "ArquivosPrivados.h"
#include "Compressao.h"
#include "CopiaBanco.h"
#include "EnvioHost.h"
#include "Erro.h"
#include "ExecucaoBackup.h"
#include "Motivo.h"
#include "Passos.h"
#include "Restauracao.h"
#include "Rotacao.h"
#include "Trava.h"
#include "data/MD.h"
#include "db/Connection.h"
#include "db/RestauracaoPendente.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>

#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace backupravelo;

namespace {

using registros::insereCliente;
using registros::nomesNoArquivo;

// The first column of the first row of a statement run on a SQLite file.
qint64 valorNoArquivo(const QString& arquivo, const QString& sql) {
    // Stays at -1 when the file does not open or the statement gives no row, a value that no
    // caller expects. The file should exist: SQLite creates an empty database when it opens a
    // missing path.
    qint64 valor = -1;
    // The path is part of the connection's name, so reading one file does not replace a connection
    // the test has open under another name.
    const QString conexao = QStringLiteral("valor:") + arquivo;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexao);
        db.setDatabaseName(arquivo);
        if (db.open()) {
            // Built from a statement and a connection, the query runs at once. It must be gone,
            // like db, before removeDatabase, hence the inner scope.
            QSqlQuery q(sql, db);
            if (q.next())
                valor = q.value(0).toLongLong();
        }
    }
    QSqlDatabase::removeDatabase(conexao);
    return valor;
}

// Replaces the whole content. A failing QVERIFY in here marks the test as failed but returns only
// from this helper, so the caller goes on.
void gravaArquivo(const QString& caminho, const QByteArray& dados) {
    QFile f(caminho);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(dados);
}

// Permission bits as the system has them (-1 when the path is missing).
int modo(const QString& caminho) {
    struct stat st {};
    // lstat describes a symbolic link itself and not its target. The mask drops the file type and
    // keeps the permission and special bits, so a private file compares equal to 0600.
    return ::lstat(QFile::encodeName(caminho).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Runs `f` in a child process and returns its exit code: 0 when `f` returned,
// 3 when it threw, or whatever a hook ended it with.
int emFilho(const std::function<void()>& f) {
    // fork gives the child a copy of this process, so a hook that `f` sets there does not reach
    // the parent, while the files that `f` writes do.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The child must not return into Qt Test, or two processes would go on running the tests.
        // Every way out is therefore _exit, which also skips exit handlers and static destructors
        // copied from the parent.
        try {
            f();
        } catch (...) {
            ::_exit(3);
        }
        ::_exit(0);
    }
    int estado = 0;
    ::waitpid(pid, &estado, 0);
    // A child ended by a signal gives -1, so a crash is not taken for one of the expected codes.
    return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
}

// Ends the process at `alvo`, as a power loss or a kill would.
void morreEm(Passo alvo) {
    // 42 differs from the 0 and 3 of emFilho, so a caller that compares with 42 proves that the
    // step was reached. _exit runs no destructors, which is why the partial files stay on disk for
    // the test to find.
    defineGancho([alvo](Passo p) {
        if (p == alvo)
            ::_exit(42);
    });
}

// The moment is passed in and not read from the clock, so a test knows the copy's name beforehand
// through nomeCopia(momento).
OpcoesBackup opcoesEm(const Ambiente& amb, const QDateTime& momento) {
    OpcoesBackup o;
    o.pastaBackup = amb.raiz() + QStringLiteral("/Backup");
    o.momento = momento;
    return o;
}

// A SQLite file of another program.
void criaBancoAlheio(const QString& arquivo, const QStringList& comandos) {
    // Commands run one by one in the given order on a single connection. The file may already
    // exist: restauracaoRecusada uses this to add a row to a real copy.
    const QString conexao = QStringLiteral("alheio:") + arquivo;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexao);
        db.setDatabaseName(arquivo);
        QVERIFY(db.open());
        for (const QString& c : comandos) {
            QSqlQuery q(db);
            QVERIFY2(q.exec(c), qPrintable(q.lastError().text()));
        }
    }
    QSqlDatabase::removeDatabase(conexao);
}

} // namespace

// Each test with a _data companion runs once per row. The slots share names with things they test,
// such as copiaComprimida, so inside the class the library's function has to be called with its
// namespace.
class TesteBackupNucleo : public QObject {
    Q_OBJECT
private slots:
    // The application keeps its connection open and has a write under way:
    // the copy holds every committed client and not the uncommitted one.
    void copiaDoBancoAberto() {
        Ambiente amb;
        amb.abreMD();
        insereCliente(QStringLiteral("PRIMEIRO"));
        insereCliente(QStringLiteral("ULTIMO GRAVADO"));
        QSqlDatabase app = db::Connection::database(kAliasRavelo);
        // The transaction stays open across copiaBanco and is rolled back only afterwards. Ending
        // it sooner would leave no write under way and nothing for the copy to leave out.
        QVERIFY(app.transaction());
        insereCliente(QStringLiteral("AINDA NAO GRAVADO"));

        const QString copia = amb.pasta() + QStringLiteral("/copia.sqlite");
        copiaBanco(db::Connection::databaseFile(amb.pastaBanco()), copia);
        QVERIFY(app.rollback());

        QCOMPARE(problemaIntegridade(copia), QString());
        QCOMPARE(nomesNoArquivo(copia),
                 QStringList({QStringLiteral("PRIMEIRO"), QStringLiteral("ULTIMO GRAVADO")}));
        // A stand-alone file: no WAL companions beside it.
        QVERIFY(!QFile::exists(copia + QStringLiteral("-wal")));
        // The live database goes on working.
        insereCliente(QStringLiteral("DEPOIS"));
    }

    void copiaDeBancoAusente() {
        // SQLite creates a database when it opens a missing path, so a careless copy of an absent
        // file would be a valid but empty database. The call must throw instead and leave nothing
        // at the destination.
        QTemporaryDir dir;
        QVERIFY_THROWS_EXCEPTION(ErroBanco, copiaBanco(dir.path() + QStringLiteral("/nao.sqlite"),
                                                       dir.path() + QStringLiteral("/c.sqlite")));
        QVERIFY(!QFile::exists(dir.path() + QStringLiteral("/c.sqlite")));
    }

    // The compressed copy in one pass, from databases of every page size and
    // journal mode, while another connection holds committed pages only in
    // its WAL and has a write under way: the copy expands into every page of
    // the committed state, as a plain copy has them, in rollback-journal
    // format; a damaged database is copied with its problem told.
    void copiaComprimida_data() {
        // 512 and 65536 bytes are the smallest and largest page sizes SQLite allows. Only the last
        // row damages the index, and it does so in rollback-journal mode, where the pages sit in
        // the main file.
        QTest::addColumn<int>("pagina");
        QTest::addColumn<QString>("diario");
        QTest::addColumn<bool>("estragado");
        QTest::newRow("wal, paginas de 4 kB") << 4096 << "WAL" << false;
        QTest::newRow("wal, paginas de 512 B") << 512 << "WAL" << false;
        QTest::newRow("wal, paginas de 64 kB") << 65536 << "WAL" << false;
        QTest::newRow("diario de reversao") << 4096 << "DELETE" << false;
        QTest::newRow("indice estragado") << 4096 << "DELETE" << true;
    }
    void copiaComprimida() {
        QFETCH(int, pagina);
        QFETCH(QString, diario);
        QFETCH(bool, estragado);
        QTemporaryDir dir;
        // In the list below page_size comes first, because SQLite fixes it once the file has pages
        // and does not change it in WAL mode. Blob sizes vary with the row: row 1 has 1000 + 1
        // bytes, row 499 has 1499 and row 500 has 1000 again.
        const QString banco = dir.filePath(QStringLiteral("b.sqlite"));
        // More pages than the copy's page cache holds, so pages leave it as they come.
        criaBancoAlheio(banco, {QStringLiteral("PRAGMA page_size=%1").arg(pagina),
                                QStringLiteral("PRAGMA journal_mode=%1").arg(diario),
                                QStringLiteral("CREATE TABLE t (i INTEGER PRIMARY KEY, b BLOB)"),
                                QStringLiteral("CREATE INDEX t_b ON t (b)"),
                                QStringLiteral("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT "
                                               "i + 1 FROM c WHERE i < 3000) INSERT INTO t "
                                               "SELECT i, randomblob(1000) || zeroblob(i % 500) "
                                               "FROM c")});
        // Overwrites 64 bytes with 64 others, so the file keeps its size. With root page 3 and
        // pages of 4096 bytes, the damage starts at 2 * 4096 + 8 = 8200, right after an 8-byte
        // leaf header.
        if (estragado) {
            const qint64 raiz = valorNoArquivo(
                banco, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 't_b'"));
            QByteArray dados = conteudo(banco);
            dados.replace((raiz - 1) * pagina + 8, 64, QByteArray(64, '\xff'));
            gravaArquivo(banco, dados);
        }
        const QString conexao = QStringLiteral("aplicacao");
        const QString zst = dir.filePath(QStringLiteral("b.sqlite.zst"));
        // The sequence number 7 is read back from the finished file further down, to show that the
        // mark travels inside the copy.
        const MarcaCopia marca{7, QDateTime(QDate(2026, 12, 14), QTime(18, 0), Qt::UTC)};
        CopiaComprimida c;
        {
            // This connection stands for the running application and stays open during the copy.
            // Closing the last connection would move the WAL into the main file and take away what
            // the test is about.
            QSqlDatabase app = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexao);
            app.setDatabaseName(banco);
            QVERIFY(app.open());
            QSqlQuery q(app);
            // The damaged row gets no writes, since each insert into t would have to go through
            // the broken index t_b.
            if (!estragado) {
                // Committed pages that stay in the WAL while this connection is open.
                QVERIFY(q.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")));
                // Adds rows 3001 to 3500, that is 500 more, which brings the committed total to
                // 3500.
                QVERIFY2(q.exec(QStringLiteral(
                             "WITH RECURSIVE c(i) AS (SELECT 3001 UNION ALL SELECT i + 1 FROM c "
                             "WHERE i < 3500) INSERT INTO t SELECT i, randomblob(300) FROM c")),
                         qPrintable(q.lastError().text()));
                // This pending write stops no reader. In WAL mode readers keep their snapshot, and
                // in rollback-journal mode a small open transaction holds only a reserved lock,
                // which still lets others read.
                QVERIFY(app.transaction());
                QVERIFY(q.exec(QStringLiteral("INSERT INTO t VALUES (9999, 'nao gravado')")));
            }
            // The namespace is needed: inside this class the plain name means the test itself.
            c = backupravelo::copiaComprimida(banco, zst, quadroMarca(marca));
            if (!estragado)
                QVERIFY(app.rollback());
        }
        QSqlDatabase::removeDatabase(conexao);
        const QString plana = dir.filePath(QStringLiteral("plana.sqlite"));
        const QString expandida = dir.filePath(QStringLiteral("expandida.sqlite"));
        // The plain copy is the reference. It is made after the rollback, and nothing was
        // committed since the compressed one, so both describe the same state.
        copiaBanco(banco, plana);
        descomprime(zst, expandida);

        // Damage does not make the call throw: the copy is still written and problema carries the
        // finding, so the caller has to look at it.
        QCOMPARE(c.problema.isEmpty(), !estragado);
        QCOMPARE(modo(zst), 0600);
        // The reported size is that of the whole file on disk, with the mark counted in.
        QCOMPARE(c.bytesComprimido, QFileInfo(zst).size());
        // A copy without a mark falls back to a default MarcaCopia and fails the comparison, where
        // reading an empty optional would be undefined.
        QCOMPARE(leMarca(zst).value_or(MarcaCopia{}).sequencia, 7);
        const QByteArray e = conteudo(expandida);
        const QByteArray p = conteudo(plana);
        QCOMPARE(c.bytesBanco, qint64(e.size()));
        QCOMPARE(e.size(), p.size());
        // Past the header of page 1 (the copy's own counters), every byte as
        // the snapshot has it; the header says rollback journal (1), not WAL (2).
        QVERIFY(e.mid(100) == p.mid(100));
        // Bytes 18 and 19 of an SQLite header are the write and read format versions. With 1 in
        // both, the expanded file opens on its own and needs no -wal beside it.
        QCOMPARE(int(e[18]), 1);
        QCOMPARE(int(e[19]), 1);
        if (!estragado) {
            QCOMPARE(problemaIntegridade(expandida), QString());
            // 3000 rows from the creation and 500 from the WAL; the uncommitted row 9999 is not
            // among them.
            QCOMPARE(valorNoArquivo(expandida, QStringLiteral("SELECT COUNT(*) FROM t")), 3500);
        }
    }

    // The check runs beside the copy on a connection of its own only when
    // both read the same snapshot. A commit that comes between the two
    // starts (here one that removes the damage the copy holds, or adds a
    // row) leaves the check on the copy's snapshot: a damaged copy is still
    // told, and the copy holds the state it was started on.
    void checagemNoInstantaneoDaCopia_data() {
        // In the first row the live file becomes sound while the copy is running; in the second it
        // gains a row. A check that looked at the live file would miss the damage in the first
        // case.
        QTest::addColumn<bool>("estragado");
        QTest::newRow("dano desfeito entre as conexoes") << true;
        QTest::newRow("linha gravada entre as conexoes") << false;
    }
    void checagemNoInstantaneoDaCopia() {
        QFETCH(bool, estragado);
        QTemporaryDir dir;
        const QString banco = dir.filePath(QStringLiteral("b.sqlite"));
        // WAL mode is essential here. The hook commits while the copy has its read transaction
        // open, and in rollback-journal mode that commit would be blocked by the reader.
        QStringList comandos{QStringLiteral("PRAGMA journal_mode=WAL"),
                             QStringLiteral("CREATE TABLE t (i INTEGER PRIMARY KEY, b BLOB)"),
                             QStringLiteral("CREATE INDEX t_b ON t (b)"),
                             QStringLiteral("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT "
                                            "i + 1 FROM c WHERE i < 3000) INSERT INTO t "
                                            "SELECT i, randomblob(200) FROM c")};
        // The index's stored definition no longer matches its entries.
        if (estragado)
            comandos << QStringLiteral("PRAGMA writable_schema=ON")
                     << QStringLiteral("UPDATE sqlite_master SET sql = 'CREATE INDEX t_b ON t "
                                       "(i)' WHERE name = 't_b'");
        // For the damaged row, writable_schema lets the UPDATE change the index's text without
        // rebuilding it. The entries still hold column b while the definition now says i, which an
        // integrity check reports.
        criaBancoAlheio(banco, comandos);
        // Confirms the starting point: the file is damaged, or sound, before any copy is made.
        QCOMPARE(problemaIntegridade(banco).isEmpty(), !estragado);

        const QString conexao = QStringLiteral("escritor");
        const QString zst = dir.filePath(QStringLiteral("b.sqlite.zst"));
        CopiaComprimida c;
        // Counts the commits made from the hook. Without it, a hook that was not called or whose
        // statement failed would let the test pass having shown nothing.
        int gravacoes = 0;
        {
            QSqlDatabase app = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexao);
            app.setDatabaseName(banco);
            QVERIFY(app.open());
            // At InstantaneoAberto the copy has fixed its snapshot and the separate check has not
            // started yet. DROP INDEX removes the damage from the live file; the INSERT adds row
            // 9999.
            defineGancho([&](Passo p) {
                QSqlQuery q(app);
                if (p == Passo::InstantaneoAberto &&
                    q.exec(estragado ? QStringLiteral("DROP INDEX t_b")
                                     : QStringLiteral("INSERT INTO t VALUES (9999, 'depois')")))
                    ++gravacoes;
            });
            // The hook holds references to app and gravacoes, and app ends with this block. The
            // guard clears the hook even when the copy throws, so no later step can call it with a
            // dead reference.
            const auto semGancho = qScopeGuard([] { defineGancho({}); });
            c = backupravelo::copiaComprimida(banco, zst, QByteArray());
        }
        QSqlDatabase::removeDatabase(conexao);
        QCOMPARE(gravacoes, 1);
        QCOMPARE(problemaIntegridade(banco), QString()); // the live file after the commit

        const QString expandida = dir.filePath(QStringLiteral("expandida.sqlite"));
        descomprime(zst, expandida);
        // The expanded file answers as the database did when the copy began, whatever the live
        // file says by now.
        QCOMPARE(problemaIntegridade(expandida).isEmpty(), !estragado);
        QCOMPARE(c.problema.isEmpty(), !estragado);
        // 3000 in both rows: the 9999 committed during the copy is not in it.
        QCOMPARE(valorNoArquivo(expandida, QStringLiteral("SELECT COUNT(*) FROM t")), 3000);
    }

    // caso picks what is done to a good copy: nothing, a damaged index page, text in place of a
    // database, or no file at all.
    void integridade_data() {
        QTest::addColumn<int>("caso");
        QTest::addColumn<bool>("sadio");
        QTest::newRow("banco sadio") << 0 << true;
        QTest::newRow("pagina de indice estragada") << 1 << false;
        QTest::newRow("texto qualquer") << 2 << false;
        QTest::newRow("arquivo ausente") << 3 << false;
    }
    void integridade() {
        QFETCH(int, caso);
        QFETCH(bool, sadio);
        Ambiente amb;
        amb.abreMD();
        // The rows fill the name index, so its root page has cell pointers for the damage to hit.
        for (int i = 0; i < 300; ++i)
            insereCliente(QStringLiteral("CLIENTE %1").arg(i));
        const QString arquivo = amb.pasta() + QStringLiteral("/teste.sqlite");
        // The damage is done to a copy taken with copiaBanco, so the database that amb holds open
        // is left alone.
        copiaBanco(db::Connection::databaseFile(amb.pastaBanco()), arquivo);
        if (caso == 1) {
            // Scribble over the cell pointers of the name index's root page.
            const qint64 raiz = valorNoArquivo(
                arquivo, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = "
                                        "'CadClientes_Nome'"));
            const qint64 pagina = valorNoArquivo(arquivo, QStringLiteral("PRAGMA page_size"));
            // valorNoArquivo gives -1 on failure, which this check catches. It also rules out page
            // 1, whose first 100 bytes are the file header and not an index page.
            QVERIFY(raiz > 1 && pagina > 0);
            QByteArray dados = conteudo(arquivo);
            dados.replace((raiz - 1) * pagina + 8, 64, QByteArray(64, '\xff'));
            gravaArquivo(arquivo, dados);
        } else if (caso == 2) {
            gravaArquivo(arquivo, QByteArray("isto não é um banco de dados").repeated(200));
        } else if (caso == 3) {
            QFile::remove(arquivo);
        }
        // problemaIntegridade answers with a text in all the bad cases. A missing file is reported
        // in the same way and not thrown as an exception.
        QCOMPARE(problemaIntegridade(arquivo).isEmpty(), sadio);
    }

    // The rows cover an empty input, a very repetitive one and one of 3 * 1024 * 1024 + 17 =
    // 3145745 bytes. That length is odd, so no buffer of an even size divides it and the last read
    // is a short one.
    void compressao_data() {
        QTest::addColumn<QByteArray>("dados");
        QTest::newRow("vazio") << QByteArray();
        QTest::newRow("texto") << QByteArray("Ravelo Móveis e Decorações\n").repeated(1000);
        QByteArray aleatorio(3 * 1024 * 1024 + 17, Qt::Uninitialized);
        // Fills the array with bytes that look random but are the same in each run. The product
        // wraps at 32 bits: for i = 1, 2654435761 >> 13 is 324027, whose low byte is 187.
        for (int i = 0; i < aleatorio.size(); ++i)
            aleatorio[i] = char((i * 2654435761u) >> 13);
        QTest::newRow("varios blocos") << aleatorio;
    }
    void compressao() {
        QFETCH(QByteArray, dados);
        QTemporaryDir dir;
        const QString origem = dir.path() + QStringLiteral("/o");
        const QString zst = dir.path() + QStringLiteral("/o.zst");
        const QString volta = dir.path() + QStringLiteral("/volta");
        gravaArquivo(origem, dados);
        // Besides the round trip, the two sizes returned must match the input's length and the
        // size of the file on disk; for the empty row bytesOriginal is 0.
        const Compressao c = comprime(origem, zst);
        QCOMPARE(c.bytesOriginal, qint64(dados.size()));
        QCOMPARE(c.bytesComprimido, QFileInfo(zst).size());
        descomprime(zst, volta);
        QCOMPARE(conteudo(volta), dados);
    }

    // A copy that was cut short or altered never expands into a file.
    void compressaoDanificada_data() {
        // The cases stand for a transfer that stopped early, a changed byte, an empty file and a
        // file that was not compressed at all.
        QTest::addColumn<int>("caso");
        QTest::newRow("cortado") << 0;
        QTest::newRow("byte trocado") << 1;
        QTest::newRow("vazio") << 2;
        QTest::newRow("nao e zstd") << 3;
    }
    void compressaoDanificada() {
        QFETCH(int, caso);
        QTemporaryDir dir;
        const QString origem = dir.path() + QStringLiteral("/o");
        const QString zst = dir.path() + QStringLiteral("/o.zst");
        const QString volta = dir.path() + QStringLiteral("/volta");
        QByteArray dados;
        // Long text made of many different numbers, so the compressed file stays large enough to
        // cut or alter in its middle.
        for (int i = 0; i < 200000; ++i)
            dados += QByteArray::number(i * 7919);
        gravaArquivo(origem, dados);
        comprime(origem, zst);
        QByteArray z = conteudo(zst);
        // Cutting removes the last third: of 900 bytes, 600 stay. The changed byte has one bit
        // flipped (0x40) at the middle. The last case writes the first 5000 bytes of the plain
        // data, which do not begin like a zstd frame.
        if (caso == 0)
            z.chop(z.size() / 3);
        else if (caso == 1)
            z[z.size() / 2] = char(z[z.size() / 2] ^ 0x40);
        else if (caso == 2)
            z.clear();
        else
            z = dados.left(5000);
        gravaArquivo(zst, z);
        // A flipped bit may still decode into wrong bytes, so an error from the decoder is not the
        // only way a bad file shows. In every case the call must throw and leave no partly
        // expanded file.
        QVERIFY_THROWS_EXCEPTION(Erro, descomprime(zst, volta));
        QVERIFY(!QFile::exists(volta));
        // confereComprimido writes no file and gets the expected size as an argument; it has to
        // refuse the same four files.
        QVERIFY_THROWS_EXCEPTION(Erro, confereComprimido(zst, dados.size()));
    }

    void nomesDasCopias() {
        // One-digit parts get a leading zero, so 9:05:03 becomes 090503. With fixed widths the
        // names sort by date as plain text.
        const QDateTime momento(QDate(2026, 12, 7), QTime(9, 5, 3));
        QCOMPARE(nomeCopia(momento), QStringLiteral("Ravelo-2026-12-07-090503.sqlite.zst"));
        QVERIFY(ehNomeCopia(nomeCopia(momento)));
        QVERIFY(!ehNomeCopia(QStringLiteral("ConfigBackup.ini")));
        // The tool's unfinished files carry a suffix after a full copy name. They must not count
        // as copies, and neither must a name without a time.
        QVERIFY(!ehNomeCopia(QStringLiteral("Ravelo-2026-12-07-090503.sqlite.zst.parcial")));
        QVERIFY(!ehNomeCopia(QStringLiteral("Ravelo-2026-12-07.sqlite.zst")));
    }

    // Only the oldest dated copies go; other files in the folder stay.
    void rotacao_data() {
        // manter is the limit and restam the number expected to stay. A limit of zero is treated
        // as one, so the newest copy is kept.
        QTest::addColumn<int>("existentes");
        QTest::addColumn<int>("manter");
        QTest::addColumn<int>("restam");
        QTest::newRow("menos que o limite") << 3 << 30 << 3;
        QTest::newRow("no limite") << 5 << 5 << 5;
        QTest::newRow("acima do limite") << 8 << 5 << 5;
        QTest::newRow("limite zero guarda uma") << 4 << 0 << 1;
    }
    void rotacao() {
        QFETCH(int, existentes);
        QFETCH(int, manter);
        QFETCH(int, restam);
        QTemporaryDir dir;
        QStringList nomes;
        // Created out of date order: the mark, not the file's time, decides.
        for (int i = existentes - 1; i >= 0; --i) {
            // i = 0 is the oldest, with mark 1. Files are written from the newest down while
            // prepend keeps nomes in ascending order, so file times and marks run in opposite
            // directions.
            const QDateTime quando(QDate(2026, 1, 1).addDays(i), QTime(8, 0));
            const QString nome = nomeCopia(quando);
            gravaArquivo(dir.filePath(nome), quadroMarca({i + 1, quando}) + "x");
            nomes.prepend(nome);
        }
        gravaArquivo(dir.filePath(QStringLiteral("ConfigBackup.ini")), "[BancoDados]\n");
        gravaArquivo(dir.filePath(QStringLiteral("anotacoes.txt")), "x");
        const QStringList removidos = removeCopiasAntigas(dir.path(), manter);
        // The removed names are returned oldest first. With 8 copies and a limit of 5, three go:
        // nomes 0 to 2 are removed and 3 to 7 stay.
        QCOMPARE(removidos, nomes.mid(0, existentes - restam));
        QCOMPARE(copiasNaPasta(dir.path()), nomes.mid(existentes - restam));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("ConfigBackup.ini"))));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("anotacoes.txt"))));
    }

    // The order of making decides, never the date in a name: a clock set back
    // or a copy dated in the future never gets this run's copy deleted. Files
    // the tool did not make (no mark, a symbolic link) are never touched.
    void rotacaoPelaOrdemFeita_data() {
        QTest::addColumn<QList<QDateTime>>("anteriores"); // runs before, in order
        QTest::addColumn<QDateTime>("agora");
        QTest::addColumn<QList<int>>("restam"); // indexes into anteriores; this run always stays
        const auto dia = [](int d) { return QDateTime(QDate(2026, 12, d), QTime(18, 0)); };
        // Runs dated 20, 21 and 22 are followed by one dated 10, with a limit of 3. Going by
        // dates, the new copy would be the oldest and be deleted. Going by the order of making,
        // the run of day 20 goes and indexes 1 and 2 stay beside the new one.
        QTest::newRow("relogio atrasado")
            << QList<QDateTime>{dia(20), dia(21), dia(22)} << dia(10) << QList<int>{1, 2};
        QTest::newRow("copia com data futura")
            << QList<QDateTime>{QDateTime(QDate(2030, 1, 1), QTime(8, 0)), dia(11), dia(12)}
            << dia(13) << QList<int>{1, 2};
        // The plain case for comparison: here the dates and the order of making agree, and the
        // result is the same.
        QTest::newRow("em ordem") << QList<QDateTime>{dia(1), dia(2), dia(3)} << dia(4)
                                  << QList<int>{1, 2};
    }
    void rotacaoPelaOrdemFeita() {
        QFETCH(QList<QDateTime>, anteriores);
        QFETCH(QDateTime, agora);
        QFETCH(QList<int>, restam);
        Ambiente amb;
        amb.abreMD();
        insereCliente(QStringLiteral("CLIENTE"));
        QStringList feitos;
        for (const QDateTime& quando : anteriores) {
            // With a limit of 3 the earlier runs delete nothing. The run made below is the fourth
            // and has to remove exactly one, feitos[0].
            OpcoesBackup o = opcoesEm(amb, quando);
            o.copiasMantidas = 3;
            const ResultadoBackup r = executaBackup({amb.pastaBanco(), std::nullopt}, o);
            QVERIFY2(r.realizado, qPrintable(r.motivo));
            feitos << nomeCopia(quando);
        }
        // A user's file and a symbolic link (to a real copy) under copies' names.
        const QDir pasta(amb.raiz() + QStringLiteral("/Backup"));
        // Both names are dated 2020, older than any copy made here, so a rotation that trusted
        // names would delete these two first.
        const QString doUsuario = nomeCopia(QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
        gravaArquivo(pasta.filePath(doUsuario), "planilha do escritorio");
        const QString ligacao = nomeCopia(QDateTime(QDate(2020, 1, 2), QTime(0, 0)));
        QVERIFY(QFile::link(pasta.filePath(feitos.first()), pasta.filePath(ligacao)));

        OpcoesBackup o = opcoesEm(amb, agora);
        o.copiasMantidas = 3;
        const ResultadoBackup r = executaBackup({amb.pastaBanco(), std::nullopt}, o);
        QVERIFY2(r.realizado, qPrintable(r.motivo));
        QVERIFY(QFile::exists(r.arquivo));
        QStringList esperadas{nomeCopia(agora)};
        for (int i : restam)
            esperadas << feitos[i];
        // copiasPropriasNaPasta must list neither the user's file, which has no mark, nor the
        // link, although both are named like copies.
        QStringList proprias;
        for (const CopiaPropria& c : copiasPropriasNaPasta(pasta.path()))
            proprias << c.nome;
        // Both lists are sorted because only the set of remaining copies matters here, not the
        // order in which they are listed.
        esperadas.sort();
        proprias.sort();
        QCOMPARE(proprias, esperadas);
        QCOMPARE(conteudo(pasta.filePath(doUsuario)), QByteArray("planilha do escritorio"));
        // The link points to feitos.first(), which this run has removed. QFile::exists follows
        // links and would answer false, so the test asks about the link itself.
        QVERIFY(QFileInfo(pasta.filePath(ligacao)).isSymLink());
    }

    // Every file a run makes holds the clients: owner-only from the start.
    // A run cut short leaves its partial files; the next run removes them
    // and only them.
    void restosDeExecucaoInterrompida_data() {
        // Two points at which a run can die: the copy written but not yet finished as a compressed
        // file, and the compressed file done but not yet under its final name.
        QTest::addColumn<int>("passo");
        QTest::newRow("copia gravada") << int(Passo::CopiaGravada);
        QTest::newRow("comprimido feito") << int(Passo::ComprimidoFeito);
    }
    void restosDeExecucaoInterrompida() {
        QFETCH(int, passo);
        // With this mask, files made in the usual way would be 0644 and folders 0755. The 0600 and
        // 0700 found below must then come from modes the tool sets itself.
        const mode_t antes = ::umask(022);
        Ambiente amb;
        amb.abreMD();
        insereCliente(QStringLiteral("CLIENTE"));
        const QDateTime primeiro(QDate(2026, 12, 14), QTime(18, 0));
        const OpcoesBackup o1 = opcoesEm(amb, primeiro);
        const QDir pasta(o1.pastaBackup);
        const QString instantaneo = pasta.filePath(nomeCopia(primeiro) + ".sqlite-parcial");
        const QString comprimido = pasta.filePath(nomeCopia(primeiro) + ".parcial");
        // 42 proves that the child died at the chosen step and neither finished nor failed
        // earlier, either of which would leave other files behind.
        QCOMPARE(emFilho([&] {
                     morreEm(Passo(passo));
                     executaBackup({amb.pastaBanco(), std::nullopt}, o1);
                 }),
                 42);
        // Checked on the remains of the dead run: the files must be private while they are being
        // written, not only once a run has finished.
        QCOMPARE(modo(pasta.path()), 0700);
        QCOMPARE(modo(comprimido), 0600);
        // No uncompressed snapshot is ever written; one left by an earlier
        // version goes as well.
        QVERIFY(!QFile::exists(instantaneo));
        // Planted by hand under the name of the interrupted run. The notes file next to it ends in
        // .parcial too, but it does not begin with a copy's name and has to stay.
        gravaArquivo(instantaneo, "instantaneo de versao anterior");
        gravaArquivo(pasta.filePath(QStringLiteral("notas.parcial")), "do usuario");

        // A minute later the run has another copy name (180100 instead of 180000), so it must
        // recognise remains that do not belong to its own name.
        const OpcoesBackup o2 = opcoesEm(amb, primeiro.addSecs(60));
        const ResultadoBackup r = executaBackup({amb.pastaBanco(), std::nullopt}, o2);
        ::umask(antes);
        QVERIFY2(r.realizado, qPrintable(r.motivo));
        QStringList restam = pasta.entryList(QDir::Files);
        restam.sort();
        QCOMPARE(restam, QStringList({nomeCopia(o2.momento), QStringLiteral("notas.parcial")}));
        QCOMPARE(modo(r.arquivo), 0600);
    }

    // One run at a time: while another holds the lock the run is refused in
    // plain words and nothing of the other run's files is touched.
    void execucaoSimultanea() {
        Ambiente amb;
        amb.abreMD();
        insereCliente(QStringLiteral("CLIENTE"));
        const OpcoesBackup o = opcoesEm(amb, QDateTime(QDate(2026, 12, 14), QTime(18, 0)));
        // The folder is made here because the lock and the planted file need it before the first
        // run could create it.
        QVERIFY(criaPastaPrivada(o.pastaBackup));
        // This is the very name an unfinished file of this run would have, so a cleanup done
        // before taking the lock would delete it.
        const QString parcial = o.pastaBackup + QLatin1Char('/') + nomeCopia(o.momento) +
                                QStringLiteral(".sqlite-parcial");
        gravaArquivo(parcial, "em andamento");
        {
            // The lock is held by the test's own process, so the refusal has to work between two
            // holders inside one process as well as between two programs.
            const Trava outra(o.pastaBackup);
            const ResultadoBackup r = executaBackup({amb.pastaBanco(), std::nullopt}, o);
            QVERIFY(!r.realizado);
            QVERIFY2(r.motivo.startsWith(QStringLiteral("Já há um backup")), qPrintable(r.motivo));
            QCOMPARE(conteudo(parcial), QByteArray("em andamento"));
            // Taking the lock directly fails with an exception, while executaBackup above turns
            // the same situation into a result with realizado false and a reason.
            QVERIFY_THROWS_EXCEPTION(Falha, Trava{o.pastaBackup});
        }
        // The lock went with the block above, so the same options now succeed: a refused run
        // leaves nothing that hinders the next.
        const ResultadoBackup r = executaBackup({amb.pastaBanco(), std::nullopt}, o);
        QVERIFY2(r.realizado, qPrintable(r.motivo));
    }

    void enderecos_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("diretorio");
        QTest::addColumn<QString>("url");
        const QString n = QStringLiteral("c.zst");
        QTest::newRow("so o nome") << "ftp.ravelo.com.br"
                                   << ""
                                   << "ftp://ftp.ravelo.com.br/c.zst";
        QTest::newRow("com porta e pasta") << "127.0.0.1:2121"
                                           << "backup/diario"
                                           << "ftp://127.0.0.1:2121/backup/diario/c.zst";
        // Backslashes count as slashes and the outer ones are dropped, so this folder stays
        // relative to the login folder. Accents are encoded byte by byte from UTF-8: ó becomes
        // %C3%B3, and the space %20.
        QTest::newRow("pasta com barras e espacos") << "h"
                                                    << "\\Cópias Ravelo\\"
                                                    << "ftp://h/C%C3%B3pias%20Ravelo/c.zst";
        // In an FTP address the path starts at the login folder. An absolute folder needs the
        // encoded slash %2F as its first segment, or the server would look for srv below the
        // user's folder.
        QTest::newRow("pasta absoluta") << "h"
                                        << "/srv/copias"
                                        << "ftp://h/%2F/srv/copias/c.zst";
        QTest::newRow("ftp explicito") << "ftp://h"
                                       << "b"
                                       << "ftp://h/b/c.zst";
        QTest::newRow("ftps implicito") << "ftps://h:990"
                                        << ""
                                        << "ftps://h:990/c.zst";
        // SFTP is the other way round: the path in the address is absolute, so a relative folder
        // needs /~/ in front and an absolute one is written as it is. The scheme is accepted in
        // capitals too.
        QTest::newRow("sftp na pasta do usuario") << "sftp://h"
                                                  << "b"
                                                  << "sftp://h/~/b/c.zst";
        QTest::newRow("sftp absoluto") << "SFTP://h"
                                       << "/srv/b"
                                       << "sftp://h/srv/b/c.zst";
        // A folder inside the host address comes first and the configured folder is put below it:
        // base, then b.
        QTest::newRow("pasta do endereco") << "ftp://h/base"
                                           << "b"
                                           << "ftp://h/base/b/c.zst";
        // Unencoded, # would begin a fragment and ? a query, and the rest of the folder's name
        // would be lost.
        QTest::newRow("sinais na pasta") << "h"
                                         << "a#b?c"
                                         << "ftp://h/a%23b%3Fc/c.zst";
        Q_UNUSED(n);
    }
    void enderecos() {
        QFETCH(QString, host);
        QFETCH(QString, diretorio);
        QFETCH(QString, url);
        // The first two fields, user and password, are left empty, as none of the expected
        // addresses contains them.
        QCOMPARE(QString::fromUtf8(urlDestino({{}, {}, host, diretorio}, QStringLiteral("c.zst"))),
                 url);
    }

    // These must throw and not be repaired: no host, a scheme that is not for copies, a user and
    // password inside the address, and a folder that climbs above its start with "..".
    void enderecosInvalidos_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("diretorio");
        QTest::newRow("vazio") << ""
                               << "";
        QTest::newRow("outro protocolo") << "http://h"
                                         << "";
        QTest::newRow("usuario no endereco") << "ftp://eu:segredo@h"
                                             << "";
        QTest::newRow("subir de pasta") << "h"
                                        << "../../etc";
    }
    void enderecosInvalidos() {
        QFETCH(QString, host);
        QFETCH(QString, diretorio);
        QVERIFY_THROWS_EXCEPTION(Erro, urlDestino({{}, {}, host, diretorio}, QStringLiteral("c")));
    }

    // Upload to a real FTP server on loopback, verified by size; every
    // failure is an exception with a one-line reason.
    void envio_data() {
        // servidorTls says what the server offers and esquema what the client asks for. The
        // expected outcome follows from the two together, from the trust in the certificate and
        // from the password.
        QTest::addColumn<bool>("servidorTls");
        QTest::addColumn<QString>("esquema"); // prefix of the host
        QTest::addColumn<bool>("confiaNoCertificado");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<bool>("enviado");
        QTest::addColumn<QString>("inicio"); // of the reason, in plain words
        // The right password contains '@', ':' and '/', which divide the parts of an address. The
        // login works only if they reach the server as part of the password.
        QTest::newRow("FTPS") << true << "" << true << "s3nh@:/x" << true << "";
        QTest::newRow("FTP simples pedido")
            << false << "ftp://" << false << "s3nh@:/x" << true << "";
        QTest::newRow("sem TLS no servidor") << false << "" << false << "s3nh@:/x" << false
                                             << "O servidor de cópias não aceita conexão segura";
        // The server offers TLS but its certificate is not given to the client, so the upload has
        // to stop in spite of the right password.
        QTest::newRow("certificado desconhecido")
            << true << "" << false << "s3nh@:/x" << false
            << "O certificado do servidor de cópias não é confiável";
        QTest::newRow("senha errada") << true << "" << true << "errada" << false
                                      << "O servidor de cópias recusou o usuário ou a senha";
    }
    void envio() {
        QFETCH(bool, servidorTls);
        QFETCH(QString, esquema);
        QFETCH(bool, confiaNoCertificado);
        QFETCH(QString, senha);
        QFETCH(bool, enviado);
        QFETCH(QString, inicio);
        ServidorFtp servidor(QStringLiteral("ravelo"), QStringLiteral("s3nh@:/x"), servidorTls);
        QTemporaryDir dir;
        const QString local = dir.filePath(QStringLiteral("Ravelo-2026-12-15-080000.sqlite.zst"));
        QByteArray dados;
        // The pattern repeats every 251 bytes, which divides no power of two. A block lost,
        // doubled or swapped on the way therefore shows up in the comparison.
        for (int i = 0; i < 300000; ++i)
            dados += char(i % 251);
        gravaArquivo(local, dados);
        OpcoesEnvio opcoes;
        opcoes.tempoConexaoSeg = 10;
        if (confiaNoCertificado)
            opcoes.certificadosCA = servidor.certificado();
        const DestinoHost destino{QStringLiteral("ravelo"), senha, esquema + servidor.endereco(),
                                  QStringLiteral("copias/ravelo")};
        // The test does not create copias/ravelo on the server, so a successful upload has to make
        // the missing folders.
        const QString remoto =
            servidor.pasta() + QStringLiteral("/copias/ravelo/Ravelo-2026-12-15-080000.sqlite.zst");
        if (enviado) {
            enviaArquivo(destino, local, opcoes);
            QCOMPARE(conteudo(remoto), dados);
        } else {
            // QFAIL returns from the test and throws nothing, so the handler sees only what
            // enviaArquivo throws. Any type other than Erro would escape and fail the test.
            try {
                enviaArquivo(destino, local, opcoes);
                QFAIL("o envio deveria falhar");
            } catch (const Erro& e) {
                QVERIFY(!e.mensagem().contains(QLatin1Char('\n')));
                QVERIFY2(e.mensagem().startsWith(inicio), qPrintable(e.mensagem()));
                QVERIFY(e.mensagem().contains(QStringLiteral("Detalhe técnico: ")));
            }
            // A failed upload may leave an empty file of that name on the server, but none of the
            // data.
            QVERIFY(!QFile::exists(remoto) || conteudo(remoto).isEmpty());
        }
    }

    // A server that takes the connection and never answers: the upload gives
    // up after the no-answer limit and says so.
    void envioServidorMudo() {
        // The system completes connections for a listening socket even when the program does not
        // accept them. The connection thus succeeds and only the wait for an answer can run out.
        QTcpServer mudo; // listening, never served: the system still accepts
        QVERIFY(mudo.listen(QHostAddress::LocalHost));
        QTemporaryDir dir;
        const QString local = dir.filePath(QStringLiteral("c.zst"));
        gravaArquivo(local, "dados");
        OpcoesEnvio opcoes;
        // Both limits are set to 2 seconds, so that the test ends quickly. The expected words are
        // about a server that stopped responding, not one that could not be reached.
        opcoes.tempoConexaoSeg = 2;
        opcoes.tempoSemDadosSeg = 2;
        try {
            enviaArquivo({QStringLiteral("u"),
                          QStringLiteral("s"),
                          QStringLiteral("127.0.0.1:%1").arg(mudo.serverPort()),
                          {}},
                         local, opcoes);
            QFAIL("o envio deveria falhar");
        } catch (const Erro& e) {
            QVERIFY2(e.mensagem().startsWith(QStringLiteral("O servidor de cópias parou de "
                                                            "responder")),
                     qPrintable(e.mensagem()));
        }
    }

    // The host keeps as many copies as the computer; only names the tool
    // sent there are deleted, whatever else the host's folder holds.
    void rotacaoNoHost() {
        Ambiente amb;
        amb.abreMD();
        insereCliente(QStringLiteral("CLIENTE"));
        ServidorFtp servidor(QStringLiteral("ravelo"), QStringLiteral("segredo"), true);
        const QString remota = servidor.pasta() + QStringLiteral("/copias");
        QVERIFY(QDir().mkpath(remota));
        // Named exactly like a copy and older than the rest, but put there by somebody else. A
        // host rotation that went by names would delete it first.
        const QString alheia = nomeCopia(QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
        gravaArquivo(remota + QLatin1Char('/') + alheia, "de outra pessoa");
        gravaArquivo(remota + QStringLiteral("/leia-me.txt"), "x");
        const DestinoHost host{QStringLiteral("ravelo"), QStringLiteral("segredo"),
                               servidor.endereco(), QStringLiteral("copias")};
        QStringList feitos;
        // Four runs, dated 10 to 13 December, with a limit of 2: the copies of the 12th and 13th
        // must remain, which are feitos[2] and feitos[3].
        for (int i = 0; i < 4; ++i) {
            OpcoesBackup o = opcoesEm(amb, QDateTime(QDate(2026, 12, 10 + i), QTime(18, 0)));
            o.copiasMantidas = 2;
            o.envio.certificadosCA = servidor.certificado();
            const ResultadoBackup r = executaBackup({amb.pastaBanco(), host}, o);
            QVERIFY2(r.realizado, qPrintable(r.motivo));
            // A run can count as done and still carry a warning, so realizado alone would not show
            // that the work on the host went without trouble.
            QVERIFY2(r.aviso.isEmpty(), qPrintable(r.aviso));
            feitos << nomeCopia(o.momento);
        }
        QStringList noHost = QDir(remota).entryList(QDir::Files);
        noHost.sort();
        QStringList esperado = feitos.mid(2) << alheia << QStringLiteral("leia-me.txt");
        esperado.sort();
        QCOMPARE(noHost, esperado);
        QCOMPARE(conteudo(remota + QLatin1Char('/') + alheia), QByteArray("de outra pessoa"));
        // The local folder ends with the same two copies as the host.
        QCOMPARE(copiasNaPasta(amb.raiz() + QStringLiteral("/Backup")), feitos.mid(2));
    }

    void envioHostInalcancavel() {
        QTemporaryDir dir;
        const QString local = dir.filePath(QStringLiteral("c.zst"));
        gravaArquivo(local, "dados");
        OpcoesEnvio opcoes;
        // Only a ceiling: a refused connection comes back at once, so the test does not normally
        // wait these 5 seconds.
        opcoes.tempoConexaoSeg = 5;
        // Port 9 (discard) is closed on loopback: the connection is refused.
        QVERIFY_THROWS_EXCEPTION(
            Erro, enviaArquivo(
                      {QStringLiteral("u"), QStringLiteral("s"), QStringLiteral("127.0.0.1:9"), {}},
                      local, opcoes));
    }

    // The whole run without a host: a dated, compressed, sound copy, and the
    // oldest copies beyond the limit removed.
    void execucaoLocal() {
        Ambiente amb;
        amb.abreMD();
        insereCliente(QStringLiteral("CLIENTE A"));
        OpcoesBackup opcoes;
        opcoes.pastaBackup = amb.raiz() + QStringLiteral("/Backup");
        opcoes.copiasMantidas = 2;
        QStringList feitos;
        // The three moments are one second apart, which is the finest step a copy's name can show.
        // With a limit of 2 the first copy goes in the third run.
        for (int i = 0; i < 3; ++i) {
            opcoes.momento = QDateTime(QDate(2026, 12, 14), QTime(18, 0, i));
            const ResultadoBackup r = executaBackup({amb.pastaBanco(), std::nullopt}, opcoes);
            QVERIFY2(r.realizado, qPrintable(r.motivo));
            QCOMPARE(r.arquivo, opcoes.pastaBackup + QLatin1Char('/') + nomeCopia(opcoes.momento));
            feitos << nomeCopia(opcoes.momento);
        }
        // entryList sorts by name, which for these names is also date order. Comparing the full
        // list of files also shows that no partial file was left.
        QCOMPARE(QDir(opcoes.pastaBackup).entryList(QDir::Files), feitos.mid(1));
        const QString expandido = amb.pasta() + QStringLiteral("/expandido.sqlite");
        descomprime(opcoes.pastaBackup + QLatin1Char('/') + feitos.last(), expandido);
        QCOMPARE(problemaIntegridade(expandido), QString());
        QCOMPARE(nomesNoArquivo(expandido), QStringList{QStringLiteral("CLIENTE A")});
    }

    void execucaoSemBanco() {
        // amb.abreMD() is not called, so the database file has not been created when the run
        // starts.
        Ambiente amb;
        OpcoesBackup opcoes;
        opcoes.pastaBackup = amb.raiz() + QStringLiteral("/Backup");
        const ResultadoBackup r = executaBackup({amb.pastaBanco(), std::nullopt}, opcoes);
        QVERIFY(!r.realizado);
        QVERIFY(r.motivo.contains(QStringLiteral("não existe")));
        // A run refused for lack of a database leaves no file behind, finished or partial. The
        // list is also empty when the folder was not created.
        QCOMPARE(QDir(opcoes.pastaBackup).entryList(QDir::Files), QStringList());
    }

    // Back up, change the data, restore: the data of the copy is back and the
    // replaced database is kept aside.
    void restauracao() {
        Ambiente amb;
        amb.abreMD();
        insereCliente(QStringLiteral("ANTES"));
        OpcoesBackup opcoes;
        opcoes.pastaBackup = amb.raiz() + QStringLiteral("/Backup");
        const ResultadoBackup r = executaBackup({amb.pastaBanco(), std::nullopt}, opcoes);
        QVERIFY2(r.realizado, qPrintable(r.motivo));
        // Committed after the copy: it must be missing from the restored database and present in
        // the one kept aside.
        insereCliente(QStringLiteral("DEPOIS"));

        // Refused while the application holds the database; nothing changes.
        QVERIFY(bancoEmUso(db::Connection::databaseFile(amb.pastaBanco())));
        // The copy itself is good, so the open connection is the reason for the refusal. The next
        // check shows that it comes before anything is moved.
        QVERIFY_THROWS_EXCEPTION(Erro, restauraCopia(r.arquivo, amb.pastaBanco()));
        QCOMPARE(
            QDir(amb.pastaBanco()).entryList({QStringLiteral("Ravelo-anterior*")}, QDir::Files),
            QStringList());
        amb.fechaMD();

        const QString banco = db::Connection::databaseFile(amb.pastaBanco());
        // The moment passed in goes into the name of the database moved aside, which makes the
        // returned path predictable.
        const QString deLado = restauraCopia(r.arquivo, amb.pastaBanco(),
                                             QDateTime(QDate(2026, 12, 15), QTime(10, 20, 30)));
        QCOMPARE(deLado,
                 amb.pastaBanco() + QStringLiteral("/Ravelo-anterior-2026-12-15-102030.sqlite"));
        QCOMPARE(nomesNoArquivo(banco), QStringList{QStringLiteral("ANTES")});
        QCOMPARE(nomesNoArquivo(deLado),
                 QStringList({QStringLiteral("ANTES"), QStringLiteral("DEPOIS")}));
        // A WAL left over from the replaced database must not lie beside the restored one, where
        // SQLite would look at it as the file's own.
        QVERIFY(!QFile::exists(banco + QStringLiteral("-wal")));
        // The application opens the restored database and goes on.
        amb.abreMD();
        insereCliente(QStringLiteral("NOVO"));
    }

    void restauracaoDeCopiaDanificada() {
        Ambiente amb;
        amb.abreMD();
        insereCliente(QStringLiteral("ATUAL"));
        amb.fechaMD();
        const QString copia = amb.pasta() + QStringLiteral("/ruim.sqlite.zst");
        // The text is compressed correctly, so expanding it succeeds and the refusal has to come
        // from looking at the content.
        gravaArquivo(amb.pasta() + QStringLiteral("/ruim"), "nao e banco");
        comprime(amb.pasta() + QStringLiteral("/ruim"), copia);
        QVERIFY_THROWS_EXCEPTION(Erro, restauraCopia(copia, amb.pastaBanco()));
        QVERIFY_THROWS_EXCEPTION(
            Erro, restauraCopia(amb.pasta() + QStringLiteral("/ausente.zst"), amb.pastaBanco()));
        const QString banco = db::Connection::databaseFile(amb.pastaBanco());
        QCOMPARE(nomesNoArquivo(banco), QStringList{QStringLiteral("ATUAL")});
        // Neither refusal may leave a database moved aside or a partly prepared file under a
        // Ravelo- name.
        QCOMPARE(QDir(amb.pastaBanco()).entryList(QDir::Files).filter(QStringLiteral("Ravelo-")),
                 QStringList());
    }

    // A restored database is as private as a new one: into a new data root
    // the folder is made 0700; the file is 0600 there and in place.
    void restauracaoPrivada_data() {
        QTest::addColumn<bool>("pastaNova");
        QTest::newRow("pasta nova") << true;
        QTest::newRow("no lugar") << false;
    }
    void restauracaoPrivada() {
        QFETCH(bool, pastaNova);
        // The permissive mask makes the private modes checked below depend on the restore itself
        // and not on the environment.
        const mode_t antes = ::umask(022);
        Ambiente amb;
        amb.abreMD();
        insereCliente(QStringLiteral("DA COPIA"));
        const ResultadoBackup r = executaBackup({amb.pastaBanco(), std::nullopt},
                                                opcoesEm(amb, QDateTime::currentDateTime()));
        QVERIFY2(r.realizado, qPrintable(r.motivo));
        amb.fechaMD();
        // For the new root, three levels of folders are missing: nova, raiz and Banco. The
        // outermost is checked too, since the usual way of making parents would leave it open to
        // others.
        const QString pasta =
            pastaNova ? amb.pasta() + QStringLiteral("/nova/raiz/Banco") : amb.pastaBanco();
        // The current file is made 0644 first, so a restore that carried over the mode of the file
        // it replaces would fail the check for 0600.
        if (!pastaNova)
            QVERIFY(QFile::setPermissions(db::Connection::databaseFile(pasta),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                              QFile::ReadOther));
        restauraCopia(r.arquivo, pasta);
        ::umask(antes);
        if (pastaNova) {
            QCOMPARE(modo(pasta), 0700);
            QCOMPARE(modo(amb.pasta() + QStringLiteral("/nova")), 0700);
        }
        QCOMPARE(modo(db::Connection::databaseFile(pasta)), 0600);
        QCOMPARE(nomesNoArquivo(db::Connection::databaseFile(pasta)),
                 QStringList{QStringLiteral("DA COPIA")});
    }

    // Only a Ravelo database of a schema this program knows is restored; on
    // every refusal the current database stays where it is, untouched.
    void restauracaoRecusada_data() {
        // Rows go from a plainly foreign database to ones that look more and more like Ravelo's.
        // Some are given compressed and some plain, because restauraCopia takes both kinds.
        QTest::addColumn<QStringList>("comandos"); // empty: a real copy, made newer
        QTest::addColumn<bool>("comprimida");
        QTest::addColumn<QString>("inicio");
        const QString alheio = QStringLiteral("O arquivo escolhido não é uma cópia");
        QTest::newRow("banco de outro programa")
            << QStringList{"CREATE TABLE Pedidos (Id INTEGER, Total REAL)"} << false << alheio;
        // A table with a name that Ravelo uses is not enough to be accepted.
        QTest::newRow("outro programa com tabela Orcamento")
            << QStringList{"CREATE TABLE Orcamento (Numero INTEGER, Texto TEXT)"} << true << alheio;
        // Goes further: there is a version table with a plausible number, and only the columns of
        // Orcamento give the file away.
        QTest::newRow("com versao mas colunas alheias")
            << QStringList{"CREATE TABLE VersaoEsquema (Versao INTEGER NOT NULL PRIMARY KEY)",
                           "INSERT INTO VersaoEsquema VALUES (1)",
                           "CREATE TABLE Orcamento (Numero INTEGER, Texto TEXT)"}
            << false << alheio;
        // Setting user_version makes SQLite write its header page. The file is then a real
        // database without tables, where opening alone would leave it at zero bytes.
        QTest::newRow("banco vazio") << QStringList{"PRAGMA user_version = 1"} << false << alheio;
        QTest::newRow("esquema mais novo")
            << QStringList{} << true
            << QStringLiteral("A cópia foi feita por uma versão mais nova");
    }
    void restauracaoRecusada() {
        QFETCH(QStringList, comandos);
        QFETCH(bool, comprimida);
        QFETCH(QString, inicio);
        Ambiente amb;
        amb.abreMD();
        insereCliente(QStringLiteral("ATUAL"));
        const QString banco = db::Connection::databaseFile(amb.pastaBanco());
        QString candidato = amb.pasta() + QStringLiteral("/candidato.sqlite");
        if (comandos.isEmpty()) {
            copiaBanco(banco, candidato);
            // Takes a true copy of the current database and adds schema version 999, so the
            // version is the only thing wrong with it.
            criaBancoAlheio(candidato, {QStringLiteral("INSERT INTO VersaoEsquema VALUES (999)")});
        } else {
            criaBancoAlheio(candidato, comandos);
        }
        // Closed before the restore, or the attempt would be refused because the database is in
        // use and the candidate would not be judged at all.
        amb.fechaMD();
        if (comprimida) {
            comprime(candidato, candidato + QStringLiteral(".zst"));
            candidato += QStringLiteral(".zst");
        }
        // Read after the connection was closed, so that no later checkpoint can change the bytes
        // that are compared at the end.
        const QByteArray antes = conteudo(banco);
        try {
            restauraCopia(candidato, amb.pastaBanco());
            QFAIL("a cópia deveria ser recusada");
        } catch (const Erro& e) {
            QVERIFY2(e.mensagem().startsWith(inicio), qPrintable(e.mensagem()));
            QVERIFY(e.mensagem().contains(QStringLiteral("o banco atual continua em uso")));
        }
        QCOMPARE(conteudo(banco), antes);
        // Nothing was moved aside and no new file is left waiting, so the next start finds no
        // restore to finish.
        QCOMPARE(db::restauracao::afastados(amb.pastaBanco()), QStringList());
        QVERIFY(!QFile::exists(db::restauracao::arquivoNovo(amb.pastaBanco())));
        amb.abreMD();
        insereCliente(QStringLiteral("DEPOIS"));
    }

    // A restore killed at each point between its renames: the next start of
    // the application, or the tool's next run, finishes it; the data of the
    // copy is the database and no empty database is ever made.
    void restauracaoInterrompida_data() {
        QTest::addColumn<int>("passo");
        QTest::addColumn<bool>("pelaAplicacao");
        // Four points of death, each finished once by the application's start and once by the
        // tool's next run, make eight rows. The labels are built from both parts.
        for (const auto& [nome, p] :
             {std::pair{"registrada", Passo::RestauracaoRegistrada},
              std::pair{"banco afastado", Passo::BancoAfastado},
              std::pair{"companheiros afastados", Passo::CompanheirosAfastados},
              std::pair{"copia no lugar", Passo::CopiaNoLugar}}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, aplicacao").arg(QLatin1String(nome))))
                << int(p) << true;
            QTest::newRow(qPrintable(QStringLiteral("%1, ferramenta").arg(QLatin1String(nome))))
                << int(p) << false;
        }
    }
    void restauracaoInterrompida() {
        QFETCH(int, passo);
        QFETCH(bool, pelaAplicacao);
        Ambiente amb;
        amb.abreMD();
        insereCliente(QStringLiteral("DA COPIA"));
        const ResultadoBackup r =
            executaBackup({amb.pastaBanco(), std::nullopt},
                          opcoesEm(amb, QDateTime(QDate(2026, 12, 14), QTime(18, 0))));
        QVERIFY2(r.realizado, qPrintable(r.motivo));
        // Only the replaced database has this row, which tells the two files apart at the end.
        insereCliente(QStringLiteral("ATUAL"));
        // The database is closed before the fork, both because a restore is refused while it is
        // open and because SQLite connections must not be carried into a child process.
        amb.fechaMD();
        const QString banco = db::Connection::databaseFile(amb.pastaBanco());

        QCOMPARE(emFilho([&] {
                     morreEm(Passo(passo));
                     restauraCopia(r.arquivo, amb.pastaBanco(),
                                   QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
                 }),
                 42);
        // Opening the database is enough for the application to finish the restore; on the other
        // path executaBackup has to finish it before it makes its own copy.
        if (pelaAplicacao) {
            amb.abreMD();
            amb.fechaMD();
        } else {
            const ResultadoBackup r2 =
                executaBackup({amb.pastaBanco(), std::nullopt},
                              opcoesEm(amb, QDateTime(QDate(2026, 12, 15), QTime(9, 30))));
            QVERIFY2(r2.realizado, qPrintable(r2.motivo));
        }
        QCOMPARE(nomesNoArquivo(banco), QStringList{QStringLiteral("DA COPIA")});
        // The name has the moment of the killed restore, 09:00:00, although the tool finished the
        // work in a run dated 09:30. The name chosen at the start must have outlived the process.
        const QString afastado =
            amb.pastaBanco() + QStringLiteral("/Ravelo-anterior-2026-12-15-090000.sqlite");
        QCOMPARE(nomesNoArquivo(afastado),
                 QStringList({QStringLiteral("DA COPIA"), QStringLiteral("ATUAL")}));
        // The record and the prepared file must both be gone, or a later start would take the
        // restore for unfinished.
        QVERIFY(!QFile::exists(db::restauracao::arquivoRegistro(amb.pastaBanco())));
        QVERIFY(!QFile::exists(db::restauracao::arquivoNovo(amb.pastaBanco())));
    }

    // With a database moved aside and none under the database's name, the
    // start refuses to make an empty one and says where the data is.
    void inicioNaoCriaBancoVazio() {
        Ambiente amb;
        amb.abreMD();
        insereCliente(QStringLiteral("GUARDADO"));
        amb.fechaMD();
        const QString banco = db::Connection::databaseFile(amb.pastaBanco());
        const QString afastado =
            amb.pastaBanco() + QStringLiteral("/Ravelo-anterior-2026-12-15-090000.sqlite");
        // The rename is done by hand, so there is no record of a restore to finish. The start can
        // only notice the file lying aside.
        QVERIFY(QFile::rename(banco, afastado));
        try {
            amb.abreMD();
            QFAIL("um banco vazio foi aberto");
        } catch (const ErroBanco& e) {
            // The message has to name the file that was moved aside, since that is where the
            // user's data is.
            QVERIFY2(e.mensagem().contains(QStringLiteral("Ravelo-anterior-2026-12-15-090000")),
                     qPrintable(e.mensagem()));
        }
        // SQLite would create this file simply by opening the path, so the refusal has to come
        // before the database is opened.
        QVERIFY(!QFile::exists(banco));
        QCOMPARE(nomesNoArquivo(afastado), QStringList{QStringLiteral("GUARDADO")});
    }
};

RAVELO_TEST_MAIN(TesteBackupNucleo)
#include "tst_backupravelo_nucleo.moc"
