// Start-up of the application against a bare Qt Widgets program that only
// shows a main window:   bench_inicio [rodadas=9]
// Each side runs in a process of its own, in interleaved rounds (A B C A B C),
// with RAVELO_MEDE_INICIO set: at the first paint of its main window the
// program prints the monotonic clock and its own CPU time, then ends. Wall
// time counts from just before the process is started to that paint; CPU
// time is the process's own up to it (the dynamic loader included). The
// medians are printed with their ratios to the bare program and the load
// average. A third side is the bare program linked to all the application's
// shared libraries: what loading them costs before any work of its own.
//
// The application starts off-line on a prepared data root (menu file and
// database already made by a first, uncounted run), as on a normal day.
#include "Rodadas.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

struct Medida {
    double paredeMs = 0; // start to first paint
    double cpuMs = 0;    // the process's CPU time up to the first paint
};

qint64 agoraNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

Medida roda(const QString& programa, const QProcessEnvironment& ambiente) {
    QProcess p;
    p.setProcessEnvironment(ambiente);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    const qint64 inicio = agoraNs();
    p.start(programa, {});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        qFatal("%s falhou: %s", qPrintable(programa), p.readAllStandardError().constData());
    const QList<QByteArray> r = p.readAllStandardOutput().trimmed().split('\n').last().split(' ');
    if (r.size() != 2)
        qFatal("%s não mediu a primeira pintura: %s", qPrintable(programa),
               p.readAllStandardError().constData());
    return {(r[0].toLongLong() - inicio) / 1e6, r[1].toLongLong() / 1e3};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rodadas = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    QTextStream out(stdout);

    QTemporaryDir dir;
    const QString raiz = dir.filePath(QStringLiteral("Ravelo"));
    const QString ini = dir.filePath(QStringLiteral("Ravelo.ini"));
    QFile f(ini);
    if (!f.open(QIODevice::WriteOnly) ||
        f.write(
            QStringLiteral("[Dados]\nRaiz=%1\n[Download]\nConexao=nao\n[Senhas]\nCofre=arquivo\n")
                .arg(raiz)
                .toUtf8()) < 0 ||
        !f.flush())
        qFatal("não gravou %s", qPrintable(ini));
    f.close();
    if (!QDir().mkpath(raiz + QStringLiteral("/Configurações")) ||
        !QFile::copy(QStringLiteral(RAVELO_MENU_PADRAO),
                     raiz + QStringLiteral("/Configurações/Configuracoes.txt")))
        qFatal("não preparou a raiz de dados %s", qPrintable(raiz));

    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("RAVELO_MEDE_INICIO"), QStringLiteral("1"));
    ambiente.insert(QStringLiteral("RAVELO_CONFIG"), ini);
    ambiente.insert(QStringLiteral("HOME"), dir.path());
    ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    // A: the application; B: the bare window; C: the bare window loading
    // every library the application links, the floor the link alone sets.
    const QString programas[3] = {QStringLiteral(RAVELO_APLICATIVO),
                                  QStringLiteral(RAVELO_SO_JANELA),
                                  QStringLiteral(RAVELO_SO_JANELA_BIBLIOTECAS)};
    // Uncounted: the first run makes the database and fills the caches.
    for (const QString& p : programas)
        roda(p, ambiente);

    const QString cargaAntes = cargaMedia();
    std::vector<double> parede[3], cpu[3];
    for (int i = 0; i < rodadas; ++i) {
        for (int k = 0; k < 3; ++k) {
            const Medida m = roda(programas[k], ambiente);
            parede[k].push_back(m.paredeMs);
            cpu[k].push_back(m.cpuMs);
        }
    }
    out << "até a primeira pintura da janela principal, mediana de " << rodadas
        << " rodadas alternadas (ms)\n";
    out << "         ravelo  so_janela  razao  so_janela+bibliotecas  razao\n";
    const auto linha = [&](const char* nome, const std::vector<double>* v) {
        const double a = mediana(v[0]), b = mediana(v[1]), c = mediana(v[2]);
        out << QStringLiteral("%1  %2  %3  %4  %5  %6\n")
                   .arg(QLatin1String(nome), -6)
                   .arg(a, 6, 'f', 1)
                   .arg(b, 9, 'f', 1)
                   .arg(a / b, 5, 'f', 2)
                   .arg(c, 21, 'f', 1)
                   .arg(c / b, 5, 'f', 2);
    };
    linha("parede", parede);
    linha("cpu", cpu);
    out << "carga média antes: " << cargaAntes << "  depois: " << cargaMedia() << '\n';
    return 0;
}
