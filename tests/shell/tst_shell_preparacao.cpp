#include "Ambiente.h"
#include "Arquivos.h"
#include "Principal.h"

#include "Erro.h"
#include "data/Caminhos.h"
#include "data/Configuracao.h"
#include "data/MD.h"
#include "db/Connection.h"
#include "shell/Complementos.h"
#include "shell/PreparacaoInicial.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

const QByteArray kMenu = "Clientes\nE-mail\nOrçamentos\nEtiquetas\nBackup\nSuporte\n";
const QByteArray kCsvSp = "cep;logradouro;bairro;cidade\n"
                          "01001000;PRAÇA DA SÉ;SÉ;SÃO PAULO\n"
                          "01310100;AVENIDA PAULISTA;BELA VISTA;SÃO PAULO\n";

QByteArray programa(const QByteArray& marca) {
    return "#!/bin/sh\necho rodou > " + marca + "\n";
}

// Rows of a postal-code table, -1 when the table is missing.
int linhasCep(const QString& uf) {
    if (!db::Connection::isOpen(kAliasRavelo))
        abreBancoRavelo();
    if (!db::Connection::tableExists(kAliasRavelo, QStringLiteral("Cep_") + uf))
        return -1;
    QSqlQuery q(db::Connection::database(kAliasRavelo));
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM Cep_") + uf) || !q.next())
        return -2;
    return q.value(0).toInt();
}

// An installation's files, laid out as the package lays them out.
struct Instalacao {
    QTemporaryDir dir;
    OrigemPreparacao origem{dir.path() + QStringLiteral("/share/ravelo"),
                            dir.path() + QStringLiteral("/libexec/ravelo")};
    Instalacao() {
        escreve(origem.pastaDados + QStringLiteral("/menu/Configuracoes.txt"), kMenu);
        escreve(origem.pastaDados + QStringLiteral("/cep/Cep_SP.csv"), kCsvSp);
        escreve(origem.pastaProgramas + QStringLiteral("/OrcamentoRavelo"),
                programa("orcamento.txt"));
        escreve(origem.pastaProgramas + QStringLiteral("/BackupRavelo"), programa("backup.txt"));
    }
};

} // namespace

class TestePreparacao : public QObject {
    Q_OBJECT
private slots:
    void raizNova() {
        Ambiente amb;
        Instalacao inst;
        const QStringList feitos = preparaRaizDados(inst.origem);
        QCOMPARE(feitos.size(), 6); // menu, postal codes, two programs and their digests

        QCOMPARE(conteudo(caminhos::arquivoMenu()), kMenu);
        QCOMPARE(linhasCep(QStringLiteral("SP")), 2);
        for (Complemento c : {Complemento::Orcamento, Complemento::Backup}) {
            const QString nome = nomeComplemento(c);
            const QByteArray fonte = conteudo(inst.origem.pastaProgramas + QLatin1Char('/') + nome);
            QCOMPARE(conteudo(arquivoComplemento(c)), fonte);
            QCOMPARE(configuracao::digestPrograma(nome), sha256(fonte));
            QVERIFY(QFileInfo(arquivoComplemento(c)).isExecutable());
        }
        // A prepared program passes the check before its start and runs.
        QVERIFY(ExecutaComplemento(Complemento::Backup));
        QVERIFY(QFile::exists(caminhos::exe() + QStringLiteral("/backup.txt")));

        // A second run finds everything in place.
        QCOMPARE(preparaRaizDados(inst.origem), QStringList());
    }

    // What is already in the data root stays: a menu fetched from the server,
    // the firm's own postal codes, a digest already right.
    void mantemOQueExiste() {
        Ambiente amb;
        Instalacao inst;
        const QByteArray menuServidor = "Do servidor\n";
        escreve(caminhos::arquivoMenu(), menuServidor);
        abreBancoRavelo();
        QSqlQuery q(db::Connection::database(kAliasRavelo));
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE Cep_SP (Cep TEXT)")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO Cep_SP VALUES ('01001000')")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO Cep_SP VALUES ('01001001')")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO Cep_SP VALUES ('01001002')")));

        const QStringList feitos = preparaRaizDados(inst.origem);
        QCOMPARE(feitos.size(), 4); // only the two programs and their digests
        QCOMPARE(conteudo(caminhos::arquivoMenu()), menuServidor);
        QCOMPARE(linhasCep(QStringLiteral("SP")), 3);
    }

    // A copy in EXE that differs from the installed one (an older version, a
    // damaged file) is replaced and its digest recorded again; a matching copy
    // with no digest recorded only gets the digest.
    void atualizaProgramas() {
        Ambiente amb;
        Instalacao inst;
        escreve(arquivoComplemento(Complemento::Orcamento), programa("antigo.txt"));
        amb.define(QStringLiteral("Digest/OrcamentoRavelo"), sha256(programa("antigo.txt")));
        escreve(arquivoComplemento(Complemento::Backup), programa("backup.txt"));
        const QDateTime antes = QFileInfo(arquivoComplemento(Complemento::Backup)).lastModified();

        const QStringList feitos = preparaRaizDados(inst.origem);
        QCOMPARE(conteudo(arquivoComplemento(Complemento::Orcamento)), programa("orcamento.txt"));
        QCOMPARE(configuracao::digestPrograma(QStringLiteral("OrcamentoRavelo")),
                 sha256(programa("orcamento.txt")));
        QCOMPARE(configuracao::digestPrograma(QStringLiteral("BackupRavelo")),
                 sha256(programa("backup.txt")));
        QCOMPARE(QFileInfo(arquivoComplemento(Complemento::Backup)).lastModified(), antes);
        QVERIFY(!feitos.filter(QStringLiteral("OrcamentoRavelo instalado")).isEmpty());
        QVERIFY(feitos.filter(QStringLiteral("BackupRavelo instalado")).isEmpty());
    }

    // An installation without some of its parts (no companion programs built,
    // no postal codes) prepares what it has.
    void origemIncompleta_data() {
        QTest::addColumn<bool>("comProgramas");
        QTest::addColumn<bool>("comCep");
        QTest::newRow("sem programas") << false << true;
        QTest::newRow("sem ceps") << true << false;
        QTest::newRow("so o menu") << false << false;
    }
    void origemIncompleta() {
        QFETCH(bool, comProgramas);
        QFETCH(bool, comCep);
        Ambiente amb;
        Instalacao inst;
        if (!comProgramas)
            QVERIFY(QDir(inst.origem.pastaProgramas).removeRecursively());
        if (!comCep)
            QVERIFY(QDir(inst.origem.pastaDados + QStringLiteral("/cep")).removeRecursively());
        preparaRaizDados(inst.origem);
        QCOMPARE(conteudo(caminhos::arquivoMenu()), kMenu);
        QCOMPARE(linhasCep(QStringLiteral("SP")), comCep ? 2 : -1);
        QCOMPARE(QFile::exists(arquivoComplemento(Complemento::Orcamento)), comProgramas);
        QCOMPARE(configuracao::digestPrograma(QStringLiteral("BackupRavelo")).isEmpty(),
                 !comProgramas);
    }

    // Only files named Cep_ and a state's two letters are imported: the name
    // becomes part of a table name.
    void nomesDeArquivoCep() {
        Ambiente amb;
        Instalacao inst;
        const QString cep = inst.origem.pastaDados + QStringLiteral("/cep/");
        escreve(cep + QStringLiteral("Cep_rj.csv"), kCsvSp);
        escreve(cep + QStringLiteral("Cep_SPX.csv"), kCsvSp);
        escreve(cep + QStringLiteral("Cep_S;.csv"), kCsvSp);
        escreve(cep + QStringLiteral("Cep_.csv"), kCsvSp);
        preparaRaizDados(inst.origem);
        QCOMPARE(linhasCep(QStringLiteral("RJ")), 2);
        QCOMPARE(linhasCep(QStringLiteral("SPX")), -1);
        QCOMPARE(linhasCep(QStringLiteral("SP")), 2);
    }

    // A malformed sample stops the preparation with the importer's message and
    // leaves no table behind, so the next start tries again.
    void cepMalformado() {
        Ambiente amb;
        Instalacao inst;
        escreve(inst.origem.pastaDados + QStringLiteral("/cep/Cep_SP.csv"),
                kCsvSp + "sem separadores\n");
        try {
            preparaRaizDados(inst.origem);
            QFAIL("a malformed sample must stop the preparation");
        } catch (const Erro& e) {
            QVERIFY2(e.mensagem().contains(QLatin1String("Cep_SP.csv, linha 4:")),
                     qPrintable(e.mensagem()));
        }
        QCOMPARE(linhasCep(QStringLiteral("SP")), -1);
    }
};

RAVELO_TEST_MAIN(TestePreparacao)
#include "tst_shell_preparacao.moc"
