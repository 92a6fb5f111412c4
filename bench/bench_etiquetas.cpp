// Times the client label report written to PDF, the way a print from the
// preview produces it:  bench_etiquetas [etiquetas=10000] [rodadas=5] [arquivo.pdf]
// Reading the rows and drawing are timed apart (medians of a few runs), each
// in its own process, in interleaved rounds of three sides:
//  - "glibc padrão": the allocator as glibc leaves it;
//  - "programa": the allocator set up as the application does at start
//    (preparaAlocadorParaPdf);
//  - "âncora env": glibc's defaults changed from outside only, through
//    MALLOC_MMAP_THRESHOLD_ (what the program's own setting must match).
// Qt's PDF writer takes and frees two 10 MiB buffers to compress each page,
// which glibc's defaults map and unmap, or trim from the heap's top, and
// fault in again.
#include "AlocadorPdf.h"
#include "Rodadas.h"
#include "data/Configuracao.h"
#include "data/MD.h"
#include "db/Connection.h"
#include "labels/SelecaoEtiquetas.h"
#include "labels/TRelatEtiquetasClientesForm1.h"
#include "platform/relatorio/RelatorioEtiquetas.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <ctime>
#include <functional>

namespace {

// Together with the 14 surnames drawn twice, these 12 names give at most 12 * 14 * 14 = 2352
// different full names, so 10000 rows contain repeats.
const QStringList kNomes = {"MARIA",  "JOSE",  "ANA",     "JOAO",  "ANTONIO", "FRANCISCA",
                            "CARLOS", "PAULO", "ADRIANA", "LUCAS", "JULIANA", "MARCOS"};
const QStringList kSobrenomes = {"SILVA",    "SANTOS",  "OLIVEIRA", "SOUZA",   "RODRIGUES",
                                 "FERREIRA", "ALVES",   "PEREIRA",  "LIMA",    "GOMES",
                                 "COSTA",    "RIBEIRO", "MARTINS",  "CARVALHO"};
const QStringList kRuas = {"RUA DAS FLORES",           "AVENIDA BRASIL",       "RUA XV DE NOVEMBRO",
                           "AVENIDA SETE DE SETEMBRO", "RUA MARECHAL DEODORO", "ALAMEDA DOS ANJOS"};
const QStringList kBairros = {"CENTRO",          "BATEL",  "AGUA VERDE",
                              "JARDIM BOTANICO", "PORTAO", "SANTA FELICIDADE"};
const QStringList kCidades = {
    "CURITIBA", "SAO JOSE DOS PINHAIS", "PONTA GROSSA", "LONDRINA", "MARINGA", "CASCAVEL"};

// bounded(n) returns 0 to n - 1, so the list must not be empty. Each call advances the shared
// generator and so affects the values drawn after it.
QString sorteia(QRandomGenerator& r, const QStringList& l) {
    return l[r.bounded(int(l.size()))];
}

// Inserts the rows through one prepared statement inside a single transaction, which avoids a
// commit per row. The fixed seed starts the same random sequence on each run.
void preenche(int total) {
    QRandomGenerator r(20261215);
    QSqlQuery q(db::Connection::database(kAliasRavelo));
    db::Connection::transaction(kAliasRavelo, [&] {
        q.prepare("INSERT INTO CadClientes (Nome, Tipo, Endereco, Bairro, Cidade, Estado, Cep) "
                  "VALUES (?,?,?,?,?,?,?)");
        for (int i = 0; i < total; ++i) {
            // Values are bound by position, so these calls must keep the order of the column list
            // above.
            q.addBindValue(sorteia(r, kNomes) + ' ' + sorteia(r, kSobrenomes) + ' ' +
                           sorteia(r, kSobrenomes));
            // Rows 0, 3, 6 and so on get J, the others F: one J in three.
            q.addBindValue(i % 3 ? QStringLiteral("F") : QStringLiteral("J"));
            q.addBindValue(sorteia(r, kRuas) + QStringLiteral(", ") +
                           QString::number(r.bounded(1, 4000)));
            q.addBindValue(sorteia(r, kBairros));
            q.addBindValue(sorteia(r, kCidades));
            q.addBindValue(QStringLiteral("PR"));
            // The upper bound is exclusive, so the first part runs from 80000 to 87998. The second
            // is padded to three digits: 7 becomes 007.
            q.addBindValue(QStringLiteral("%1-%2")
                               .arg(r.bounded(80000, 87999))
                               .arg(r.bounded(1000), 3, 10, QLatin1Char('0')));
            if (!q.exec())
                qFatal("insert failed");
        }
    });
}

// Medians of the wall-clock and the processor time (the second does not grow
// when other programs share the machine).
struct Tempos {
    double parede, processador; // milliseconds
};

// Sorts the two series separately, so the wall and processor medians may come from different runs.
// vezes must be at least 1, since the middle element is read without an empty check; 3 runs give
// index 1.
Tempos mediana(int vezes, const std::function<void()>& passo) {
    QVector<qint64> ns;
    QVector<double> cpu;
    for (int i = 0; i < vezes; ++i) {
        QElapsedTimer t;
        // std::clock counts the processor time of the whole process, so work spread over several
        // threads can make it exceed the wall time.
        const std::clock_t c = std::clock();
        t.start();
        passo();
        ns << t.nsecsElapsed();
        cpu << (std::clock() - c) * 1000.0 / CLOCKS_PER_SEC;
    }
    std::sort(ns.begin(), ns.end());
    std::sort(cpu.begin(), cpu.end());
    return {ns[ns.size() / 2] / 1e6, cpu[cpu.size() / 2]};
}

// One side in its own process: reads the rows and renders the labels a few
// times, prints "<read ms> <read cpu> <render ms> <render cpu> <pages> <KiB>".
int filho(const QString& lado, const QString& config, const QString& pdf) {
    // Done before QApplication exists, so that Qt's allocations already use the setting. The
    // environment side arrives here as "padrao" and differs only by the variable its parent set.
    if (lado == QLatin1String("programa"))
        preparaAlocadorParaPdf();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps references to argc and argv, so these locals must outlive it; they are
    // declared first for that reason.
    int argc = 1;
    char nome[] = "bench_etiquetas";
    char* argv[] = {nome, nullptr};
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // Selects the settings file written by the parent, which names the database folder, before the
    // data module is built.
    configuracao::usaArquivo(config);
    TMD md;
    const int vezes = 3;
    const Tempos leitura = mediana(vezes, [&] {
        selecionaClientesEtiquetas(MD->Query1, EtiquetasClientes::Todos);
        for (MD->Query1.first(); !MD->Query1.eof(); MD->Query1.next())
            (void)MD->Query1.fieldByName(QStringLiteral("Nome")).asString();
    });
    int paginas = 0;
    // The selection runs again in each pass, so this figure includes the query as well as building
    // the report and writing the PDF.
    const Tempos desenho = mediana(vezes, [&] {
        selecionaClientesEtiquetas(MD->Query1, EtiquetasClientes::Todos);
        TRelatEtiquetasClientesForm1 relat;
        relat.QuickRep1->exportaPdf(pdf);
        paginas = relat.QuickRep1->paginas();
    });
    // The parent splits this line at spaces and expects exactly six fields, so nothing else may be
    // printed to standard output here.
    QTextStream(stdout) << leitura.parede << ' ' << leitura.processador << ' ' << desenho.parede
                        << ' ' << desenho.processador << ' ' << paginas << ' '
                        << QFileInfo(pdf).size() / 1024 << '\n';
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Checked before the QCoreApplication below, because the child creates its own QApplication
    // and a process can hold only one application object.
    if (argc == 5 && QByteArray(argv[1]) == "--lado")
        return filho(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                     QString::fromLocal8Bit(argv[4]));
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QTextStream out(stdout);
    const int total = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    // At least one round is needed, since the medians below index into the samples without
    // checking for an empty vector.
    const int rodadas = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 5;
    QTemporaryDir tmp;
    const QString pdf =
        argc > 3 ? QString::fromLocal8Bit(argv[3]) : tmp.filePath(QStringLiteral("etiquetas.pdf"));
    const QString config = tmp.path() + "/bench.ini";
    configuracao::usaArquivo(config);
    configuracao::grava("Dados/RAVELO", tmp.path() + "/Banco");
    {
        // The block destroys the data module before the alias is closed, and both happen before
        // the child processes open the same database.
        TMD md;
        preenche(total);
    }
    db::Connection::closeAlias(kAliasRavelo);

    struct Lado {
        QString nome;
        QByteArray env;
        QVector<double> leitura, desenho, desenhoCpu;
    };
    // The order matters: the ratios at the end use indexes 0, 1 and 2. The name "programa" is also
    // compared when choosing the child's argument.
    QVector<Lado> lados{{QStringLiteral("glibc padrão"), {}, {}, {}, {}},
                        {QStringLiteral("programa"), {}, {}, {}, {}},
                        {QStringLiteral("âncora env"), "33554432", {}, {}, {}}};
    QString paginas;
    const QString cargaAntes = cargaMedia();
    for (int r = 0; r < rodadas; ++r)
        for (Lado& l : lados) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // Removed first, so that a value inherited from the caller's shell cannot reach the
            // two sides meant to run without it.
            env.remove(QStringLiteral("MALLOC_MMAP_THRESHOLD_"));
            if (!l.env.isEmpty())
                env.insert(QStringLiteral("MALLOC_MMAP_THRESHOLD_"), QString::fromLatin1(l.env));
            p.setProcessEnvironment(env);
            p.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--lado"),
                     l.nome == QLatin1String("programa") ? l.nome : QStringLiteral("padrao"),
                     config, pdf});
            p.waitForFinished(-1);
            const QStringList v = QString::fromLocal8Bit(p.readAllStandardOutput()).split(' ');
            // A child that fails to start prints nothing, and splitting empty text gives one field
            // instead of six, so this check catches that too. One failure ends the benchmark
            // without printing medians.
            if (p.exitCode() != 0 || v.size() != 6) {
                out << l.nome << " falhou: " << p.readAllStandardError() << "\n";
                return 1;
            }
            // The read's processor time, v[1], is not collected. The last field still carries the
            // newline, hence the trimmed() below.
            l.leitura << v[0].toDouble();
            l.desenho << v[2].toDouble();
            l.desenhoCpu << v[3].toDouble();
            paginas = QStringLiteral("%1 páginas, %2 KiB").arg(v[4], v[5].trimmed());
        }
    auto med = [](QVector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    out << total << " etiquetas, " << paginas << "; " << rodadas
        << " rodadas intercaladas, em cada processo a mediana de 3 execuções; carga média (1, 5, "
           "15 min) antes "
        << cargaAntes << ", depois " << cargaMedia() << "\n";
    for (const Lado& l : lados)
        out << l.nome.leftJustified(14) << " ler " << QString::number(med(l.leitura), 'f', 1)
            << " ms; desenhar em PDF " << QString::number(med(l.desenho), 'f', 1).rightJustified(7)
            << " ms (CPU " << QString::number(med(l.desenhoCpu), 'f', 1) << " ms)\n";
    // Ratios of wall-clock medians. Near 1.00 in the first means the program's setting performs
    // like the environment variable; in the second, 500 ms against 250 ms would print 2.00,
    // glibc's defaults taking twice as long.
    out << "programa / âncora env: "
        << QString::number(med(lados[1].desenho) / med(lados[2].desenho), 'f', 2)
        << "; glibc padrão / programa: "
        << QString::number(med(lados[0].desenho) / med(lados[1].desenho), 'f', 2) << "\n";
    return 0;
}
