// Times the quote wizard's data work:  bench_orcamentos [clientes=1000000] [pasta]
//  - the client search of the wizard's first page, key by key, as the user
//    types (the search, the buttons' row test and the grid's first page);
//  - reopening a stored quote of 500 items per list into the working tables
//    (the working tables started over, the description, the four lists with
//    the window messages run between rows, the grids told once per list).
// Prints the median of repeated runs, in wall time and in processor time (on a
// shared machine the latter leaves out the time spent waiting for a core).
#include "clients/OperacoesClientes.h"
#include "data/Configuracao.h"
#include "data/MD.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "quotes/CargaOrcamento.h"
#include "quotes/ListasOrcamento.h"
#include "quotes/TabelasTrabalho.h"
#include "ui/DataSetModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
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
const QStringList kSobrenomes = {"SILVA",    "SANTOS",  "OLIVEIRA", "SOUZA",    "RODRIGUES",
                                 "FERREIRA", "ALVES",   "PEREIRA",  "LIMA",     "GOMES",
                                 "COSTA",    "RIBEIRO", "MARTINS",  "CARVALHO", "ROCHA"};
const QStringList kRamos = {"MOVEIS", "DECORACOES", "ESTOFADOS", "MARCENARIA", "PLANEJADOS"};

// Draws one entry with equal chance. bounded(n) gives 0 to n-1, so the index stays inside the list
// as long as the list has an entry.
QString sorteia(QRandomGenerator& r, const QStringList& l) {
    return l[r.bounded(int(l.size()))];
}

// Adds `total` clients to whatever the table holds. The generator starts from a constant seed, so
// repeated fills by the same build draw the same people and timings stay comparable between runs.
void preencheClientes(int total, QTextStream& out) {
    QRandomGenerator r(20261215);
    QElapsedTimer t;
    t.start();
    QSqlQuery q(db::Connection::database(kAliasRavelo));
    // One transaction spans the whole loop; otherwise SQLite would commit after each row, which
    // would make a fill of a million rows very slow. The statement is prepared once and bound anew
    // for each client.
    db::Connection::transaction(kAliasRavelo, [&] {
        q.prepare("INSERT INTO CadClientes (Nome, Fantasia, CPF, Tipo) VALUES (?,?,?,?)");
        for (int i = 0; i < total; ++i) {
            // The number at the end cycles through 0 to 996 (client 1000 gets 3), so names share
            // words yet differ in their endings, like the longer texts searched for in main.
            q.addBindValue(sorteia(r, kNomes) + ' ' + sorteia(r, kSobrenomes) + ' ' +
                           sorteia(r, kSobrenomes) + ' ' + QString::number(i % 997));
            q.addBindValue(sorteia(r, kRamos) + ' ' + sorteia(r, kSobrenomes) + ' ' +
                           QString::number(r.bounded(100000)));
            // Each group is padded with zeros to a fixed width: 7, 45, 300 and 5 become
            // 007.045.300-05. The digits are random, and no check digits are worked out.
            q.addBindValue(QStringLiteral("%1.%2.%3-%4")
                               .arg(r.bounded(1000), 3, 10, QLatin1Char('0'))
                               .arg(r.bounded(1000), 3, 10, QLatin1Char('0'))
                               .arg(r.bounded(1000), 3, 10, QLatin1Char('0'))
                               .arg(r.bounded(100), 2, 10, QLatin1Char('0')));
            q.addBindValue(QStringLiteral("F"));
            // Values are bound by position, so the four calls above must follow the column order
            // of the INSERT. A failed row aborts the program rather than leaving a smaller table
            // to be timed.
            if (!q.exec())
                qFatal("insert failed");
        }
    });
    // Done once the rows are in: 'optimize' merges the full-text index into a compact form and
    // ANALYZE collects the statistics SQLite's planner uses, so the searches don't run on an index
    // fragmented by the bulk insert.
    db::Connection::execScript(
        kAliasRavelo,
        "INSERT INTO CadClientesFantasia(CadClientesFantasia) VALUES('optimize'); ANALYZE;");
    out << "filled " << total << " clients in " << t.elapsed() / 1000.0 << " s\n";
}

// A stored quote with `porLista` items in each list, numbered in reverse of
// their storing order (reopening sorts them). Returns its number.
int gravaOrcamentoGrande(int porLista) {
    QSqlQuery q(db::Connection::database(kAliasRavelo));
    int numero = 0;
    db::Connection::transaction(kAliasRavelo, [&] {
        q.exec("INSERT INTO Orcamento (CodCliente, Nome, DataOrc, TotalGeral) "
               "VALUES (1, 'CLIENTE', '2026-12-15', 12345.5)");
        numero = q.lastInsertId().toInt(); // NumeroOrc follows the identity key
        q.prepare("INSERT INTO OrcamentoServicos (NumeroOrc, Servico) VALUES (?, ?)");
        q.addBindValue(numero);
        q.addBindValue(QStringLiteral("MONTAGEM E INSTALACAO\n").repeated(40));
        q.exec();
        // Table and column names can't be bound as parameters, so they are put into the SQL text
        // through %1 and %2, while the row's values go through the placeholders. Lists without a
        // quantity need a statement that lacks that column.
        for (const ListaOrcamento& l : listasOrcamento()) {
            const QString sql =
                l.temQuantidade
                    ? QStringLiteral("INSERT INTO %1 (NumeroOrc, NumeroLanc, %2, Quantidade, "
                                     "Valor) VALUES (?, ?, ?, 2.5, 99.9)")
                    : QStringLiteral("INSERT INTO %1 (NumeroOrc, NumeroLanc, %2, Valor) VALUES (?, "
                                     "?, ?, 99.9)");
            q.prepare(sql.arg(l.tabelaGravada, l.campoDescricao));
            for (int i = porLista; i >= 1; --i) {
                q.addBindValue(numero);
                q.addBindValue(i);
                q.addBindValue(QStringLiteral("ITEM %1 DE UMA LISTA LONGA DE ORCAMENTO").arg(i));
                if (!q.exec())
                    qFatal("item insert failed");
            }
        }
    });
    return numero;
}

// All three figures are in milliseconds; the maximum is of wall time.
struct Medida {
    double mediana = 0;
    double maximo = 0;
    double cpu = 0; // median processor time: the figure without the other programs' share
};

// User and kernel time of all the process's threads since it started, in nanoseconds. Only the
// difference between two readings is of use.
qint64 tempoDeCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Runs `passo` with the run's index, 0 to vezes-1. `vezes` must be at least 1, since the result
// reads elements of the sorted lists.
Medida mede(int vezes, const std::function<void(int)>& passo) {
    QVector<qint64> ns;
    QVector<qint64> cpu;
    for (int i = 0; i < vezes; ++i) {
        QElapsedTimer t;
        // The processor clock is read outside the wall timer, so the cost of reading it doesn't
        // count as wall time.
        const qint64 c0 = tempoDeCpuNs();
        t.start();
        passo(i);
        ns << t.nsecsElapsed();
        cpu << tempoDeCpuNs() - c0;
    }
    // The two lists are sorted separately, so the median wall and processor times may come from
    // different runs. With 11 runs the median is element 5; with an even count such as 36 it is
    // element 18, the upper of the middle two.
    std::sort(ns.begin(), ns.end());
    std::sort(cpu.begin(), cpu.end());
    return {ns[ns.size() / 2] / 1e6, ns.last() / 1e6, cpu[cpu.size() / 2] / 1e6};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QTextStream out(stdout);
    const int total = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    QTemporaryDir tmp;
    // Without a folder argument everything lives in the temporary directory, which is deleted on
    // exit. A given folder keeps its clients for the next run.
    const QString pasta = argc > 2 ? QString::fromLocal8Bit(argv[2]) : tmp.path();
    configuracao::usaArquivo(pasta + "/bench.ini");
    configuracao::grava("Dados/RAVELO", pasta + "/Banco");
    configuracao::grava("Dados/Raiz", pasta + "/Ravelo");
    TMD md;
    {
        // Only the shortfall is inserted: with 600,000 clients stored and 1,000,000 asked for,
        // 400,000 are added. A table that already has enough is left alone.
        QSqlQuery c(db::Connection::database(kAliasRavelo));
        c.exec("SELECT COUNT(*) FROM CadClientes");
        c.next();
        if (c.value(0).toInt() < total)
            preencheClientes(total - c.value(0).toInt(), out);
    }
    auto linha = [&](const QString& nome, const Medida& m) {
        // QString::number ignores the default locale, so the figures keep a decimal point despite
        // the Brazilian setting.
        out << nome.leftJustified(62) << QString::number(m.mediana, 'f', 3) << " ms  (cpu "
            << QString::number(m.cpu, 'f', 3) << " ms, max " << QString::number(m.maximo, 'f', 3)
            << " ms)\n";
        out.flush();
    };
    out << "median of repeated runs at " << total << " clients\n";

    // What one key release in the search box does: the search, the test that
    // enables AVANÇAR, and the grid reading its first page.
    DataSetModel grade(
        &MD->Query1,
        {{"CodCliente", "Cód. Cliente"}, {"Nome", "Nome"}, {"CNPJ", "CNPJ"}, {"CPF", "CPF"}});
    auto tecla = [&](const QString& texto) {
        pesquisaClientes(texto);
        // The volatile store keeps the compiler from dropping the result of the test as unused.
        volatile bool temLinha = !MD->Query1.isEmpty();
        (void)temLinha;
    };
    const QStringList digitados = {"MARIA SOUZA ROCHA 12", "JOSE SILVA", "PLANEJADOS ROCHA 123",
                                   "ZZZ", "123456"};
    for (const QString& palavra : digitados) {
        // Builds what the box holds after each key: ZZZ gives Z, ZZ and ZZZ.
        QStringList teclas;
        for (int i = 1; i <= palavra.size(); ++i)
            teclas << palavra.left(i);
        // Types the whole word nine times over, the modulo going back to the first letter each
        // time. ZZZ makes 27 runs, and the median is taken across all prefix lengths, short and
        // long together.
        const Medida m =
            mede(int(teclas.size()) * 9, [&](int i) { tecla(teclas[i % teclas.size()]); });
        linha(QStringLiteral("search per keystroke typing '%1'").arg(palavra), m);
    }

    const QVector<int> tamanhos = {500};
    for (int porLista : tamanhos) {
        const int numero = gravaOrcamentoGrande(porLista);
        db::Table tabelas[4];
        QVector<db::Table*> ponteiros;
        QVector<DataSetModel*> grades;
        // Tables, pointers and grids share the index order of listasOrcamento(), which the
        // preparation below relies on. The grids are attached before timing so that the load
        // includes the cost of notifying them.
        for (int i = 0; i < 4; ++i) {
            ponteiros << &tabelas[i];
            grades << new DataSetModel(&tabelas[i], {{"NumeroLanc", "N"}, {"Valor", "Valor"}},
                                       &app);
        }
        const Medida m = mede(11, [&](int) {
            for (int i = 0; i < 4; ++i)
                preparaTabelaTrabalho(tabelas[i], listasOrcamento()[i]);
            (void)servicoGravado(numero);
            carregaItensOrcamento(numero, ponteiros, [] { QCoreApplication::processEvents(); });
        });
        // Times the preparation alone, to show how much of the reopening it accounts for.
        const Medida prep = mede(11, [&](int) {
            for (int i = 0; i < 4; ++i)
                preparaTabelaTrabalho(tabelas[i], listasOrcamento()[i]);
        });
        linha(QStringLiteral("  of which: start the four working tables over"), prep);
        const Medida semEventos = mede(11, [&](int) {
            for (int i = 0; i < 4; ++i)
                preparaTabelaTrabalho(tabelas[i], listasOrcamento()[i]);
            carregaItensOrcamento(numero, ponteiros);
        });
        linha(QStringLiteral("  the same without running window messages"), semEventos);
        // Checks the last list after the final load. A count other than 500 means that rows were
        // lost or that those of earlier runs piled up, and the timings would be meaningless.
        if (tabelas[3].recordCount() != porLista)
            qFatal("reopen lost rows");
        // The total was measured first but is printed after its breakdown; 500 per list is shown
        // as 2000 items.
        linha(QStringLiteral("reopen a quote of %1 items (%2 per list)")
                  .arg(porLista * 4)
                  .arg(porLista),
              m);
        for (int i = 0; i < 4; ++i)
            descartaTabelaTrabalho(tabelas[i], listasOrcamento()[i]);
    }
    return 0;
}
