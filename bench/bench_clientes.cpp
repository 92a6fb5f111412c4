// Times the client operations the windows run, on a database filled with
// generated clients:  bench_clientes [clientes=1000000] [pasta]
// Prints the median of repeated runs per operation.
#include "data/Configuracao.h"
#include "data/MD.h"
#include "db/Connection.h"
#include "db/Query.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <functional>

namespace {

// The search texts in main are built from these words, so changing a list changes how many rows a
// search finds. With 20 first names and 24 surnames, about one client in 480 begins with MARIA
// SILVA.
const QStringList kNomes = {"MARIA",     "JOSE",   "ANA",      "JOAO",    "ANTONIO",
                            "FRANCISCA", "CARLOS", "PAULO",    "ADRIANA", "LUCAS",
                            "JULIANA",   "MARCOS", "PATRICIA", "RAFAEL",  "FERNANDA",
                            "BRUNO",     "ALINE",  "RODRIGO",  "CAMILA",  "TIAGO"};
const QStringList kSobrenomes = {
    "SILVA",  "SANTOS",    "OLIVEIRA", "SOUZA",   "RODRIGUES", "FERREIRA", "ALVES",      "PEREIRA",
    "LIMA",   "GOMES",     "COSTA",    "RIBEIRO", "MARTINS",   "CARVALHO", "ALMEIDA",    "LOPES",
    "SOARES", "FERNANDES", "VIEIRA",   "BARBOSA", "ROCHA",     "DIAS",     "NASCIMENTO", "ANDRADE"};
// First word of the trade names. One in ten clients gets PLANEJADOS, which makes PLANEJ a search
// with very many matches.
const QStringList kRamos = {"MOVEIS",    "DECORACOES", "ESTOFADOS",  "MARCENARIA", "VIDRACARIA",
                            "TAPECARIA", "CORTINAS",   "PLANEJADOS", "COMERCIO",   "ARQUITETURA"};

// bounded() excludes its upper limit, so the index stays inside the list, which must not be empty.
QString sorteia(QRandomGenerator& r, const QStringList& l) {
    return l[r.bounded(int(l.size()))];
}

void preenche(int total, QTextStream& out) {
    // The fixed seed repeats the same sequence in each run, so timings of different runs are taken
    // on comparable data.
    QRandomGenerator r(20261215);
    QElapsedTimer t;
    t.start();
    QSqlQuery q(db::Connection::database(kAliasRavelo));
    // One transaction covers all the inserts; without it SQLite would commit each row by itself,
    // which is far slower. The statement is prepared once and only its values change.
    db::Connection::transaction(kAliasRavelo, [&] {
        q.prepare("INSERT INTO CadClientes (Nome, Fantasia, CPF, Cidade, Tipo) VALUES (?,?,?,?,?)");
        for (int i = 0; i < total; ++i) {
            const QString nome = sorteia(r, kNomes) + ' ' + sorteia(r, kSobrenomes) + ' ' +
                                 sorteia(r, kSobrenomes) + ' ' + QString::number(i % 997);
            const QString fantasia = sorteia(r, kRamos) + ' ' + sorteia(r, kSobrenomes) + ' ' +
                                     QString::number(r.bounded(100000));
            q.addBindValue(nome);
            q.addBindValue(fantasia);
            // Each group is padded with zeros to its width, so 7 becomes 007. The last two digits
            // are random too, not computed from the others.
            q.addBindValue(QStringLiteral("%1.%2.%3-%4")
                               .arg(r.bounded(1000), 3, 10, QLatin1Char('0'))
                               .arg(r.bounded(1000), 3, 10, QLatin1Char('0'))
                               .arg(r.bounded(1000), 3, 10, QLatin1Char('0'))
                               .arg(r.bounded(100), 2, 10, QLatin1Char('0')));
            q.addBindValue(QStringLiteral("SAO PAULO"));
            q.addBindValue(QStringLiteral("F"));
            if (!q.exec())
                qFatal("insert failed");
        }
    });
    // A bulk load leaves the text index in many segments; merge them as a
    // long-running database would have, and gather the planner statistics.
    db::Connection::execScript(
        kAliasRavelo,
        "INSERT INTO CadClientesFantasia(CadClientesFantasia) VALUES('optimize'); ANALYZE;");
    out << "filled " << total << " clients in " << t.elapsed() / 1000.0 << " s\n";
}

// Each run is timed alone and receives its index, so a step can vary its input. An odd count has a
// true middle: 41 runs give index 20 after sorting. At least one run is needed, and the division
// turns nanoseconds into milliseconds.
double medianaMs(int vezes, const std::function<void(int)>& passo) {
    QVector<qint64> ns;
    for (int i = 0; i < vezes; ++i) {
        QElapsedTimer t;
        t.start();
        passo(i);
        ns << t.nsecsElapsed();
    }
    std::sort(ns.begin(), ns.end());
    return ns[ns.size() / 2] / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QTextStream out(stdout);
    const int total = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    QTemporaryDir tmp;
    // Without a folder argument the database lives in the temporary folder and goes away at the
    // end. A given folder keeps it, and the next run reuses its clients.
    const QString pasta = argc > 2 ? QString::fromLocal8Bit(argv[2]) : tmp.path();
    // These two settings must come before TMD is created, so that it works on the benchmark's
    // database and not on the user's.
    configuracao::usaArquivo(pasta + "/bench.ini");
    configuracao::grava("Dados/RAVELO", pasta + "/Banco");
    TMD md;
    {
        QSqlQuery c(db::Connection::database(kAliasRavelo));
        c.exec("SELECT COUNT(*) FROM CadClientes");
        c.next();
        // Only the missing clients are added: a kept database with 400000 clients, asked for
        // 1000000, receives 600000 more.
        if (c.value(0).toInt() < total)
            preenche(total - c.value(0).toInt(), out);
    }
    QRandomGenerator r(7);
    const int vezes = 41;
    // The measurement is an argument of this call, so it has finished before the line is written.
    // Flushing shows each result at once during a long run.
    auto linha = [&](const char* nome, double ms) {
        out << QString::fromLatin1(nome).leftJustified(58) << QString::number(ms, 'f', 3)
            << " ms\n";
        out.flush();
    };
    out << "median of " << vezes << " runs at " << total << " clients\n";

    db::Query& todos = MD->QyCadClientes;
    // Closing comes first, so each run pays for opening the query again. Reading a field makes
    // sure the first row has really been fetched.
    linha("open SELECT * FROM CadClientes + read first row", medianaMs(vezes, [&](int) {
              todos.close();
              todos.setSql({"SELECT * FROM CadClientes"});
              todos.open();
              (void)todos.fieldByName("Nome").asString();
          }));

    db::Query& q1 = MD->Query1;
    // Shared by the text searches: sets the SQL, binds the one parameter and fetches at most 30
    // rows. Returning the count makes the fetched page used.
    auto busca = [&](const QString& sql, const QString& par) {
        q1.close();
        q1.setSql({sql});
        q1.setPar0(par);
        q1.open();
        // What the grid shows first: the first page of rows.
        const auto pagina = q1.rowsAfter(nullptr, 0, 30);
        return pagina.size();
    };
    const QStringList prefixos = {"MARIA SILVA", "JO",    "ANA SOUZA ROCHA",
                                  "CAMILA DIAS", "TIAGO", "BRUNO ALVES LIMA 9",
                                  "ZZZ"};
    // The 41 runs take the seven prefixes in turn, so the median is over a mix of common, rare and
    // absent names, not over one text.
    linha("name prefix (Nome Like 'x%'), first 30 rows", medianaMs(vezes, [&](int i) {
              busca("SELECT * FROM CadClientes WHERE Nome Like :Par0",
                    prefixos[i % prefixos.size()] + '%');
          }));
    linha("name prefix, no match", medianaMs(vezes, [&](int) {
              busca("SELECT * FROM CadClientes WHERE Nome Like :Par0", "XYZ%");
          }));
    const QStringList trechos = {"ESTOFADOS ROCHA 12", "PLANEJ", "RIBEIRO 4455", "TAPECARIA DIAS",
                                 "QQQQ"};
    for (const QString& trecho : trechos) {
        // Only %1 is replaced and the outer percent signs stay, so PLANEJ gives '%PLANEJ%' in the
        // label.
        const QString rotulo =
            QStringLiteral("trade name contains '%%1%', first 30 rows").arg(trecho);
        linha(rotulo.toUtf8().constData(), medianaMs(vezes, [&](int) {
                  busca("SELECT * FROM CadClientes WHERE Fantasia Like :Par0", '%' + trecho + '%');
              }));
    }
    // The same search with the index out of play, for comparison.
    linha("trade name contains, table scan (no index), first 30", medianaMs(9, [&](int i) {
              busca("SELECT * FROM CadClientes WHERE (Fantasia Like :Par0) AND 1",
                    '%' + trechos[i % trechos.size()] + '%');
          }));
    // The locate steps below search within this open result, so the full table is opened once,
    // outside the timings.
    todos.close();
    todos.setSql({"SELECT * FROM CadClientes"});
    todos.open();
    linha("Locate by CodCliente", medianaMs(vezes, [&](int) {
              // Draws a code from 1 to total. It relies on the codes being numbered from 1 without
              // gaps, and a missing one stops the benchmark.
              const int codigo = 1 + int(r.bounded(total));
              if (!todos.locate("CodCliente", codigo))
                  qFatal("not found");
          }));
    // The result is ignored, because the random CPFs may or may not include this one. When it is
    // absent the search has to rule out the whole table, as for a new client.
    linha("Locate by CPF (registry duplicate check)",
          medianaMs(vezes, [&](int) { todos.locate("CPF", QStringLiteral("123.456.789-00")); }));
    linha("next() x 100 from a located row", medianaMs(vezes, [&](int) {
              // Stopping 200 short of the end leaves room for the 100 steps: with 1000000 clients
              // the highest code drawn is 999800. The total must be above 200. The time includes
              // the locate itself.
              todos.locate("CodCliente", 1 + int(r.bounded(total - 200)));
              for (int k = 0; k < 100; ++k)
                  todos.next();
          }));
    // Comes last because it changes the table the other operations measure. Each run posts a real
    // row, so a kept database grows by 41 clients.
    linha("append one client (append, set, post)", medianaMs(vezes, [&](int i) {
              todos.append();
              todos.fieldByName("Nome").setString(QStringLiteral("NOVO CLIENTE %1").arg(i));
              todos.fieldByName("Fantasia").setString(QStringLiteral("NOVA LOJA %1").arg(i));
              todos.post();
          }));
    return 0;
}
