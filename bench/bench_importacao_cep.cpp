// Postal-code import against the sqlite3 shell's .import of the same file:
//   bench_importacao_cep [linhas=1000000]
// For a tenth of the lines and for all of them, prints the importer's time and
// peak memory (each run in a process of its own) beside the shell's time.
#include "data/Configuracao.h"
#include "data/ImportacaoCep.h"
#include "data/MD.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <sys/resource.h>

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

// Child mode: one import into a fresh database, printing "segundos picoKiB".
int filho(const QString& pasta, const QString& csv) {
    configuracao::usaArquivo(pasta + QStringLiteral("/Ravelo.ini"));
    configuracao::grava(QStringLiteral("Dados/RAVELO"), pasta + QStringLiteral("/Banco"));
    abreBancoRavelo();
    QElapsedTimer t;
    t.start();
    importaCep(QStringLiteral("SP"), csv);
    const double s = t.nsecsElapsed() / 1e9;
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    QTextStream(stdout) << s << ' ' << uso.ru_maxrss << '\n';
    return 0;
}

double shell(const QString& pasta, const QString& csv) {
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("sqlite3"),
            {pasta + QStringLiteral("/shell.sqlite"), QStringLiteral(".mode csv"),
             QStringLiteral(".separator ;"),
             QStringLiteral(".import ") + csv + QStringLiteral(" Cep_SP")});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        qFatal("sqlite3 falhou: %s", p.readAllStandardError().constData());
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--filho"))
        return filho(args.value(2), args.value(3));
    const int total = args.size() > 1 ? args[1].toInt() : 1000000;
    QTextStream out(stdout);
    out << "linhas      ravelo_s  sqlite3_s  razao  ravelo_pico_MiB  arquivo_MiB\n";
    for (const int linhas : {total / 10, total}) {
        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("cep.csv"));
        geraCsv(csv, linhas);
        QProcess p;
        p.start(app.applicationFilePath(), {QStringLiteral("--filho"), dir.path(), csv});
        if (!p.waitForFinished(-1) || p.exitCode() != 0)
            qFatal("importação falhou: %s", p.readAllStandardError().constData());
        const QStringList r = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char(' '));
        const double ravelo = r.value(0).toDouble();
        const double picoMiB = r.value(1).trimmed().toDouble() / 1024.0;
        const double sqlite = shell(dir.path(), csv);
        out << QStringLiteral("%1  %2  %3  %4  %5  %6\n")
                   .arg(linhas, 9)
                   .arg(ravelo, 8, 'f', 2)
                   .arg(sqlite, 9, 'f', 2)
                   .arg(ravelo / sqlite, 5, 'f', 2)
                   .arg(picoMiB, 15, 'f', 1)
                   .arg(QFile(csv).size() / 1048576.0, 11, 'f', 1);
        out.flush();
    }
    return 0;
}
