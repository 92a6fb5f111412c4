// Times the backup and the restore of a database on a PostgreSQL server
// against the same steps done with the command-line tools, round by round:
//   backup:  the tool's run (pg_dump --compress=0 streamed into zstd, then
//            the copy read back)  vs  `pg_dump -Fc` (its own zlib) to a file
//            and  `pg_dump -Fc -Z0 | zstd -3 -T2` to a file;
//   restore: the tool's (the copy read whole, then expanded into pg_restore)
//            vs  `zstd -dc <copy> | pg_restore` with the same options.
// Elapsed time and size of each copy; the server runs on this machine, so
// the times include its share of the work.
//   scripts/servidor-teste-postgresql.sh -- build/bench/bench_backup_postgresql [megabytes=64]
//   [rodadas=3]
#include "BancoPostgresqlTeste.h"
#include "CopiaServidor.h"
#include "ExecucaoBackup.h"
#include "data/postgresql/MigracoesPostgresql.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

namespace {

QTextStream out(stdout);

// Ends the run on the first error, because a median that mixes failed and good steps would mean
// nothing. [[noreturn]] lets callers use it as the last statement of an error branch.
[[noreturn]] void para(const QString& texto) {
    out << texto << "\n";
    out.flush();
    std::exit(1);
}

// Quote service texts of about 2 kB with a part that does not repeat, as in
// bench_backup, so the data compresses about as real text does.
void preenche(const QString& conexao, qint64 megabytes) {
    // The connection name is needed twice: to open the connection here and to remove it from Qt's
    // registry at the end.
    const QString nome = QStringLiteral("preenche");
    {
        // The inner block destroys the query and the connection object before removeDatabase() is
        // called. Qt requires this, since removing a connection still in use leaves its queries
        // broken.
        QSqlDatabase b = postgresql::abreConexao(nome, conexao);
        postgresql::migra(b, postgresql::migracoes());
        QSqlQuery q(b);
        // Each row is counted as 2500 bytes. The default of 64 MB gives 67108864 / 2500 = 26843
        // rows.
        const qint64 linhas = megabytes * 1024 * 1024 / 2500;
        // The 31 md5 texts give 992 hexadecimal characters that differ from row to row, and the
        // repeated word adds 1100 that compress to almost nothing. PostgreSQL arrays start at 1,
        // hence 1 + i % 4: row 7 takes element 4, NOGUEIRA.
        if (!q.exec(
                QStringLiteral(
                    "INSERT INTO OrcamentoServicos (NumeroOrc, CodCliente, Servico) "
                    "SELECT i, i % 50000, (SELECT string_agg(md5(i || ':' || k), '') FROM "
                    "generate_series(1, 31) k) || format(' ARMARIO PLANEJADO EM MDF %s X %s CM, "
                    "COR "
                    "%s, PUXADORES %s; ', i % 997, i % 313, (ARRAY['BRANCO', 'CARVALHO', 'PRETO', "
                    "'NOGUEIRA'])[1 + i % 4], i % 7) || repeat('INSTALACAO ', 100) "
                    "FROM generate_series(1, %1) i")
                    .arg(linhas)))
            para(QStringLiteral("SQL: ") + q.lastError().text());
        // Runs as a statement of its own because PostgreSQL refuses VACUUM inside a transaction
        // block. It comes before the timings, so its work is not charged to a dump.
        if (!q.exec(QStringLiteral("VACUUM ANALYZE")))
            para(QStringLiteral("SQL: ") + q.lastError().text());
    }
    QSqlDatabase::removeDatabase(nome);
}

// Runs a shell line; the connection string is in $CONEXAO.
double sh(const QString& linha, const QString& conexao) {
    // The connection string travels in the environment, so the shell line can quote it as one
    // argument whatever spaces or quotes it holds.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CONEXAO"), conexao);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    QElapsedTimer t;
    // The clock starts before the process does, so the figure includes starting the shell and its
    // tools.
    t.start();
    p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-ec"), linha});
    // The -1 removes Qt's default limit of 30 seconds, which a large dump or restore could exceed.
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        para(QStringLiteral("falhou: ") + linha);
    return t.elapsed() / 1000.0;
}

// The list is taken by value, so sorting leaves the caller's rounds in order. With an even count
// the upper of the two middle values is returned: for 4 rounds, index 2, the third smallest. An
// empty list gives 0.
double mediana(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

QString mb(qint64 bytes) {
    return QString::number(bytes / 1048576.0, 'f', 1);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 megabytes = args.size() > 1 ? args[1].toLongLong() : 64;
    const int rodadas = args.size() > 2 ? args[2].toInt() : 3;
    // Checked before the test database object is built, so a missing variable ends with
    // instructions on how to run the program.
    if (servidorPostgresqlTeste().isEmpty())
        para(QStringLiteral("RAVELO_TESTE_POSTGRESQL não está definida: rode com "
                            "scripts/servidor-teste-postgresql.sh -- %1")
                 .arg(args[0]));
    // The shell lines join this directly to the program name, so the final slash must stay.
    // pg_dump and pg_restore are taken from this folder, while zstd is found through PATH.
    const QString bin = QStringLiteral("/usr/lib/postgresql/15/bin/");

    BancoPostgresqlTeste banco;
    QElapsedTimer t;
    t.start();
    preenche(banco.conexao(), megabytes);
    qint64 tamanhoBanco = 0;
    {
        // Again scoped, so that the connection is released before its name is removed. If the
        // query fails the size stays 0, which affects only the line printed below.
        QSqlDatabase b = postgresql::abreConexao(QStringLiteral("tamanho"), banco.conexao());
        QSqlQuery q(b);
        if (q.exec(QStringLiteral("SELECT pg_database_size(current_database())")) && q.next())
            tamanhoBanco = q.value(0).toLongLong();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("tamanho"));
    out << QStringLiteral("banco gerado: %1 MB (pg_database_size) em %2 s\n")
               .arg(mb(tamanhoBanco))
               .arg(t.elapsed() / 1000.0, 0, 'f', 1);

    // Holds the copies of all the rounds and is deleted with its contents when main returns.
    QTemporaryDir pasta;
    const backupravelo::ServidorBanco servidor{banco.conexao(), {}};
    // Both command-line dumps reuse the same file name in each round, so only the last one remains
    // on disk.
    const QString zlib = pasta.filePath(QStringLiteral("zlib.dump"));
    const QString zstd = pasta.filePath(QStringLiteral("zstd.dump.zst"));
    QList<double> tFerramenta, tZlib, tZstd, tRestFerramenta, tRestZstd;
    qint64 bFerramenta = 0, bZlib = 0, bZstd = 0;
    for (int i = 0; i < rodadas; ++i) {
        backupravelo::OpcoesBackup opcoes;
        opcoes.pastaBackup = pasta.filePath(QStringLiteral("Backup"));
        opcoes.copiasMantidas = 1;
        // A fixed date with the round as the seconds gives each backup its own moment: 12:00:00,
        // then 12:00:01. QTime accepts seconds from 0 to 59 only.
        opcoes.momento = QDateTime(QDate(2026, 12, 18), QTime(12, 0, i));
        t.start();
        // The first member, the database folder in bench_backup, is left empty; the third one
        // names the server to back up.
        const backupravelo::ResultadoBackup r =
            backupravelo::executaBackup({{}, std::nullopt, servidor}, opcoes);
        tFerramenta << t.elapsed() / 1000.0;
        if (!r.realizado)
            para(r.motivo);
        // The sizes are overwritten in each round, so the summary shows those of the last one.
        bFerramenta = QFileInfo(r.arquivo).size();
        // $CONEXAO is left for the shell to expand, within double quotes so that it reaches
        // pg_dump as one argument.
        tZlib << sh(QStringLiteral("%1pg_dump -Fc -d \"$CONEXAO\" -f '%2'").arg(bin, zlib),
                    banco.conexao());
        bZlib = QFileInfo(zlib).size();
        // -Z0 turns off pg_dump's own compression, leaving that work to zstd with two threads. The
        // sync is part of the measured time.
        tZstd << sh(
            QStringLiteral("%1pg_dump -Fc -Z0 -d \"$CONEXAO\" | zstd -q -3 -T2 -f -o '%2' && sync")
                .arg(bin, zstd),
            banco.conexao());
        bZstd = QFileInfo(zstd).size();

        // The restore goes into the same database that was dumped, so the next round starts from
        // the same data.
        t.start();
        backupravelo::restauraCopiaServidor(r.arquivo, servidor);
        tRestFerramenta << t.elapsed() / 1000.0;
        // Reads the copy the tool has just made, so both restores expand the same bytes. --clean
        // --if-exists drops the existing objects first, and --single-transaction makes the whole
        // restore one unit.
        tRestZstd << sh(QStringLiteral("zstd -q -dc '%1' | %2pg_restore --clean --if-exists "
                                       "--single-transaction --no-owner -d \"$CONEXAO\"")
                            .arg(r.arquivo, bin),
                        banco.conexao());
        out << QStringLiteral("rodada %1: backup %2 s | pg_dump -Fc %3 s | pg_dump -Z0 | zstd -3 "
                              "%4 s || restauração %5 s | zstd -dc | pg_restore %6 s\n")
                   .arg(i + 1)
                   .arg(tFerramenta.last(), 0, 'f', 2)
                   .arg(tZlib.last(), 0, 'f', 2)
                   .arg(tZstd.last(), 0, 'f', 2)
                   .arg(tRestFerramenta.last(), 0, 'f', 2)
                   .arg(tRestZstd.last(), 0, 'f', 2);
        out.flush();
    }
    // Ratios are the tool's time divided by the other's, so below 1 the tool is faster: medians of
    // 2 s and 4 s print 0.50×.
    out << QStringLiteral("mediana do backup: ferramenta %1 s | pg_dump -Fc %2 s | pg_dump -Z0 | "
                          "zstd -3 %3 s; razões %4× e %5×\n")
               .arg(mediana(tFerramenta), 0, 'f', 2)
               .arg(mediana(tZlib), 0, 'f', 2)
               .arg(mediana(tZstd), 0, 'f', 2)
               .arg(mediana(tFerramenta) / mediana(tZlib), 0, 'f', 2)
               .arg(mediana(tFerramenta) / mediana(tZstd), 0, 'f', 2);
    // Here the ratios are turned round: the other copy's size divided by the tool's. Above 1 the
    // tool's copy is the smaller one.
    out << QStringLiteral("tamanho: ferramenta %1 MB | pg_dump -Fc %2 MB (%3×) | pg_dump -Z0 | "
                          "zstd -3 %4 MB (%5×)\n")
               .arg(mb(bFerramenta), mb(bZlib))
               .arg(double(bZlib) / double(bFerramenta), 0, 'f', 2)
               .arg(mb(bZstd))
               .arg(double(bZstd) / double(bFerramenta), 0, 'f', 2);
    out << QStringLiteral("mediana da restauração: ferramenta %1 s | zstd -dc | pg_restore %2 s; "
                          "razão %3×\n")
               .arg(mediana(tRestFerramenta), 0, 'f', 2)
               .arg(mediana(tRestZstd), 0, 'f', 2)
               .arg(mediana(tRestFerramenta) / mediana(tRestZstd), 0, 'f', 2);
    return 0;
}
