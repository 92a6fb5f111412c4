#include "Ambiente.h"
#include "Principal.h"
#include "ServidorFtp.h"

#include "Compressao.h"
#include "CopiaBanco.h"
#include "EnvioHost.h"
#include "Erro.h"
#include "ExecucaoBackup.h"
#include "Restauracao.h"
#include "Rotacao.h"
#include "data/MD.h"
#include "db/Connection.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace backupravelo;

namespace {

void insereCliente(const QString& nome, const QString& conexao = kAliasRavelo) {
    QSqlQuery q(db::Connection::database(conexao));
    q.prepare(QStringLiteral("INSERT INTO CadClientes (Nome) VALUES (?)"));
    q.addBindValue(nome);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
}

// The client names stored in a SQLite file, read through a connection of its own.
QStringList nomesNoArquivo(const QString& arquivo) {
    QStringList nomes;
    const QString conexao = QStringLiteral("leitura:") + arquivo;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexao);
        db.setDatabaseName(arquivo);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(QStringLiteral("SELECT Nome FROM CadClientes ORDER BY CodCliente"), db);
            while (q.next())
                nomes << q.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(conexao);
    return nomes;
}

// The first column of the first row of a statement run on a SQLite file.
qint64 valorNoArquivo(const QString& arquivo, const QString& sql) {
    qint64 valor = -1;
    const QString conexao = QStringLiteral("valor:") + arquivo;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexao);
        db.setDatabaseName(arquivo);
        if (db.open()) {
            QSqlQuery q(sql, db);
            if (q.next())
                valor = q.value(0).toLongLong();
        }
    }
    QSqlDatabase::removeDatabase(conexao);
    return valor;
}

void gravaArquivo(const QString& caminho, const QByteArray& dados) {
    QFile f(caminho);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(dados);
}

QByteArray leArquivo(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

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
        QTemporaryDir dir;
        QVERIFY_THROWS_EXCEPTION(ErroBanco, copiaBanco(dir.path() + QStringLiteral("/nao.sqlite"),
                                                       dir.path() + QStringLiteral("/c.sqlite")));
        QVERIFY(!QFile::exists(dir.path() + QStringLiteral("/c.sqlite")));
    }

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
        for (int i = 0; i < 300; ++i)
            insereCliente(QStringLiteral("CLIENTE %1").arg(i));
        const QString arquivo = amb.pasta() + QStringLiteral("/teste.sqlite");
        copiaBanco(db::Connection::databaseFile(amb.pastaBanco()), arquivo);
        if (caso == 1) {
            // Scribble over the cell pointers of the name index's root page.
            const qint64 raiz = valorNoArquivo(
                arquivo, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = "
                                        "'CadClientes_Nome'"));
            const qint64 pagina = valorNoArquivo(arquivo, QStringLiteral("PRAGMA page_size"));
            QVERIFY(raiz > 1 && pagina > 0);
            QByteArray dados = leArquivo(arquivo);
            dados.replace((raiz - 1) * pagina + 8, 64, QByteArray(64, '\xff'));
            gravaArquivo(arquivo, dados);
        } else if (caso == 2) {
            gravaArquivo(arquivo, QByteArray("isto não é um banco de dados").repeated(200));
        } else if (caso == 3) {
            QFile::remove(arquivo);
        }
        QCOMPARE(problemaIntegridade(arquivo).isEmpty(), sadio);
    }

    void compressao_data() {
        QTest::addColumn<QByteArray>("dados");
        QTest::newRow("vazio") << QByteArray();
        QTest::newRow("texto") << QByteArray("Ravelo Móveis e Decorações\n").repeated(1000);
        QByteArray aleatorio(3 * 1024 * 1024 + 17, Qt::Uninitialized);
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
        const Compressao c = comprime(origem, zst);
        QCOMPARE(c.bytesOriginal, qint64(dados.size()));
        QCOMPARE(c.bytesComprimido, QFileInfo(zst).size());
        descomprime(zst, volta);
        QCOMPARE(leArquivo(volta), dados);
    }

    // A copy that was cut short or altered never expands into a file.
    void compressaoDanificada_data() {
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
        for (int i = 0; i < 200000; ++i)
            dados += QByteArray::number(i * 7919);
        gravaArquivo(origem, dados);
        comprime(origem, zst);
        QByteArray z = leArquivo(zst);
        if (caso == 0)
            z.chop(z.size() / 3);
        else if (caso == 1)
            z[z.size() / 2] = char(z[z.size() / 2] ^ 0x40);
        else if (caso == 2)
            z.clear();
        else
            z = dados.left(5000);
        gravaArquivo(zst, z);
        QVERIFY_THROWS_EXCEPTION(Erro, descomprime(zst, volta));
        QVERIFY(!QFile::exists(volta));
    }

    void nomesDasCopias() {
        const QDateTime momento(QDate(2026, 12, 7), QTime(9, 5, 3));
        QCOMPARE(nomeCopia(momento), QStringLiteral("Ravelo-2026-12-07-090503.sqlite.zst"));
        QVERIFY(ehNomeCopia(nomeCopia(momento)));
        QVERIFY(!ehNomeCopia(QStringLiteral("ConfigBackup.ini")));
        QVERIFY(!ehNomeCopia(QStringLiteral("Ravelo-2026-12-07-090503.sqlite.zst.parcial")));
        QVERIFY(!ehNomeCopia(QStringLiteral("Ravelo-2026-12-07.sqlite.zst")));
    }

    // Only the oldest dated copies go; other files in the folder stay.
    void rotacao_data() {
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
        // Created out of date order: the name, not the file's time, decides.
        for (int i = existentes - 1; i >= 0; --i) {
            const QString nome = nomeCopia(QDateTime(QDate(2026, 1, 1).addDays(i), QTime(8, 0)));
            gravaArquivo(dir.filePath(nome), "x");
            nomes.prepend(nome);
        }
        gravaArquivo(dir.filePath(QStringLiteral("ConfigBackup.ini")), "[BancoDados]\n");
        gravaArquivo(dir.filePath(QStringLiteral("anotacoes.txt")), "x");
        const QStringList removidos = removeCopiasAntigas(dir.path(), manter);
        QCOMPARE(removidos, nomes.mid(0, existentes - restam));
        QCOMPARE(copiasNaPasta(dir.path()), nomes.mid(existentes - restam));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("ConfigBackup.ini"))));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("anotacoes.txt"))));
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
        QTest::newRow("pasta com barras e espacos") << "h"
                                                    << "\\Cópias Ravelo\\"
                                                    << "ftp://h/C%C3%B3pias%20Ravelo/c.zst";
        QTest::newRow("pasta absoluta") << "h"
                                        << "/srv/copias"
                                        << "ftp://h/%2F/srv/copias/c.zst";
        QTest::newRow("ftp explicito") << "ftp://h"
                                       << "b"
                                       << "ftp://h/b/c.zst";
        QTest::newRow("ftps implicito") << "ftps://h:990"
                                        << ""
                                        << "ftps://h:990/c.zst";
        QTest::newRow("sftp na pasta do usuario") << "sftp://h"
                                                  << "b"
                                                  << "sftp://h/~/b/c.zst";
        QTest::newRow("sftp absoluto") << "SFTP://h"
                                       << "/srv/b"
                                       << "sftp://h/srv/b/c.zst";
        QTest::newRow("pasta do endereco") << "ftp://h/base"
                                           << "b"
                                           << "ftp://h/base/b/c.zst";
        QTest::newRow("sinais na pasta") << "h"
                                         << "a#b?c"
                                         << "ftp://h/a%23b%3Fc/c.zst";
        Q_UNUSED(n);
    }
    void enderecos() {
        QFETCH(QString, host);
        QFETCH(QString, diretorio);
        QFETCH(QString, url);
        QCOMPARE(QString::fromUtf8(urlDestino({{}, {}, host, diretorio}, QStringLiteral("c.zst"))),
                 url);
    }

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
        QTest::addColumn<bool>("servidorTls");
        QTest::addColumn<QString>("esquema"); // prefix of the host
        QTest::addColumn<bool>("confiaNoCertificado");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<bool>("enviado");
        QTest::newRow("FTPS") << true << "" << true << "s3nh@:/x" << true;
        QTest::newRow("FTP simples pedido") << false << "ftp://" << false << "s3nh@:/x" << true;
        QTest::newRow("sem TLS no servidor") << false << "" << false << "s3nh@:/x" << false;
        QTest::newRow("certificado desconhecido") << true << "" << false << "s3nh@:/x" << false;
        QTest::newRow("senha errada") << true << "" << true << "errada" << false;
    }
    void envio() {
        QFETCH(bool, servidorTls);
        QFETCH(QString, esquema);
        QFETCH(bool, confiaNoCertificado);
        QFETCH(QString, senha);
        QFETCH(bool, enviado);
        ServidorFtp servidor(QStringLiteral("ravelo"), QStringLiteral("s3nh@:/x"), servidorTls);
        QTemporaryDir dir;
        const QString local = dir.filePath(QStringLiteral("Ravelo-2026-12-15-080000.sqlite.zst"));
        QByteArray dados;
        for (int i = 0; i < 300000; ++i)
            dados += char(i % 251);
        gravaArquivo(local, dados);
        OpcoesEnvio opcoes;
        opcoes.tempoConexaoSeg = 10;
        if (confiaNoCertificado)
            opcoes.certificadosCA = servidor.certificado();
        const DestinoHost destino{QStringLiteral("ravelo"), senha, esquema + servidor.endereco(),
                                  QStringLiteral("copias/ravelo")};
        const QString remoto =
            servidor.pasta() + QStringLiteral("/copias/ravelo/Ravelo-2026-12-15-080000.sqlite.zst");
        if (enviado) {
            enviaArquivo(destino, local, opcoes);
            QCOMPARE(leArquivo(remoto), dados);
        } else {
            try {
                enviaArquivo(destino, local, opcoes);
                QFAIL("o envio deveria falhar");
            } catch (const Erro& e) {
                QVERIFY(!e.mensagem().isEmpty());
                QVERIFY(!e.mensagem().contains(QLatin1Char('\n')));
            }
            QVERIFY(!QFile::exists(remoto) || leArquivo(remoto).isEmpty());
        }
    }

    void envioHostInalcancavel() {
        QTemporaryDir dir;
        const QString local = dir.filePath(QStringLiteral("c.zst"));
        gravaArquivo(local, "dados");
        OpcoesEnvio opcoes;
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
        for (int i = 0; i < 3; ++i) {
            opcoes.momento = QDateTime(QDate(2026, 12, 14), QTime(18, 0, i));
            const ResultadoBackup r = executaBackup({amb.pastaBanco(), std::nullopt}, opcoes);
            QVERIFY2(r.realizado, qPrintable(r.motivo));
            QCOMPARE(r.arquivo, opcoes.pastaBackup + QLatin1Char('/') + nomeCopia(opcoes.momento));
            feitos << nomeCopia(opcoes.momento);
        }
        QCOMPARE(QDir(opcoes.pastaBackup).entryList(QDir::Files), feitos.mid(1));
        const QString expandido = amb.pasta() + QStringLiteral("/expandido.sqlite");
        descomprime(opcoes.pastaBackup + QLatin1Char('/') + feitos.last(), expandido);
        QCOMPARE(problemaIntegridade(expandido), QString());
        QCOMPARE(nomesNoArquivo(expandido), QStringList{QStringLiteral("CLIENTE A")});
    }

    void execucaoSemBanco() {
        Ambiente amb;
        OpcoesBackup opcoes;
        opcoes.pastaBackup = amb.raiz() + QStringLiteral("/Backup");
        const ResultadoBackup r = executaBackup({amb.pastaBanco(), std::nullopt}, opcoes);
        QVERIFY(!r.realizado);
        QVERIFY(r.motivo.contains(QStringLiteral("não existe")));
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
        insereCliente(QStringLiteral("DEPOIS"));

        // Refused while the application holds the database; nothing changes.
        QVERIFY(bancoEmUso(db::Connection::databaseFile(amb.pastaBanco())));
        QVERIFY_THROWS_EXCEPTION(Erro, restauraCopia(r.arquivo, amb.pastaBanco()));
        QCOMPARE(
            QDir(amb.pastaBanco()).entryList({QStringLiteral("Ravelo-anterior*")}, QDir::Files),
            QStringList());
        amb.fechaMD();

        const QString banco = db::Connection::databaseFile(amb.pastaBanco());
        const QString deLado = restauraCopia(r.arquivo, amb.pastaBanco(),
                                             QDateTime(QDate(2026, 12, 15), QTime(10, 20, 30)));
        QCOMPARE(deLado,
                 amb.pastaBanco() + QStringLiteral("/Ravelo-anterior-2026-12-15-102030.sqlite"));
        QCOMPARE(nomesNoArquivo(banco), QStringList{QStringLiteral("ANTES")});
        QCOMPARE(nomesNoArquivo(deLado),
                 QStringList({QStringLiteral("ANTES"), QStringLiteral("DEPOIS")}));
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
        gravaArquivo(amb.pasta() + QStringLiteral("/ruim"), "nao e banco");
        comprime(amb.pasta() + QStringLiteral("/ruim"), copia);
        QVERIFY_THROWS_EXCEPTION(Erro, restauraCopia(copia, amb.pastaBanco()));
        QVERIFY_THROWS_EXCEPTION(
            Erro, restauraCopia(amb.pasta() + QStringLiteral("/ausente.zst"), amb.pastaBanco()));
        const QString banco = db::Connection::databaseFile(amb.pastaBanco());
        QCOMPARE(nomesNoArquivo(banco), QStringList{QStringLiteral("ATUAL")});
        QCOMPARE(QDir(amb.pastaBanco()).entryList(QDir::Files).filter(QStringLiteral("Ravelo-")),
                 QStringList());
    }
};

RAVELO_TEST_MAIN(TesteBackupNucleo)
#include "tst_backupravelo_nucleo.moc"
