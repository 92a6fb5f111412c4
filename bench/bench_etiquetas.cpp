// Times the client label report written to PDF, the way a print from the
// preview produces it:  bench_etiquetas [etiquetas=10000] [arquivo.pdf]
// Prints the median of a few runs, split into reading the rows and drawing.
//
// About half of the drawing time goes to the allocator: Qt's PDF writer takes
// and frees two 10 MiB buffers to compress each page, which glibc maps and
// unmaps every time. Keeping them on the heap shows the difference:
//   GLIBC_TUNABLES=glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=134217728
#include "data/Configuracao.h"
#include "data/MD.h"
#include "db/Connection.h"
#include "labels/SelecaoEtiquetas.h"
#include "labels/TRelatEtiquetasClientesForm1.h"
#include "platform/relatorio/RelatorioEtiquetas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <ctime>
#include <functional>

namespace {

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

QString sorteia(QRandomGenerator& r, const QStringList& l) {
    return l[r.bounded(int(l.size()))];
}

void preenche(int total) {
    QRandomGenerator r(20261215);
    QSqlQuery q(db::Connection::database(kAliasRavelo));
    db::Connection::transaction(kAliasRavelo, [&] {
        q.prepare("INSERT INTO CadClientes (Nome, Tipo, Endereco, Bairro, Cidade, Estado, Cep) "
                  "VALUES (?,?,?,?,?,?,?)");
        for (int i = 0; i < total; ++i) {
            q.addBindValue(sorteia(r, kNomes) + ' ' + sorteia(r, kSobrenomes) + ' ' +
                           sorteia(r, kSobrenomes));
            q.addBindValue(i % 3 ? QStringLiteral("F") : QStringLiteral("J"));
            q.addBindValue(sorteia(r, kRuas) + QStringLiteral(", ") +
                           QString::number(r.bounded(1, 4000)));
            q.addBindValue(sorteia(r, kBairros));
            q.addBindValue(sorteia(r, kCidades));
            q.addBindValue(QStringLiteral("PR"));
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

Tempos mediana(int vezes, const std::function<void()>& passo) {
    QVector<qint64> ns;
    QVector<double> cpu;
    for (int i = 0; i < vezes; ++i) {
        QElapsedTimer t;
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

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QTextStream out(stdout);
    const int total = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    QTemporaryDir tmp;
    const QString pdf =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : tmp.filePath(QStringLiteral("etiquetas.pdf"));
    configuracao::usaArquivo(tmp.path() + "/bench.ini");
    configuracao::grava("Dados/RAVELO", tmp.path() + "/Banco");
    TMD md;
    preenche(total);

    const int vezes = 5;
    auto linha = [&](const QString& nome, Tempos t) {
        out << nome.leftJustified(40) << QString::number(t.parede, 'f', 1).rightJustified(8)
            << " ms wall " << QString::number(t.processador, 'f', 1).rightJustified(8)
            << " ms cpu\n";
        out.flush();
    };
    out << "median of " << vezes << " runs, " << total << " client labels\n";

    linha(QStringLiteral("select all clients + read every row"), mediana(vezes, [&] {
              selecionaClientesEtiquetas(MD->Query1, EtiquetasClientes::Todos);
              for (MD->Query1.first(); !MD->Query1.eof(); MD->Query1.next())
                  (void)MD->Query1.fieldByName(QStringLiteral("Nome")).asString();
          }));
    int paginas = 0;
    linha(QStringLiteral("select + render the labels to PDF"), mediana(vezes, [&] {
              selecionaClientesEtiquetas(MD->Query1, EtiquetasClientes::Todos);
              TRelatEtiquetasClientesForm1 relat;
              relat.QuickRep1->exportaPdf(pdf);
              paginas = relat.QuickRep1->paginas();
          }));
    out << paginas << " pages, " << QFileInfo(pdf).size() / 1024 << " KiB\n";
    return 0;
}
