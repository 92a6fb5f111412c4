// Postal-code import against the sqlite3 shell's .import of the same file:
//   bench_importacao_cep [linhas=1000000] [rodadas=7]
// For a tenth of the lines and for all of them, runs the importer (each run in
// a process of its own, into a fresh database) and the shell in interleaved
// rounds (A B A B), and prints the medians of both sides' wall and CPU time
// with their ratios, the importer's peak memory and the load average.
//   bench_importacao_cep --servidor [linhas] [rodadas]
// does the same on the PostgreSQL server of $RAVELO_TESTE_POSTGRESQL
// (scripts/servidor-teste-postgresql.sh -- ...), each side into a database of
// its own per round, against psql's \copy of the same file into a table of the
// same shape with the same index, in one transaction. CPU is the client's
// only: the server's share is in its own processes, so wall time is the
// figure to compare there.
#include "BancoPostgresqlTeste.h"
#include "Rodadas.h"
#include "data/Configuracao.h"
#include "data/ImportacaoCep.h"
#include "data/MD.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace {

void geraCsv(const QString& caminho, int linhas) {
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("não gravou %s", qPrintable(caminho));
    f.write("cep;logradouro;bairro;cidade\n");
    QByteArray bloco;
    for (int i = 0; i < linhas; ++i) {
        bloco += QByteArray::number(10000000 + i * 7 % 90000000) + ";RUA JOSÉ DE ALENCAR " +
                 QByteArray::number(i) + ";JARDIM SÃO CONRADO " + QByteArray::number(i % 500) +
                 ";SÃO JOSÉ DOS CAMPOS\n";
        if (bloco.size() > (1 << 20)) {
            f.write(bloco);
            bloco.clear();
        }
    }
    f.write(bloco);
}

double cpuSegundos(int quem) {
    rusage uso{};
    getrusage(quem, &uso);
    return uso.ru_utime.tv_sec + uso.ru_stime.tv_sec +
           (uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
}

// Child mode: one import into a fresh database, printing
// "parede_s cpu_s pico_KiB".
int filho(const QString& pasta, const QString& csv, const QString& servidor) {
    configuracao::usaArquivo(pasta + QStringLiteral("/Ravelo.ini"));
    configuracao::grava(QStringLiteral("Dados/RAVELO"), pasta + QStringLiteral("/Banco"));
    if (!servidor.isEmpty())
        configuracao::grava(QStringLiteral("Dados/Servidor"), servidor);
    abreBancoRavelo();
    const double cpu0 = cpuSegundos(RUSAGE_SELF);
    QElapsedTimer t;
    t.start();
    importaCep(QStringLiteral("SP"), csv);
    const double s = t.nsecsElapsed() / 1e9;
    const double cpu = cpuSegundos(RUSAGE_SELF) - cpu0;
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    QTextStream(stdout) << s << ' ' << cpu << ' ' << uso.ru_maxrss << '\n';
    return 0;
}

struct Medida {
    double parede = 0;
    double cpu = 0;
    double picoMiB = 0;
};

Medida importador(const QString& programa, const QString& pasta, const QString& csv,
                  const QString& servidor) {
    QProcess p;
    p.start(programa, {QStringLiteral("--filho"), pasta, csv, servidor});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        qFatal("importação falhou: %s", p.readAllStandardError().constData());
    const QStringList r = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char(' '));
    return {r.value(0).toDouble(), r.value(1).toDouble(), r.value(2).trimmed().toDouble() / 1024.0};
}

Medida shell(const QString& pasta, const QString& csv) {
    QProcess p;
    const double cpu0 = cpuSegundos(RUSAGE_CHILDREN);
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("sqlite3"),
            {pasta + QStringLiteral("/shell.sqlite"), QStringLiteral(".mode csv"),
             QStringLiteral(".separator ;"),
             QStringLiteral(".import ") + csv + QStringLiteral(" Cep_SP")});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        qFatal("sqlite3 falhou: %s", p.readAllStandardError().constData());
    return {t.nsecsElapsed() / 1e9, cpuSegundos(RUSAGE_CHILDREN) - cpu0, 0};
}

// psql's \copy into the importer's table shape, the index built after the
// load, all in one transaction.
Medida psql(const QString& conexao, const QString& csv) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGCLIENTENCODING"), QStringLiteral("UTF8"));
    p.setProcessEnvironment(env);
    const double cpu0 = cpuSegundos(RUSAGE_CHILDREN);
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("psql"),
            {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-1"), QStringLiteral("-v"),
             QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"), conexao, QStringLiteral("-c"),
             QStringLiteral("CREATE TABLE Cep_SP (Cep INTEGER NOT NULL, Logradouro VARCHAR(100), "
                            "Bairro VARCHAR(60), Cidade VARCHAR(60))"),
             QStringLiteral("-c"),
             QStringLiteral("\\copy Cep_SP FROM '%1' WITH (FORMAT csv, DELIMITER ';', HEADER)")
                 .arg(csv),
             QStringLiteral("-c"), QStringLiteral("CREATE INDEX Cep_SP_Cep ON Cep_SP (Cep)")});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        qFatal("psql falhou: %s", p.readAllStandardError().constData());
    return {t.nsecsElapsed() / 1e9, cpuSegundos(RUSAGE_CHILDREN) - cpu0, 0};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--filho"))
        return filho(args.value(2), args.value(3), args.value(4));
    QStringList posicionais = args.mid(1);
    const bool noServidor = posicionais.removeAll(QStringLiteral("--servidor")) > 0;
    if (noServidor && servidorPostgresqlTeste().isEmpty())
        qFatal("RAVELO_TESTE_POSTGRESQL não está definida: rode com "
               "scripts/servidor-teste-postgresql.sh -- bench_importacao_cep --servidor");
    const int total = posicionais.size() > 0 ? posicionais[0].toInt() : 1000000;
    const int rodadas = posicionais.size() > 1 ? std::max(1, posicionais[1].toInt()) : 7;
    QTextStream out(stdout);
    out << "medianas de " << rodadas << " rodadas alternadas"
        << (noServidor ? " no servidor PostgreSQL" : "") << "; carga média antes: " << cargaMedia()
        << '\n';
    out << (noServidor ? "   linhas  ravelo_s     psql_s  razao  ravelo_cpu_s     psql_cpu_s  "
                         "razao_cpu"
                       : "   linhas  ravelo_s  sqlite3_s  razao  ravelo_cpu_s  sqlite3_cpu_s  "
                         "razao_cpu")
        << "  ravelo_pico_MiB  arquivo_MiB\n";
    for (const int linhas : {total / 10, total}) {
        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("cep.csv"));
        geraCsv(csv, linhas);
        std::vector<double> paredeR, cpuR, picoR, paredeS, cpuS;
        for (int i = 0; i < rodadas; ++i) {
            QTemporaryDir rodada; // a fresh database for each side and round
            std::unique_ptr<BancoPostgresqlTeste> bancoR, bancoS;
            if (noServidor) {
                bancoR = std::make_unique<BancoPostgresqlTeste>();
                bancoS = std::make_unique<BancoPostgresqlTeste>();
            }
            const Medida r = importador(app.applicationFilePath(), rodada.path(), csv,
                                        noServidor ? bancoR->conexao() : QString());
            const Medida s = noServidor ? psql(bancoS->conexao(), csv) : shell(rodada.path(), csv);
            paredeR.push_back(r.parede);
            cpuR.push_back(r.cpu);
            picoR.push_back(r.picoMiB);
            paredeS.push_back(s.parede);
            cpuS.push_back(s.cpu);
        }
        const double pr = mediana(paredeR), ps = mediana(paredeS);
        const double cr = mediana(cpuR), cs = mediana(cpuS);
        out << QStringLiteral("%1  %2  %3  %4  %5  %6  %7  %8  %9\n")
                   .arg(linhas, 7)
                   .arg(pr, 8, 'f', 2)
                   .arg(ps, 9, 'f', 2)
                   .arg(pr / ps, 5, 'f', 2)
                   .arg(cr, 12, 'f', 2)
                   .arg(cs, 13, 'f', 2)
                   .arg(cr / cs, 9, 'f', 2)
                   .arg(mediana(picoR), 15, 'f', 1)
                   .arg(QFile(csv).size() / 1048576.0, 11, 'f', 1);
        out.flush();
    }
    out << "carga média depois: " << cargaMedia() << '\n';
    return 0;
}
