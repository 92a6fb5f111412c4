/*
 * Runs the built backup program as a separate process and judges it from outside: by its exit
 * code, its merged output, the work file at caminhos::configBackupIni() and the copies in
 * caminhos::backup(). A typical test builds an Ambiente, fills the database, orders the work with
 * trabalhobackup::gravaTrabalho, calls executaFerramenta and then reads the outcome through
 * trabalho() and copiaUnica(). That order matters, because the child process sees only what is on
 * disk and in its environment when it starts. The first test differs: it calls the work file
 * functions directly and starts no process.
 */
#include "Ambiente.h"
#include "Arquivos.h"
#include "BancoPostgresqlTeste.h"
#include "MontagemTmpfs.h"
#include "Principal.h"
#include "Registros.h"
#include "ServidorFtp.h"

#include "Compressao.h"
#include "CopiaBanco.h"
#include "Motivo.h"
#include "Rotacao.h"
#include "Trava.h"
#include "backup/ArquivoTrabalhoBackup.h"
#include "data/ArquivoIni.h"
#include "data/Caminhos.h"
#include "data/MD.h"
#include "data/SenhaProtegida.h"
#include "data/postgresql/MigracoesPostgresql.h"
#include "db/Connection.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <memory>
#include <optional>

namespace {

using registros::insereCliente;
using registros::nomesNoArquivo;

// Outcome of one run of the program. A codigo of -1 stands for a process that did not start, ran
// out of time or crashed, so it cannot be mistaken for the exit codes 0, 1 and 2 that the tests
// expect.
struct Execucao {
    int codigo = -1;
    QString saida;
};

// Runs the built tool with the test's settings file, as the application would.
Execucao executaFerramenta(const Ambiente& amb, const QStringList& args = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child inherits the rest of the environment. This variable alone points it at the
    // settings of the test's Ambiente, so amb.define must be called before the run to have any
    // effect on it.
    env.insert(QStringLiteral("RAVELO_CONFIG"), amb.arquivoConfiguracao());
    p.setProcessEnvironment(env);
    // Error output is merged into standard output, so that the single readAll below returns both
    // and a failing check can print them.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(RAVELO_BACKUPRAVELO), args);
    // Waits up to 120 seconds. On a timeout or a failed start the default Execucao is returned,
    // with codigo -1 and no text, and the QProcess destructor kills a child that is still running.
    if (!p.waitForFinished(120000))
        return {};
    // After a crash exitCode() carries no meaningful value, so -1 is given in its place.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAll())};
}

// Reads the file from disk at each call, so a check made after a run sees what the child wrote. An
// ArquivoIni kept in a variable is a snapshot and has to be read again after each change.
ArquivoIni trabalho() {
    return ArquivoIni::le(caminhos::configBackupIni(), ArquivoIni::Codificacao::Utf8);
}

// Gives the full path only when the folder holds exactly one copy; with none, or with two or more,
// the result is empty. A test that requires a non-empty path therefore also proves that no second
// copy was left.
QString copiaUnica() {
    const QStringList copias = backupravelo::copiasNaPasta(caminhos::backup());
    return copias.size() == 1 ? caminhos::backup() + QLatin1Char('/') + copias.first() : QString();
}

} // namespace

// Qt Test runs each private slot as a test and takes the rows of falhas from falhas_data, paired
// by name. Each slot builds an Ambiente of its own, so none relies on files made by another.
class TesteBackupRavelo : public QObject {
    Q_OBJECT
private slots:
    // Keys and their order; what a run does not write stays; owner-only file.
    void arquivoDeTrabalho() {
        Ambiente amb;
        const QString arquivo = caminhos::configBackupIni();
        // QFile::open creates no folders, so the backup folder is made before the file is written.
        QDir().mkpath(caminhos::backup());
        {
            // The inner scope closes and flushes this file before gravaTrabalho reads it.
            QFile antigo(arquivo);
            QVERIFY(antigo.open(QIODevice::WriteOnly));
            // The earlier content has Windows line ends and a section the program does not know,
            // [Outra]. Both sections have to come through the rewrites that follow.
            antigo.write("[BackupRealizado]\r\nResultado=S\r\n[Outra]\r\nchave=valor\r\n");
            // Read permission for others is added on purpose: the permission check below then
            // shows that writing the work file narrows the mode instead of keeping the old one.
            antigo.setPermissions(antigo.permissions() | QFileDevice::ReadOther);
        }
        // The password holds ';', '=' and '#', which INI readers often take for comment or
        // separator signs, and the folder has an accent. Both must come back unchanged.
        trabalhobackup::gravaTrabalho(arquivo, QStringLiteral("/dados/Banco"),
                                      trabalhobackup::DadosHost{QStringLiteral("ravelo"),
                                                                QStringLiteral("s;e=n#ha"),
                                                                QStringLiteral("ftp.ravelo.com.br"),
                                                                QStringLiteral("Cópias")});
        ArquivoIni ini = trabalho();
        // Sections that were there keep their places, and the new ones are added after them in the
        // order in which they are written.
        QCOMPARE(ini.secoes(), QStringList({"BackupRealizado", "Outra", "BancoDados", "Host"}));
        QCOMPARE(ini.chaves(QStringLiteral("Host")),
                 QStringList({"usuario", "senha", "host", "diretorio"}));
        QCOMPARE(ini.valor("BancoDados", "diretorio"), QStringLiteral("/dados/Banco"));
        QCOMPARE(ini.valor("Host", "senha"), QStringLiteral("s;e=n#ha"));
        QCOMPARE(ini.valor("Host", "diretorio"), QStringLiteral("Cópias"));
        QCOMPARE(ini.valor("BackupRealizado", "Resultado"), QStringLiteral("S"));
        // On Unix, Qt reports the owner's rights a second time as those of the current user, so
        // mode 0600 on one's own file shows up as these four flags.
        QCOMPARE(QFile::permissions(arquivo), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ReadUser | QFileDevice::WriteUser);

        // After the run the password leaves the file; the rest of the section stays.
        trabalhobackup::removeSenha(arquivo);
        ini = trabalho();
        QCOMPARE(ini.chaves(QStringLiteral("Host")), QStringList({"usuario", "host", "diretorio"}));
        // Without a password leTrabalho reports no host at all, although usuario, host and
        // diretorio are still in the section. This is what keeps a leftover Host section from
        // ordering another upload.
        QVERIFY(!trabalhobackup::leTrabalho(arquivo).host);

        // "NENHUM": only the database folder is written; the old Host section stays.
        trabalhobackup::gravaTrabalho(arquivo, QStringLiteral("/outro/Banco"), std::nullopt);
        ini = trabalho();
        QCOMPARE(ini.valor("BancoDados", "diretorio"), QStringLiteral("/outro/Banco"));
        QCOMPARE(ini.valor("Host", "host"), QStringLiteral("ftp.ravelo.com.br"));
        QCOMPARE(ini.valor("Outra", "chave"), QStringLiteral("valor"));
        // The result "S" written at the start has survived two calls of gravaTrabalho and one of
        // removeSenha: ordering new work does not erase the last result.
        QCOMPARE(trabalhobackup::leResultado(arquivo), QStringLiteral("S"));

        // A failure stores "N" with its reason, and a success stores "S" with the copy's name. The
        // success has to remove the old Motivo too, or the file would show a reason beside a good
        // result.
        trabalhobackup::gravaResultado(arquivo, false, QStringLiteral("sem rede"), {});
        QCOMPARE(trabalhobackup::leResultado(arquivo), QStringLiteral("N"));
        QCOMPARE(trabalho().valor("BackupRealizado", "Motivo"), QStringLiteral("sem rede"));
        trabalhobackup::gravaResultado(arquivo, true, {}, QStringLiteral("Ravelo-x.sqlite.zst"));
        QVERIFY(!trabalho().contem("BackupRealizado", "Motivo"));
        QCOMPARE(trabalho().valor("BackupRealizado", "Arquivo"),
                 QStringLiteral("Ravelo-x.sqlite.zst"));
        // Discarding clears Resultado alone; the name of the last copy and the database folder
        // stay.
        trabalhobackup::descartaResultado(arquivo);
        QCOMPARE(trabalhobackup::leResultado(arquivo), QString());
        QCOMPARE(trabalho().valor("BackupRealizado", "Arquivo"),
                 QStringLiteral("Ravelo-x.sqlite.zst"));
        QCOMPARE(trabalho().valor("BancoDados", "diretorio"), QStringLiteral("/outro/Banco"));
        // A missing file reads as "no result", the same empty string as after a discard, and not
        // as an error.
        QCOMPARE(trabalhobackup::leResultado(amb.pasta() + QStringLiteral("/nao-existe.ini")),
                 QString());
    }

    // The application holds the database open with a write under way: the
    // tool's copy passes the check and holds the last committed client.
    void copiaComAplicacaoAberta() {
        Ambiente amb;
        amb.abreMD();
        insereCliente(QStringLiteral("CLIENTE UM"));
        insereCliente(QStringLiteral("ÚLTIMO GRAVADO"));
        QSqlDatabase app = db::Connection::database(kAliasRavelo);
        QVERIFY(app.transaction());
        insereCliente(QStringLiteral("EM ANDAMENTO"));
        trabalhobackup::gravaTrabalho(caminhos::configBackupIni(), amb.pastaBanco(), std::nullopt);

        const Execucao e = executaFerramenta(amb);
        // The rollback comes after the run, so the write was pending while the tool copied, and
        // before the checks, which would return from the test with the transaction still open.
        QVERIFY(app.rollback());
        QVERIFY2(e.codigo == 0, qPrintable(e.saida));
        QCOMPARE(trabalhobackup::leResultado(caminhos::configBackupIni()), QStringLiteral("S"));
        const QString copia = copiaUnica();
        QVERIFY(!copia.isEmpty());
        // The work file records the bare file name, without its folder.
        QCOMPARE(trabalho().valor("BackupRealizado", "Arquivo"), QFileInfo(copia).fileName());
        const QString expandido = amb.pasta() + QStringLiteral("/x.sqlite");
        backupravelo::descomprime(copia, expandido);
        QCOMPARE(backupravelo::problemaIntegridade(expandido), QString());
        QCOMPARE(nomesNoArquivo(expandido),
                 QStringList({QStringLiteral("CLIENTE UM"), QStringLiteral("ÚLTIMO GRAVADO")}));
    }

    // caso selects the setup made in falhas. copiaLocal is true for cases 2, 3 and 4, where the
    // copy is finished before the upload fails, and false for the others, which must leave no
    // finished copy.
    void falhas_data() {
        QTest::addColumn<int>("caso");
        QTest::addColumn<QString>("inicio"); // of the reason, in plain words
        QTest::addColumn<bool>("copiaLocal");
        QTest::newRow("sem arquivo de trabalho")
            << 0 << "O arquivo de trabalho do backup não foi encontrado" << false;
        QTest::newRow("banco inexistente") << 1 << "O banco de dados não foi encontrado" << false;
        QTest::newRow("host inalcancavel") << 2 << "O servidor de cópias não atendeu" << true;
        QTest::newRow("senha recusada")
            << 3 << "O servidor de cópias recusou o usuário ou a senha" << true;
        QTest::newRow("arquivo de certificados ausente")
            << 4 << "O arquivo de certificados indicado nas configurações" << true;
        // The expected text comes from the program's own function, so it cannot drift from the
        // message that is stored.
        QTest::newRow("disco cheio") << 5 << backupravelo::discoCheio() << false;
        QTest::newRow("copia danificada")
            << 6 << "A cópia do banco de dados saiu danificada" << false;
        QTest::newRow("outro backup em andamento") << 7 << "Já há um backup" << false;
    }
    // Every failure: result "N" with a one-line reason in plain words, the
    // technical text after them, non-zero exit; no copy named as this run's
    // (an earlier run's name is removed) and no password left in the file.
    void falhas() {
        QFETCH(int, caso);
        QFETCH(QString, inicio);
        QFETCH(bool, copiaLocal);
        Ambiente amb;
        amb.abreMD();
        const QString arquivo = caminhos::configBackupIni();
        // Declared outside the if so that the small disk stays mounted until the test ends. It is
        // mounted before the test writes the work file, because a later mount would hide what the
        // folder already held.
        std::unique_ptr<MontagemTmpfs> disco;
        if (caso == 5) {
            disco = std::make_unique<MontagemTmpfs>(caminhos::backup(), QStringLiteral("256k"));
            if (!disco->ok())
                QSKIP("este computador não deixa montar um tmpfs (é preciso ser root)");
            QSqlDatabase app = db::Connection::database(kAliasRavelo);
            // One transaction for all the inserts avoids a separate commit for each of the 4000
            // rows. It must be committed before the run, since the copy holds committed data only.
            QVERIFY(app.transaction());
            // Random names: even compressed, the copy cannot fit in the small disk.
            for (int i = 0; i < 4000; ++i) {
                // Eight 32-bit values are 32 random bytes, written as 64 hex digits. Each digit
                // carries 4 bits in an 8-bit character, so compression can at best bring a name's
                // digits back to about 32 bytes.
                quint32 acaso[8];
                QRandomGenerator::global()->fillRange(acaso);
                insereCliente(QStringLiteral("CLIENTE %1 %2")
                                  .arg(i)
                                  .arg(QString::fromLatin1(
                                      QByteArray(reinterpret_cast<const char*>(acaso), sizeof acaso)
                                          .toHex())));
            }
            QVERIFY(app.commit());
        }
        // Held outside the if so that the server is still listening when the tool runs.
        std::unique_ptr<ServidorFtp> servidor;
        if (caso == 3 || caso == 4) {
            servidor = std::make_unique<ServidorFtp>(QStringLiteral("ravelo"),
                                                     QStringLiteral("segredo"), true);
            // In each case a single thing is wrong. Case 3 trusts the server's certificate but
            // sends a bad password; case 4 has the right password but names a certificate file
            // that does not exist.
            amb.define(QStringLiteral("Backup/CertificadosCA"),
                       caso == 4 ? amb.pasta() + QStringLiteral("/nao-ha.pem")
                                 : servidor->certificado());
        }
        if (caso == 6) {
            for (int i = 0; i < 300; ++i)
                insereCliente(QStringLiteral("CLIENTE %1").arg(i));
            // The file is edited as raw bytes below, so no connection may still have its pages
            // cached or waiting in a WAL.
            amb.fechaMD();
            // Scribble over the cell pointers of the name index's root page.
            const QString banco = db::Connection::databaseFile(amb.pastaBanco());
            qint64 raiz = 0;
            qint64 pagina = 0;
            {
                // The connection and the query live in this block because removeDatabase needs
                // every handle to the connection gone by the time it is called.
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "raiz");
                db.setDatabaseName(banco);
                QVERIFY(db.open());
                QSqlQuery q(db);
                QVERIFY(q.exec("SELECT rootpage FROM sqlite_master WHERE name = "
                               "'CadClientes_Nome'") &&
                        q.next());
                raiz = q.value(0).toLongLong();
                QVERIFY(q.exec("PRAGMA page_size") && q.next());
                pagina = q.value(0).toLongLong();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("raiz"));
            // Page 1 begins with the 100-byte file header, so offset 8 there would hit the header
            // and not an index. A failed query leaves 0 in these variables and is caught here as
            // well.
            QVERIFY(raiz > 1 && pagina > 0);
            QFile f(banco);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // SQLite counts pages from 1 and a leaf page has an 8-byte header. With root page 5
            // and pages of 4096 bytes, the damage starts at 4 * 4096 + 8 = 16392.
            QVERIFY(f.seek((raiz - 1) * pagina + 8));
            // Each two-byte cell pointer covered by these 64 bytes now reads 65535. The block's
            // end closes the file, so the damage is on disk before the tool starts.
            f.write(QByteArray(64, '\xff'));
        }
        // Case 0 skips this block and so orders no work. The tool still has to report "N" and a
        // reason in the file, as the checks below require of every case.
        if (caso >= 1) {
            const QString pastaBanco =
                caso == 1 ? amb.pasta() + QStringLiteral("/nada") : amb.pastaBanco();
            std::optional<trabalhobackup::DadosHost> host;
            if (caso == 2)
                host = trabalhobackup::DadosHost{"u", "s", "127.0.0.1:9", "b"};
            else if (caso == 3)
                host = trabalhobackup::DadosHost{"ravelo", "errada", servidor->endereco(), "b"};
            else if (caso == 4)
                host = trabalhobackup::DadosHost{"ravelo", "segredo", servidor->endereco(), "b"};
            // What an earlier run left: never to pass for this run's copy.
            trabalhobackup::gravaResultado(arquivo, true, {},
                                           QStringLiteral("Ravelo-2026-12-01-180000.sqlite.zst"));
            // Written after the earlier result, which gravaTrabalho keeps. The "N" and the missing
            // Arquivo found below must therefore come from this run.
            trabalhobackup::gravaTrabalho(arquivo, pastaBanco, host);
        }
        // In case 7 the test process itself holds the lock while the child runs; the lock is
        // released when the test returns.
        std::optional<backupravelo::Trava> outra;
        if (caso == 7)
            outra.emplace(caminhos::backup());

        const Execucao e = executaFerramenta(amb);
        QCOMPARE(e.codigo, 1);
        QCOMPARE(trabalhobackup::leResultado(arquivo), QStringLiteral("N"));
        const QString motivo = trabalho().valor("BackupRealizado", "Motivo");
        QVERIFY2(motivo.startsWith(inicio), qPrintable(motivo));
        // The stored reason has two parts on one line: first the words for the user, then the
        // technical text behind this label.
        QVERIFY2(motivo.contains(QStringLiteral("Detalhe técnico: ")), qPrintable(motivo));
        QVERIFY(!motivo.contains(QLatin1Char('\n')));
        QVERIFY(!trabalho().contem("BackupRealizado", "Arquivo"));
        QVERIFY(!trabalho().contem("Host", "senha"));
        // The local copy is made before the upload and kept when only the upload fails.
        QCOMPARE(!copiaUnica().isEmpty(), copiaLocal);
    }

    // A real FTPS server on loopback gets the copy; the host section left by
    // that run (password removed afterwards) orders no upload next time.
    void envioAoHost() {
        Ambiente amb;
        amb.abreMD();
        insereCliente(QStringLiteral("NO HOST"));
        ServidorFtp servidor(QStringLiteral("ravelo"), QStringLiteral("segredo"), true);
        // The test server's certificate is given as the trusted authority, so the TLS check can
        // pass against a server on loopback.
        amb.define(QStringLiteral("Backup/CertificadosCA"), servidor.certificado());
        const QString arquivo = caminhos::configBackupIni();
        trabalhobackup::gravaTrabalho(
            arquivo, amb.pastaBanco(),
            trabalhobackup::DadosHost{"ravelo", "segredo", servidor.endereco(), "ravelo"});
        Execucao e = executaFerramenta(amb);
        QVERIFY2(e.codigo == 0, qPrintable(e.saida));
        // The tool itself leaves no password in clear.
        QVERIFY(!trabalho().contem("Host", "senha"));
        QCOMPARE(trabalho().valor("Host", "usuario"), QStringLiteral("ravelo"));
        const QString copia = copiaUnica();
        // The path on the server is its root, then the folder from DadosHost, then the same file
        // name as the local copy.
        const QString remoto =
            servidor.pasta() + QStringLiteral("/ravelo/") + QFileInfo(copia).fileName();
        QCOMPARE(conteudo(remoto), conteudo(copia));

        // The tool has already removed the password, as checked above, so this call also shows
        // that removeSenha accepts a section without one.
        trabalhobackup::removeSenha(arquivo);
        // With the remote folder gone, finding it again after the second run would prove an upload
        // that nobody ordered.
        QDir(servidor.pasta() + QStringLiteral("/ravelo")).removeRecursively();
        QTest::qWait(1100); // a new second, a new copy name
        trabalhobackup::gravaTrabalho(arquivo, amb.pastaBanco(), std::nullopt);
        e = executaFerramenta(amb);
        QVERIFY2(e.codigo == 0, qPrintable(e.saida));
        QVERIFY(!QDir(servidor.pasta() + QStringLiteral("/ravelo")).exists());
    }

    // Back up, change, restore through the tool: refused while the
    // application holds the database, then the copy's data comes back.
    void restauracao() {
        Ambiente amb;
        amb.abreMD();
        insereCliente(QStringLiteral("DA COPIA"));
        trabalhobackup::gravaTrabalho(caminhos::configBackupIni(), amb.pastaBanco(), std::nullopt);
        QCOMPARE(executaFerramenta(amb).codigo, 0);
        // Written after the copy was made, so it has to be gone once the copy is restored.
        insereCliente(QStringLiteral("DEPOIS DA COPIA"));
        // Only the bare name is passed to --restaura, so the tool has to look for it in its own
        // backup folder.
        const QString nome = QFileInfo(copiaUnica()).fileName();

        Execucao e = executaFerramenta(amb, {QStringLiteral("--restaura"), nome});
        QCOMPARE(e.codigo, 1);
        QVERIFY(e.saida.contains(QStringLiteral("em uso")));

        // The same command succeeds once the application has let go of the database.
        amb.fechaMD();
        e = executaFerramenta(amb, {QStringLiteral("--restaura"), nome});
        QVERIFY2(e.codigo == 0, qPrintable(e.saida));
        QCOMPARE(nomesNoArquivo(db::Connection::databaseFile(amb.pastaBanco())),
                 QStringList{QStringLiteral("DA COPIA")});
        // Exactly one database was moved aside: the refused attempt above left none.
        QCOMPARE(
            QDir(amb.pastaBanco()).entryList({QStringLiteral("Ravelo-anterior-*.sqlite")}).size(),
            1);
        // --restaura without a copy name is a usage error and ends with 2, apart from the 1 of a
        // run that failed.
        QCOMPARE(executaFerramenta(amb, {QStringLiteral("--restaura")}).codigo, 2);
    }

    // With Dados/Servidor set the tool copies the server's database (its
    // stored password read on the way) and puts the copy back there.
    void servidor() {
        RAVELO_EXIGE_POSTGRESQL();
        BancoPostgresqlTeste banco;
        // Runs one command on the server and returns the clients' names, ordered by CodCliente, as
        // they stand afterwards. It opens a new connection each time and creates the schema when
        // the database has none (version 0).
        const auto sql = [&banco](const QString& comando) {
            const QString nome = QStringLiteral("servidor-programa");
            QString erro;
            QStringList nomes;
            {
                QSqlDatabase b = postgresql::abreConexao(nome, banco.conexao());
                if (postgresql::versaoEsquema(b) == 0)
                    postgresql::migra(b, postgresql::migracoes());
                QSqlQuery q(b);
                // Short-circuit: when the command fails the SELECT is not run, and lastError still
                // belongs to the command. The loop below then finds no rows.
                if (!q.exec(comando) ||
                    !q.exec(QStringLiteral("SELECT Nome FROM CadClientes ORDER BY CodCliente")))
                    erro = q.lastError().text();
                while (q.next())
                    nomes << q.value(0).toString();
            }
            QSqlDatabase::removeDatabase(nome);
            // Thrown after the connection is removed. The test macros end in a plain return, which
            // a lambda that returns a value cannot use, so an exception stops the test instead.
            if (!erro.isEmpty())
                throw std::runtime_error(erro.toStdString());
            return nomes;
        };
        sql(QStringLiteral("INSERT INTO CadClientes (Nome) VALUES ('NO SERVIDOR')"));
        Ambiente amb;
        amb.define(QStringLiteral("Dados/Servidor"), banco.conexao());
        amb.define(QStringLiteral("Dados/SenhaServidor"),
                   senhaprotegida::protege(QStringLiteral("qualquer")));
        trabalhobackup::gravaTrabalho(caminhos::configBackupIni(), amb.pastaBanco(), std::nullopt);
        Execucao e = executaFerramenta(amb);
        QVERIFY2(e.codigo == 0, qPrintable(e.saida));
        QCOMPARE(trabalhobackup::leResultado(caminhos::configBackupIni()), QStringLiteral("S"));
        const QString copia = copiaUnica();
        QVERIFY(!copia.isEmpty());
        // The mark inside the copy tells which kind of database it was taken from.
        QCOMPARE(backupravelo::leMarca(copia)->tipo, backupravelo::TipoCopia::Postgresql);
        // No SQLite file has appeared in the folder named in the work file, so the copy can only
        // have come from the server.
        QVERIFY(!QFile::exists(db::Connection::databaseFile(amb.pastaBanco())));

        QCOMPARE(sql(QStringLiteral("DELETE FROM CadClientes")), QStringList());
        e = executaFerramenta(amb, {QStringLiteral("--restaura"), QFileInfo(copia).fileName()});
        QVERIFY2(e.codigo == 0, qPrintable(e.saida));
        QVERIFY2(e.saida.contains(QStringLiteral("restaurada no servidor")), qPrintable(e.saida));
        // SELECT 1 changes nothing; it is there only to have the lambda read the names again.
        QCOMPARE(sql(QStringLiteral("SELECT 1")), QStringList{QStringLiteral("NO SERVIDOR")});
    }
};

RAVELO_TEST_MAIN(TesteBackupRavelo)
#include "tst_backupravelo.moc"
