// Times a backup of a large database while the application's connection is
// open, against a plain `cp` of the same file in the same run:
//   bench_backup [megabytes=1024] [pasta=/tmp]
// The database is generated in a temporary folder under `pasta` and deleted
// at the end.
#include "Compressao.h"
#include "CopiaBanco.h"
#include "ExecucaoBackup.h"
#include "data/Configuracao.h"
#include "data/MD.h"
#include "db/Connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <unistd.h>

namespace {

QTextStream out(stdout);

// Each step starts with no dirty pages left by the one before, so no step
// pays for another's write-back.
void assenta(QElapsedTimer& t) {
    ::sync();
    t.restart();
}

double segundos(QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e9;
}

void executa(QSqlQuery& q, const QString& sql) {
    if (!q.exec(sql)) {
        out << "SQL: " << q.lastError().text() << "\n";
        out.flush();
        std::exit(1);
    }
}

// Quote service texts of about 2 kB (one row to a 4 kB page): repeated trade
// words with numbers and a random part, so pages compress about as real text does.
void preenche(qint64 megabytes) {
    QSqlQuery q(db::Connection::database(kAliasRavelo));
    const qint64 linhas = megabytes * 1024 * 1024 / 4096;
    const qint64 lote = 20000;
    for (qint64 feitas = 0; feitas < linhas; feitas += lote) {
        executa(q, QStringLiteral("BEGIN"));
        executa(q, QStringLiteral(
                       "WITH RECURSIVE c(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM c "
                       "WHERE i < %2) "
                       "INSERT INTO OrcamentoServicos (NumeroOrc, CodCliente, Servico) "
                       "SELECT i, i % 50000, printf('%s ARMARIO PLANEJADO EM MDF %d X %d CM, "
                       "COR %s, PUXADORES %d; %s', hex(randomblob(500)), i % 997, i % 313, "
                       "substr('BRANCO  CARVALHOPRETO   NOGUEIRA', 1 + (i % 4) * 8, 8), i % 7, "
                       "replace(hex(zeroblob(100)), '00', 'INSTALACAO ')) FROM c")
                       .arg(feitas + 1)
                       .arg(std::min(linhas, feitas + lote)));
        executa(q, QStringLiteral("COMMIT"));
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 megabytes = args.size() > 1 ? args[1].toLongLong() : 1024;
    QTemporaryDir dir((args.size() > 2 ? args[2] : QStringLiteral("/tmp")) +
                      QStringLiteral("/bench_backup-XXXXXX"));
    if (megabytes <= 0 || !dir.isValid()) {
        QTextStream(stderr) << "uso: bench_backup [megabytes=1024] [pasta=/tmp]\n";
        return 2;
    }
    configuracao::usaArquivo(dir.filePath(QStringLiteral("Ravelo.ini")));
    configuracao::grava(QStringLiteral("Dados/RAVELO"), dir.filePath(QStringLiteral("Banco")));

    QElapsedTimer t;
    t.start();
    abreBancoRavelo(); // the application's connection, open for the whole run
    preenche(megabytes);
    QSqlQuery q(db::Connection::database(kAliasRavelo));
    executa(q, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const QString banco = db::Connection::databaseFile(configuracao::pastaBanco());
    const double mb = double(QFileInfo(banco).size()) / (1024.0 * 1024.0);
    out << QStringLiteral("banco gerado: %1 MB em %2 s\n")
               .arg(mb, 0, 'f', 0)
               .arg(segundos(t), 0, 'f', 1);
    out.flush();

    // A read transaction of the application stays open meanwhile.
    executa(q, QStringLiteral("BEGIN"));
    executa(q, QStringLiteral("SELECT COUNT(*) FROM CadClientes"));

    assenta(t);
    QProcess cp;
    cp.start(QStringLiteral("cp"), {banco, dir.filePath(QStringLiteral("cp.sqlite"))});
    cp.waitForFinished(-1);
    const double tCp = segundos(t);
    QFile::remove(dir.filePath(QStringLiteral("cp.sqlite")));

    const QString copia = dir.filePath(QStringLiteral("copia.sqlite"));
    assenta(t);
    backupravelo::copiaBanco(banco, copia);
    const double tCopia = segundos(t);
    assenta(t);
    const QString problema = backupravelo::problemaIntegridade(copia);
    const double tVerifica = segundos(t);
    assenta(t);
    const backupravelo::Compressao c =
        backupravelo::comprime(copia, dir.filePath(QStringLiteral("copia.sqlite.zst")));
    const double tComprime = segundos(t);
    QFile::remove(copia);
    QFile::remove(dir.filePath(QStringLiteral("copia.sqlite.zst")));

    backupravelo::OpcoesBackup opcoes;
    opcoes.pastaBackup = dir.filePath(QStringLiteral("Backup"));
    assenta(t);
    const backupravelo::ResultadoBackup r =
        backupravelo::executaBackup({configuracao::pastaBanco(), std::nullopt}, opcoes);
    const double tTudo = segundos(t);
    executa(q, QStringLiteral("COMMIT"));

    out << QStringLiteral("cp do arquivo:              %1 s\n").arg(tCp, 0, 'f', 2);
    out << QStringLiteral("cópia on-line (backup API): %1 s  (%2× cp)\n")
               .arg(tCopia, 0, 'f', 2)
               .arg(tCopia / tCp, 0, 'f', 2);
    out << QStringLiteral("integrity_check:            %1 s  (%2)\n")
               .arg(tVerifica, 0, 'f', 2)
               .arg(problema.isEmpty() ? QStringLiteral("ok") : problema);
    out << QStringLiteral("compressão zstd + conferência: %1 s  (%2 MB -> %3 MB)\n")
               .arg(tComprime, 0, 'f', 2)
               .arg(double(c.bytesOriginal) / 1048576.0, 0, 'f', 0)
               .arg(double(c.bytesComprimido) / 1048576.0, 0, 'f', 0);
    out << QStringLiteral(
               "backup completo:            %1 s  (%2× cp; cópia+verificação %3× cp)  %4\n")
               .arg(tTudo, 0, 'f', 2)
               .arg(tTudo / tCp, 0, 'f', 2)
               .arg((tCopia + tVerifica) / tCp, 0, 'f', 2)
               .arg(r.realizado ? QStringLiteral("realizado") : r.motivo);
    db::Connection::closeAlias(kAliasRavelo);
    return r.realizado && problema.isEmpty() ? 0 : 1;
}
