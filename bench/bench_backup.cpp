// Times the verified backup of a large database while the application's
// connection is open, against anchors timed in the same run and interleaved
// with it round by round:
//   - `cp` of the database file, then `zstd -3` of that copy;
//   - the same steps with the command-line tools: sqlite3 `.backup`,
//     `PRAGMA integrity_check`, `zstd -3 -T2`, sync, `zstd -t`.
// The backup runs in a child process of this program, under /usr/bin/time,
// which gives its elapsed time and peak resident memory. Medians of the
// rounds, with the load average (the machine may be shared) before and after.
//   bench_backup [megabytes=1024] [rodadas=5] [pasta=/tmp]
// The database is generated in a temporary folder under `pasta` and deleted
// at the end; about three times its size must be free there.
#include "Compressao.h"
#include "CopiaBanco.h"
#include "Erro.h"
#include "ExecucaoBackup.h"
#include "Rodadas.h"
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

#include <algorithm>

namespace {

QTextStream out(stdout);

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

struct Medida {
    double segundos = 0;
    double cpu = 0;    // user + system seconds: what the run costs on a loaded machine
    qint64 picoKb = 0; // peak resident memory, when measured
    bool ok = false;
};

// Runs `programa` under /usr/bin/time after flushing dirty pages, so that no
// step pays for the write-back of the one before.
Medida mede(const QString& programa, const QStringList& args, const QString& relatorio) {
    ::sync();
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral("/usr/bin/time"),
            QStringList{QStringLiteral("-f"), QStringLiteral("%e %M %U %S"), QStringLiteral("-o"),
                        relatorio, programa} +
                args);
    p.waitForFinished(-1);
    Medida m;
    m.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    QFile f(relatorio);
    if (f.open(QIODevice::ReadOnly)) {
        // The last line: a failing command adds "Command exited..." before it.
        const QList<QByteArray> linhas = f.readAll().trimmed().split('\n');
        const QList<QByteArray> campos = linhas.last().split(' ');
        if (campos.size() == 4) {
            m.segundos = campos[0].toDouble();
            m.picoKb = campos[1].toLongLong();
            m.cpu = campos[2].toDouble() + campos[3].toDouble();
        }
    }
    return m;
}

Medida shell(const QString& script, const QString& relatorio) {
    return mede(QStringLiteral("/bin/sh"), {QStringLiteral("-ec"), script}, relatorio);
}

QString aspas(const QString& s) {
    return QLatin1Char('\'') + QString(s).replace(QLatin1Char('\''), QStringLiteral("'\\''")) +
           QLatin1Char('\'');
}

// The child: one backup run of the database folder into the backup folder.
int executaNoFilho(const QString& pastaBanco, const QString& pastaBackup) {
    backupravelo::OpcoesBackup opcoes;
    opcoes.pastaBackup = pastaBackup;
    const backupravelo::ResultadoBackup r =
        backupravelo::executaBackup({pastaBanco, std::nullopt}, opcoes);
    if (!r.realizado) {
        QTextStream(stderr) << r.motivo << "\n";
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--executa"))
        return executaNoFilho(args[2], args[3]);

    const qint64 megabytes = args.size() > 1 ? args[1].toLongLong() : 1024;
    const int rodadas = args.size() > 2 ? args[2].toInt() : 5;
    QTemporaryDir dir((args.size() > 3 ? args[3] : QStringLiteral("/tmp")) +
                      QStringLiteral("/bench_backup-XXXXXX"));
    if (megabytes <= 0 || rodadas <= 0 || !dir.isValid()) {
        QTextStream(stderr) << "uso: bench_backup [megabytes=1024] [rodadas=5] [pasta=/tmp]\n";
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
               .arg(double(t.elapsed()) / 1000.0, 0, 'f', 1);
    out.flush();

    // A read transaction of the application stays open meanwhile.
    executa(q, QStringLiteral("BEGIN"));
    executa(q, QStringLiteral("SELECT COUNT(*) FROM CadClientes"));

    const QString relatorio = dir.filePath(QStringLiteral("time.txt"));
    const QString copia = dir.filePath(QStringLiteral("cp.sqlite"));
    const QString pastaBackup = dir.filePath(QStringLiteral("Backup"));
    const bool temSqlite3 = QFileInfo(QStringLiteral("/usr/bin/sqlite3")).isExecutable();
    std::vector<double> tAncora, tFerramentas, tBackup, cpuAncora, cpuBackup;
    const QString cargaAntes = cargaMedia();
    qint64 picoBackup = 0;
    bool ok = true;
    for (int i = 0; i < rodadas; ++i) {
        const Medida ancora = shell(
            QStringLiteral("cp %1 %2; zstd -q -3 -f %2 -o %2.zst").arg(aspas(banco), aspas(copia)),
            relatorio);
        QFile::remove(copia);
        QFile::remove(copia + QStringLiteral(".zst"));

        Medida ferramentas;
        if (temSqlite3) {
            ferramentas = shell(
                QStringLiteral("sqlite3 %1 \".backup %2\"; "
                               "test \"$(sqlite3 %2 'PRAGMA integrity_check')\" = ok; "
                               "zstd -q -3 -T2 -f %2 -o %2.zst; sync %2.zst; zstd -q -t %2.zst")
                    .arg(aspas(banco), aspas(copia)),
                relatorio);
            QFile::remove(copia);
            QFile::remove(copia + QStringLiteral(".zst"));
        }

        const Medida backup =
            mede(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--executa"), configuracao::pastaBanco(), pastaBackup}, relatorio);
        if (i == rodadas - 1 && backup.ok) {
            // The last copy, expanded, must be a sound database (not timed).
            const QStringList feitas = QDir(pastaBackup).entryList({QStringLiteral("*.zst")});
            const QString expandido = dir.filePath(QStringLiteral("expandido.sqlite"));
            try {
                backupravelo::descomprime(QDir(pastaBackup).filePath(feitas.value(0)), expandido);
                const QString problema = backupravelo::problemaIntegridade(expandido);
                out << QStringLiteral("cópia expandida: %1\n")
                           .arg(problema.isEmpty() ? QStringLiteral("íntegra") : problema);
                ok = ok && problema.isEmpty();
            } catch (const Erro& e) {
                out << QStringLiteral("cópia expandida: %1\n").arg(e.mensagem());
                ok = false;
            }
            QFile::remove(expandido);
        }
        QDir(pastaBackup).removeRecursively();

        ok = ok && ancora.ok && backup.ok && (!temSqlite3 || ferramentas.ok);
        tAncora.push_back(ancora.segundos);
        tFerramentas.push_back(ferramentas.segundos);
        tBackup.push_back(backup.segundos);
        cpuAncora.push_back(ancora.cpu);
        cpuBackup.push_back(backup.cpu);
        picoBackup = std::max(picoBackup, backup.picoKb);
        out << QStringLiteral("rodada %1: cp + zstd -3 %2 s (cpu %7 s) | ferramentas de linha de "
                              "comando %3 s | backup %4 s (cpu %8 s), pico %5 MB (%6× cp + zstd "
                              "-3); carga %9\n")
                   .arg(i + 1)
                   .arg(ancora.segundos, 0, 'f', 2)
                   .arg(temSqlite3 ? QString::number(ferramentas.segundos, 'f', 2)
                                   : QStringLiteral("-"))
                   .arg(backup.segundos, 0, 'f', 2)
                   .arg(double(backup.picoKb) / 1024.0, 0, 'f', 0)
                   .arg(backup.segundos / ancora.segundos, 0, 'f', 2)
                   .arg(ancora.cpu, 0, 'f', 2)
                   .arg(backup.cpu, 0, 'f', 2)
                   .arg(cargaMedia());
        out.flush();
    }
    executa(q, QStringLiteral("COMMIT"));

    out << QStringLiteral(
               "%1 rodadas intercaladas; carga média (1, 5, 15 min) antes %2, depois %3\n")
               .arg(rodadas)
               .arg(cargaAntes, cargaMedia());
    out << QStringLiteral("mediana: cp + zstd -3 %1 s | ferramentas %2 s | backup %3 s\n")
               .arg(mediana(tAncora), 0, 'f', 2)
               .arg(temSqlite3 ? QString::number(mediana(tFerramentas), 'f', 2)
                               : QStringLiteral("-"))
               .arg(mediana(tBackup), 0, 'f', 2);
    out << QStringLiteral("tempo de cpu (mediana): cp + zstd -3 %1 s | backup %2 s (%3×)\n")
               .arg(mediana(cpuAncora), 0, 'f', 2)
               .arg(mediana(cpuBackup), 0, 'f', 2)
               .arg(mediana(cpuBackup) / mediana(cpuAncora), 0, 'f', 2);
    out << QStringLiteral(
               "razão backup / (cp + zstd -3): %1×; pico de memória do backup: %2 MB%3\n")
               .arg(mediana(tBackup) / mediana(tAncora), 0, 'f', 2)
               .arg(double(picoBackup) / 1024.0, 0, 'f', 0)
               .arg(ok ? QString() : QStringLiteral("; ALGUMA EXECUÇÃO FALHOU"));
    db::Connection::closeAlias(kAliasRavelo);
    return ok ? 0 : 1;
}
