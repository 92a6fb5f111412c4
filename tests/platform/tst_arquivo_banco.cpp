/*
 * Checks a database file's permissions when it is created, then provokes failures on real files
 * and checks the error the database layer raises. Most tests open the database through Ambiente,
 * break something from outside (bytes on disk, free space, write access, a lock) and run the
 * failing step inside capturaErro, which turns the exception into a value. The cause and the text
 * of that value are then compared. Helpers fill and read the client table so that pages are really
 * written and read. Cases that need a mount or chattr skip themselves where the system refuses.
 */
#include "Ambiente.h"
#include "MontagemTmpfs.h"
#include "Principal.h"

#include "ArquivosPrivados.h"
#include "Erro.h"
#include "data/MD.h"
#include "db/Connection.h"
#include "db/Query.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <memory>
#include <sqlite3.h>

namespace {

constexpr QFile::Permissions kSoDono = QFile::ReadOwner | QFile::WriteOwner;
// A folder also needs the execute bit, since without it the owner could not reach the files
// inside: 0700 for folders against 0600 for files.
constexpr QFile::Permissions kPastaSoDono = kSoDono | QFile::ExeOwner;

QFile::Permissions permissoes(const QString& caminho) {
    // The user/group/other bits only (Qt adds the "User" bits of the caller).
    return QFileInfo(caminho).permissions() &
           (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
            QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
            QFile::ExeOther);
}

// Fills the client table with enough rows for several data pages.
void insereClientes(int n) {
    // The recursive part runs while i < n, so n rows come out, numbered 1 to n. The first row does
    // not depend on the condition, so even n = 0 inserts one. In SQLite '%.80c' repeats the letter
    // 80 times, so 3000 rows hold at least 240,000 bytes of addresses, more than 58 pages of 4096.
    db::Connection::execScript(
        kAliasRavelo,
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                       "%1) INSERT INTO CadClientes (Nome, Endereco) SELECT 'CLIENTE ' || i, "
                       "printf('%.80c', 'R') FROM n;")
            .arg(n));
}

// Reads every client row, as a search over the whole table does.
void leTudo() {
    db::Query q(nullptr, kAliasRavelo);
    // The sum of the lengths is what forces the table's own rows to be read; a bare COUNT(*) could
    // be answered from an index and miss a damaged data page.
    q.setSql({QStringLiteral("SELECT COUNT(*) AS N, SUM(LENGTH(Endereco)) AS T FROM CadClientes")});
    q.open();
}

// chattr +i on a file or folder for the life of the object.
class Imutavel {
public:
    explicit Imutavel(const QString& caminho) : m_caminho(caminho) {
        // An empty path runs no command and leaves m_ok false, so the destructor has nothing to
        // undo either.
        m_ok = !caminho.isEmpty() &&
               QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), caminho}) == 0;
    }
    ~Imutavel() {
        // The attribute has to come off before the temporary folder is removed, or the removal
        // fails. Declaring this object after the QTemporaryDir gives that order, also when a
        // failed check leaves the test early.
        if (m_ok)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_caminho});
    }
    bool ok() const { return m_ok; }

private:
    QString m_caminho;
    bool m_ok = false;
};

// Runs f and returns the ErroBanco it throws; any other exception passes through. If nothing is
// thrown, the placeholder text contains none of the words the tests look for, so a missing error
// fails the checks on the message.
template <typename F> ErroBanco capturaErro(F&& f) {
    try {
        f();
    } catch (const ErroBanco& e) {
        return e;
    }
    return ErroBanco(QStringLiteral("<nenhum erro>"));
}

} // namespace

// Database files: the common ways a file fails reach the user in Portuguese,
// naming the file; an unusable file is never taken for a new database.
class TesteArquivoBanco : public QObject {
    Q_OBJECT
private slots:
    void bancoNovoSoDoDono() {
        Ambiente amb;
        amb.abreMD();
        const QString arquivo = db::Connection::databaseFile(amb.pastaBanco());
        QCOMPARE(permissoes(amb.pastaBanco()), kPastaSoDono);
        QCOMPARE(permissoes(arquivo), kSoDono);
        insereClientes(1);
        // SQLite deletes the -wal and -shm files when the last connection closes, so they must be
        // checked after a write and before fechaMD.
        QVERIFY(QFileInfo::exists(arquivo + "-wal"));
        QCOMPARE(permissoes(arquivo + "-wal"), kSoDono);
        QCOMPARE(permissoes(arquivo + "-shm"), kSoDono);
        // Nothing of the creation is left beside it.
        QCOMPARE(QDir(amb.pastaBanco()).entryList({"*.criando*"}, QDir::Files), QStringList());
        amb.fechaMD();
        amb.abreMD(); // and it opens again as the same database
        leTudo();
    }

    void pastaPrivadaCriaCadaNivel() {
        QTemporaryDir dir;
        const QString pasta = dir.path() + QStringLiteral("/a/b");
        QVERIFY(criaPastaPrivada(pasta));
        QCOMPARE(permissoes(dir.path() + QStringLiteral("/a")), kPastaSoDono);
        QCOMPARE(permissoes(pasta), kPastaSoDono);
        QVERIFY(criaPastaPrivada(pasta)); // already there: fine
        // The result is an error text: empty means the file was created, and the second call on
        // the same path must return a non-empty one.
        QVERIFY(!criaArquivoPrivado(pasta + QStringLiteral("/f")).size());
        QCOMPARE(permissoes(pasta + QStringLiteral("/f")), kSoDono);
        QVERIFY(criaArquivoPrivado(pasta + QStringLiteral("/f")).size()); // never over a file
    }

    void arquivoVazioNaoEBancoNovo() {
        Ambiente amb;
        QDir().mkpath(amb.pastaBanco());
        const QString arquivo = db::Connection::databaseFile(amb.pastaBanco());
        // SQLite itself accepts a file of zero bytes as a new database, so the refusal expected
        // here has to come from the layer above it.
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        const ErroBanco e = capturaErro([&] { amb.abreMD(); });
        QVERIFY2(e.mensagem().contains(arquivo), qPrintable(e.mensagem()));
        QVERIFY2(e.mensagem().contains(QStringLiteral("vazio")), qPrintable(e.mensagem()));
        QVERIFY(!db::Connection::isOpen(kAliasRavelo));
        QCOMPARE(QFileInfo(arquivo).size(), 0); // left alone
        QVERIFY(!QFileInfo::exists(arquivo + "-wal"));
    }

    void paginasDanificadasNomeiamOArquivo() {
        Ambiente amb;
        amb.abreMD();
        insereClientes(3000);
        // Closing brings the rows from the -wal into the main file; the damage below is written
        // straight to that file and must hit pages already there.
        amb.fechaMD();
        const QString arquivo = db::Connection::databaseFile(amb.pastaBanco());
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const qint64 paginas = f.size() / 4096;
        QVERIFY(paginas > 20);
        // The table's data pages come after the schema's: damage a run of them.
        for (qint64 p = paginas / 2; p < paginas / 2 + 4; ++p) {
            // With 100 pages this overwrites pages 50 to 53 counted from zero, bytes 204800 to
            // 221183, and leaves the header and schema at the start readable.
            f.seek(p * 4096);
            f.write(QByteArray(4096, '\xA5'));
        }
        f.close();

        amb.abreMD(); // not noticed at open: that would need a full check
        const ErroBanco e = capturaErro(leTudo);
        QCOMPARE(e.causa(), ErroBanco::Causa::Danificado);
        QVERIFY2(e.mensagem().contains(arquivo), qPrintable(e.mensagem()));
        QVERIFY2(e.mensagem().contains(QStringLiteral("danificado")), qPrintable(e.mensagem()));
    }

    void discoCheio() {
        QTemporaryDir dir;
        MontagemTmpfs disco(dir.path() + QStringLiteral("/disco"), QStringLiteral("600k"));
        if (!disco.ok())
            QSKIP("a small file system cannot be mounted here (needs root with mount rights)");
        Ambiente amb;
        amb.define(QStringLiteral("Dados/RAVELO"), disco.pasta() + QStringLiteral("/Banco"));
        amb.abreMD();
        const QString arquivo =
            db::Connection::databaseFile(disco.pasta() + QStringLiteral("/Banco"));
        // 20000 rows carry at least 1.6 MB of addresses, which cannot fit in 600k.
        const ErroBanco e = capturaErro([] { insereClientes(20000); });
        QCOMPARE(e.causa(), ErroBanco::Causa::DiscoCheio);
        QVERIFY2(e.mensagem().contains(arquivo), qPrintable(e.mensagem()));
        QVERIFY2(e.mensagem().startsWith(QStringLiteral("O disco está cheio")),
                 qPrintable(e.mensagem()));
        amb.fechaMD();
    }

    // The disk fills while a transaction's pages are written at its commit:
    // the clerk reads the same plain text, and nothing of it is kept.
    void discoCheioNaConfirmacao() {
        QTemporaryDir dir;
        MontagemTmpfs disco(dir.path() + QStringLiteral("/disco"), QStringLiteral("2m"));
        if (!disco.ok())
            QSKIP("a small file system cannot be mounted here (needs root with mount rights)");
        Ambiente amb;
        amb.define(QStringLiteral("Dados/RAVELO"), disco.pasta() + QStringLiteral("/Banco"));
        amb.abreMD();
        // This row is committed before the disk fills and is the one the final count must find.
        insereClientes(1);
        disco.enche();
        // Small enough to stay in the engine's cache until the commit.
        const ErroBanco e = capturaErro(
            [] { db::Connection::transaction(kAliasRavelo, [] { insereClientes(300); }); });
        QCOMPARE(e.causa(), ErroBanco::Causa::DiscoCheio);
        QVERIFY2(e.mensagem().startsWith(QStringLiteral("O disco está cheio")),
                 qPrintable(e.mensagem()));
        QFile::remove(disco.pasta() + QStringLiteral("/enchimento"));
        db::Query q(nullptr, kAliasRavelo);
        q.setSql({QStringLiteral("SELECT COUNT(*) AS N FROM CadClientes")});
        q.open();
        // Had the failed transaction been kept, the count would be 301.
        QCOMPARE(q.fieldByName(QStringLiteral("N")).asInteger(), 1);
        q.close();
        amb.fechaMD();
    }

    // A read-only folder or file is reported as such, not as a damaged file.
    void somenteLeitura_data() {
        QTest::addColumn<QString>("como");
        QTest::addColumn<QString>("culpado"); // what the message must name as read-only
        QTest::newRow("sistema de arquivos") << "montagem"
                                             << "a pasta";
        QTest::newRow("pasta") << "pasta"
                               << "a pasta";
        QTest::newRow("arquivo") << "arquivo"
                                 << "o arquivo";
    }
    // The database is created and closed while still writable, then its file system, folder or
    // file is made read-only, and the next open must fail with that cause and name the right
    // culprit.
    void somenteLeitura() {
        QFETCH(QString, como);
        QFETCH(QString, culpado);
        QTemporaryDir dir;
        std::unique_ptr<MontagemTmpfs> disco;
        QString pasta = dir.path() + QStringLiteral("/Banco");
        if (como == QLatin1String("montagem")) {
            disco = std::make_unique<MontagemTmpfs>(dir.path() + QStringLiteral("/disco"),
                                                    QStringLiteral("4m"));
            if (!disco->ok())
                QSKIP("a file system cannot be mounted here (needs root with mount rights)");
            pasta = disco->pasta() + QStringLiteral("/Banco");
        }
        const QString arquivo = db::Connection::databaseFile(pasta);
        Ambiente amb;
        amb.define(QStringLiteral("Dados/RAVELO"), pasta);
        amb.abreMD();
        insereClientes(10);
        amb.fechaMD();
        // Root ignores the permission bits: the immutable attribute stands in.
        const QString alvo = como == QLatin1String("arquivo") ? arquivo : pasta;
        // For the mount case the path is empty, so chattr is not run and the remount below does
        // the work.
        Imutavel imutavel(como == QLatin1String("montagem") ? QString() : alvo);
        if (disco)
            QVERIFY(disco->somenteLeitura());
        else if (!imutavel.ok())
            QSKIP("chattr +i is not available here, and root ignores the permission bits");

        const ErroBanco e = capturaErro([&] { amb.abreMD(); });
        QVERIFY2(e.causa() == ErroBanco::Causa::SomenteLeitura, qPrintable(e.mensagem()));
        QVERIFY2(e.mensagem().contains(arquivo), qPrintable(e.mensagem()));
        // The added space makes the culprit match as a whole word followed by more text.
        QVERIFY2(e.mensagem().contains(culpado + QStringLiteral(" ")), qPrintable(e.mensagem()));
        // This fragment also matches "inutilizável", so either wording fails the test.
        QVERIFY2(!e.mensagem().contains(QStringLiteral("utilizável")), qPrintable(e.mensagem()));
        QVERIFY(!db::Connection::isOpen(kAliasRavelo));
    }

    void bloqueadoPorOutroPrograma() {
        Ambiente amb;
        amb.abreMD();
        const QString arquivo = db::Connection::databaseFile(amb.pastaBanco());
        sqlite3* outro = nullptr;
        // A bare SQLite connection plays the other program, outside the layer under test.
        QCOMPARE(sqlite3_open(QFile::encodeName(arquivo).constData(), &outro), SQLITE_OK);
        QCOMPARE(sqlite3_exec(outro, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        const ErroBanco e = capturaErro([] { insereClientes(1); });
        // The lock is released before the comparisons because a failing QCOMPARE returns at once
        // and would leave the connection open.
        sqlite3_exec(outro, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(outro);
        QCOMPARE(e.causa(), ErroBanco::Causa::Bloqueado);
        QVERIFY2(e.mensagem().contains(arquivo), qPrintable(e.mensagem()));
        QVERIFY2(e.mensagem().contains(QStringLiteral("bloqueado")), qPrintable(e.mensagem()));
    }
};

RAVELO_TEST_MAIN(TesteArquivoBanco)
#include "tst_arquivo_banco.moc"
