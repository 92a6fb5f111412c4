// Times quote completion without the report generator (storing the header,
// description and items, writing Relatorio.ini and Servicos.tmp) for a quote
// of 2,000 items, 500 a list:  bench_conclusao [repeticoes=7]
// A new quote each time, then the same quote completed again (update). The
// storing is set against the same inserts and updates made straight through
// SQLite's C API in one transaction, on a database of the same schema and
// settings, round by round in the same run.
//   bench_conclusao --servidor [repeticoes]  keeps the application's database
// on the PostgreSQL server of $RAVELO_TESTE_POSTGRESQL (a database of its own,
// dropped at the end: scripts/servidor-teste-postgresql.sh -- ...); the floor
// stays SQLite's C API, so the figures of both runs set side by side show
// what the server costs.
#include "BancoPostgresqlTeste.h"
#include "data/Caminhos.h"
#include "data/Configuracao.h"
#include "data/MD.h"
#include "db/Connection.h"
#include "db/Table.h"
#include "quotes/ConclusaoOrcamento.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QVariant>
#include <algorithm>
#include <array>
#include <ctime>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

// One of the quote's four item lists. `campo` names the text field in both the work table and the
// database table, and `temQuantidade` decides whether a Quantidade column goes into the work table
// and into the floor's SQL.
struct DefLista {
    const char* arquivo;
    const char* campo;
    bool temQuantidade;
};
// The position in this array is a shared key: kTabelas, p.listas, c.itens and m_itens are all
// indexed with the same `l`, so reordering one means reordering them all.
const DefLista kListas[4] = {{"OrcServExec.tmp", "ServicoExec", false},
                             {"OrcMatUtil.tmp", "MaterialUtil", true},
                             {"OrcMatContaCli.tmp", "MaterialContaCli", true},
                             {"OrcServExtras.tmp", "ServicoExtra", false}};

// CPU time of this process: on a shared machine the wall time waits for cores.
double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// CPU time of this thread: what the storing itself costs, whoever else
// waits for the cores.
double cpuThreadMs() {
    // Used for the storing on both sides, so that their CPU figures are comparable. Work done in
    // another process, such as a database server, is not in it.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Takes a copy, so sorting leaves the caller's rounds in order. An even count gives the upper
// middle value: of 4 values, index 2, the third smallest. The vector must not be empty, which main
// ensures by running at least one round.
double mediana(QVector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

const char* const kTabelas[4] = {"OrcamentoServicoExec", "OrcamentoMatUtilizado",
                                 "OrcamentoMatContaCli", "OrcamentoServicoExtra"};

// The floor: the rows the completion stores, written with the engine's own
// calls (one statement prepared per table, bound and stepped row by row).
class Puro {
public:
    // Opens without SQLITE_OPEN_CREATE, so the file must already exist with its schema; main has
    // the migrations make it first.
    explicit Puro(const QString& arquivo) {
        if (sqlite3_open_v2(arquivo.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK)
            qFatal("sqlite3_open_v2: %s", sqlite3_errmsg(m_db));
        // The application's settings for its database.
        exec("PRAGMA journal_mode=WAL");
        // In WAL mode NORMAL leaves out the sync at each commit that FULL would make, so this
        // setting weighs directly on the time of every COMMIT below.
        exec("PRAGMA synchronous=NORMAL");
    }
    // sqlite3_close refuses to close while a statement is still open, which is why every path that
    // goes on finalizes its statements.
    ~Puro() { sqlite3_close(m_db); }

    // The quote's values, converted once: texts in UTF-8, numbers as numbers.
    void usa(const PedidoConclusao& p, const OrcamentoConvertido& c) {
        m_nome = p.nomeCliente.toStdString();
        m_data = c.data.toString(Qt::ISODate).toStdString();
        m_total = c.total;
        m_descricao = p.descricao.toStdString();
        for (int l = 0; l < 4; ++l) {
            // Called once in each pass, so the lists are emptied first; otherwise the second call
            // would double the items.
            m_itens[l].clear();
            for (const ItemConcluido& i : c.itens[l])
                m_itens[l].push_back(
                    {i.numeroLanc, i.descricao.toStdString(), i.quantidade, i.valor});
        }
    }

    // Stores one quote in a single transaction and returns its number, which atualiza needs later
    // to find the same rows.
    int novo(int codCliente) {
        exec("BEGIN");
        sqlite3_stmt* st = prepara("INSERT INTO Orcamento (CodCliente, Nome, DataOrc, TotalGeral) "
                                   "VALUES (?, ?, ?, ?)");
        sqlite3_bind_int(st, 1, codCliente);
        texto(st, 2, m_nome);
        texto(st, 3, m_data);
        sqlite3_bind_double(st, 4, m_total);
        passo(st);
        // The insert does not supply NumeroOrc, so it is read back through the row just inserted.
        // This has to come before the next insert, which would change the last rowid.
        st = prepara("SELECT NumeroOrc FROM Orcamento WHERE IdRegistro = ?");
        sqlite3_bind_int64(st, 1, sqlite3_last_insert_rowid(m_db));
        if (sqlite3_step(st) != SQLITE_ROW)
            falha();
        // The column is read before the finalize, which frees the row.
        const int numero = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        st = prepara("INSERT INTO OrcamentoServicos (NumeroOrc, CodCliente, Servico) "
                     "VALUES (?, ?, ?)");
        sqlite3_bind_int(st, 1, numero);
        sqlite3_bind_int(st, 2, codCliente);
        texto(st, 3, m_descricao);
        passo(st);
        for (int l = 0; l < 4; ++l) {
            const bool q = kListas[l].temQuantidade;
            // For list 1 this gives "INSERT INTO OrcamentoMatUtilizado (NumeroOrc, NumeroLanc,
            // CodCliente, MaterialUtil, Quantidade, Valor)" with six parameters; list 0 has no
            // Quantidade and five parameters.
            st = prepara(
                QStringLiteral("INSERT INTO %1 (NumeroOrc, NumeroLanc, CodCliente, %2%3, "
                               "Valor) VALUES (?, ?, ?, ?%4, ?)")
                    .arg(kTabelas[l], kListas[l].campo, q ? ", Quantidade" : "", q ? ", ?" : "")
                    .toUtf8());
            for (const Item& i : m_itens[l]) {
                sqlite3_bind_int(st, 1, numero);
                sqlite3_bind_int(st, 2, i.numero);
                ligaValores(st, 3, codCliente, i, q);
                if (sqlite3_step(st) != SQLITE_DONE)
                    falha();
                // A stepped statement must be reset before it takes new bindings. The old bindings
                // survive the reset, but each one is overwritten for the next item.
                sqlite3_reset(st);
            }
            sqlite3_finalize(st);
        }
        exec("COMMIT");
        return numero;
    }

    // Rewrites in place the rows that novo stored, so the quote and every line number in m_itens
    // must already exist.
    void atualiza(int numero, int codCliente) {
        exec("BEGIN");
        sqlite3_stmt* st =
            prepara("UPDATE Orcamento SET DataOrc = ?, TotalGeral = ? WHERE NumeroOrc = ?");
        texto(st, 1, m_data);
        sqlite3_bind_double(st, 2, m_total);
        sqlite3_bind_int(st, 3, numero);
        passo(st);
        st =
            prepara("UPDATE OrcamentoServicos SET CodCliente = ?, Servico = ? WHERE NumeroOrc = ?");
        sqlite3_bind_int(st, 1, codCliente);
        texto(st, 2, m_descricao);
        sqlite3_bind_int(st, 3, numero);
        passo(st);
        for (int l = 0; l < 4; ++l) {
            const bool q = kListas[l].temQuantidade;
            st = prepara(QStringLiteral("UPDATE %1 SET CodCliente = ?, %2 = ?%3, Valor = ? "
                                        "WHERE NumeroOrc = ? AND NumeroLanc = ?")
                             .arg(kTabelas[l], kListas[l].campo, q ? ", Quantidade = ?" : "")
                             .toUtf8());
            for (const Item& i : m_itens[l]) {
                // The WHERE parameters follow the values, so their positions depend on the list:
                // with a quantity the values take 1 to 4 and the keys 5 and 6; without one the
                // values take 1 to 3 and the keys 4 and 5.
                int par = ligaValores(st, 1, codCliente, i, q);
                sqlite3_bind_int(st, par++, numero);
                sqlite3_bind_int(st, par++, i.numero);
                // An UPDATE that matches no row also ends in SQLITE_DONE, so the count of changed
                // rows is what shows that the item was really there.
                if (sqlite3_step(st) != SQLITE_DONE || sqlite3_changes(m_db) != 1)
                    falha();
                sqlite3_reset(st);
            }
            sqlite3_finalize(st);
        }
        exec("COMMIT");
    }

private:
    // The numbers stay QVariant so that an item without a quantity or value can still be told from
    // one with zero.
    struct Item {
        int numero;
        std::string descricao;
        QVariant quantidade, valor;
    };

    // qFatal ends the program, so callers neither roll back nor finalize after a failure.
    [[noreturn]] void falha() const { qFatal("sqlite3: %s", sqlite3_errmsg(m_db)); }
    void exec(const char* sql) const {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            falha();
    }
    sqlite3_stmt* prepara(const QByteArray& sql) const {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
            falha();
        return st;
    }
    // For statements run once that return no rows: it finalizes `st`, which must not be used
    // afterwards. A SELECT would yield SQLITE_ROW and count as a failure, hence the separate step
    // in novo.
    void passo(sqlite3_stmt* st) const {
        if (sqlite3_step(st) != SQLITE_DONE)
            falha();
        sqlite3_finalize(st);
    }
    // SQLITE_STATIC makes SQLite keep the pointer instead of copying the text, so the string must
    // stay unchanged until the statement is bound again or finalized. The strings bound here are
    // members of Puro, changed only by usa between runs.
    static void texto(sqlite3_stmt* st, int par, const std::string& t) {
        sqlite3_bind_text(st, par, t.data(), int(t.size()), SQLITE_STATIC);
    }
    static void real(sqlite3_stmt* st, int par, const QVariant& v) {
        if (v.isNull())
            sqlite3_bind_null(st, par);
        else
            sqlite3_bind_double(st, par, v.toDouble());
    }
    // Binds an item's stored values from parameter `par` on; the next one.
    static int ligaValores(sqlite3_stmt* st, int par, int codCliente, const Item& i,
                           bool quantidade) {
        sqlite3_bind_int(st, par++, codCliente);
        texto(st, par++, i.descricao);
        // Without a quantity the parameter is skipped altogether, and the value moves up one
        // position to match the shorter SQL.
        if (quantidade)
            real(st, par++, i.quantidade);
        real(st, par++, i.valor);
        return par;
    }

    sqlite3* m_db = nullptr;
    std::string m_nome, m_data, m_descricao;
    double m_total = 0;
    std::array<std::vector<Item>, 4> m_itens;
};

QString cargaMedia() {
    // Keeps the first three fields, the averages over 1, 5 and 15 minutes: "0.52 0.40 0.35 1/300
    // 1234" becomes "0.52 0.40 0.35". Where the file can't be opened the report shows "?".
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(' ', 0, 2)
                                       : QStringLiteral("?");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QTextStream out(stdout);
    const bool noServidor = argc > 1 && QByteArrayView(argv[1]) == "--servidor";
    if (noServidor) {
        // Drops the option, so that argv[1] is the number of rounds in both forms of the command.
        --argc;
        ++argv;
        if (servidorPostgresqlTeste().isEmpty())
            qFatal("RAVELO_TESTE_POSTGRESQL não está definida: rode com "
                   "scripts/servidor-teste-postgresql.sh -- bench_conclusao --servidor");
    }
    // Text that isn't a number gives 0 and is raised to 1, so each median has at least one value.
    const int repeticoes = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    QTemporaryDir dir;
    // The settings are pointed into the temporary folder before the folders are made and the data
    // module is built, so this order must stay. QTemporaryDir removes the folder when main
    // returns.
    configuracao::usaArquivo(dir.filePath("Ravelo.ini"));
    configuracao::grava("Dados/Raiz", dir.filePath("Ravelo"));
    configuracao::grava("Dados/RAVELO", dir.filePath("Banco"));
    // Dropped after the data module below lets go of it.
    std::unique_ptr<BancoPostgresqlTeste> banco;
    if (noServidor) {
        banco = std::make_unique<BancoPostgresqlTeste>();
        configuracao::grava("Dados/Servidor", banco->conexao());
    }
    out << "banco do ravelo: " << (noServidor ? "servidor PostgreSQL" : "SQLite") << "\n";
    for (const QString& p : caminhos::pastasRaiz())
        QDir().mkpath(p);
    TMD md;

    QSqlQuery q(db::Connection::database(kAliasRavelo));
    // The inserts below and the request refer to client 1, counting on a new database giving that
    // code to its first client.
    q.exec("INSERT INTO CadClientes (Nome) VALUES ('MARIA APARECIDA DA CONCEIÇÃO')");
    q.exec("INSERT INTO CadClientesEnd (CodCliente, UF, Cep, Endereco, Numero, Bairro, Cidade) "
           "VALUES (1, 'SP', '01318002', 'AVENIDA BRIGADEIRO', '1520', 'BELA VISTA', 'SÃO PAULO')");
    q.exec("INSERT INTO CadClientesFone (CodCliente, DDD, Fone, Email) VALUES (1, '11', "
           "'3284-1190', 'maria@exemplo.com.br')");

    // Owns the tables; the request holds plain pointers to them, so they must outlive every round.
    std::array<std::unique_ptr<db::Table>, 4> listas;
    PedidoConclusao p;
    p.codCliente = 1;
    p.nomeCliente = "MARIA APARECIDA DA CONCEIÇÃO";
    // Date and total go in as text, so turning them into a date and a number is part of the
    // conversion time.
    p.data = "15/12/2026";
    p.total = "123456,78";
    p.descricao = "PROJETO E EXECUÇÃO DE MÓVEIS PLANEJADOS\nCOZINHA E SALA";
    QElapsedTimer carga;
    carga.start();
    for (int l = 0; l < 4; ++l) {
        listas[l] = std::make_unique<db::Table>();
        db::Table& t = *listas[l];
        t.setFreeTablePath(caminhos::tabelaTrabalho(kListas[l].arquivo));
        QVector<db::FieldDef> campos{{"NumeroLanc", db::FieldType::Integer, 0},
                                     {kListas[l].campo, db::FieldType::Text, 120}};
        if (kListas[l].temQuantidade)
            campos.push_back({"Quantidade", db::FieldType::Float, 0});
        campos.push_back({"Valor", db::FieldType::Float, 0});
        t.createTable(campos);
        t.open();
        // One transaction around the 500 rows spares a commit per row while preparing.
        db::Connection::transaction(db::Connection::freeTableConnection(t.freeTablePath()), [&] {
            for (int i = 1; i <= 500; ++i) {
                t.append();
                t.fieldByName("NumeroLanc").setInteger(i);
                t.fieldByName(kListas[l].campo)
                    .setString(QStringLiteral("ITEM %1 DA LISTA %2 COM DESCRIÇÃO").arg(i).arg(l));
                // Quantities cycle from 0.5 to 6.5: item 500 gets 500 % 7 + 0.5 = 3.5.
                if (kListas[l].temQuantidade)
                    t.fieldByName("Quantidade").setFloat(i % 7 + 0.5);
                t.fieldByName("Valor").setFloat(i * 1.25);
                t.post();
            }
        });
        p.listas[l] = &t;
    }
    out << "listas de trabalho com 2000 itens preparadas em " << carga.elapsed() << " ms\n";

    // The floor's database: the same schema, made by the same migrations.
    const QString pastaPuro = dir.filePath("Puro");
    // Opened only to create the schema, then closed so that Puro works on the file through its own
    // handle.
    db::Connection::openAlias("PURO", pastaPuro, migracoesRavelo());
    db::Connection::closeAlias("PURO");
    Puro puro(db::Connection::databaseFile(pastaPuro));

    // Wall and CPU time of one side's storing, round by round.
    struct Tempos {
        QVector<double> parede, cpu;
        // `cpu0` must be a reading of cpuThreadMs; one from cpuMs would mix two clocks.
        void soma(const QElapsedTimer& t, double cpu0) {
            parede << t.nsecsElapsed() / 1e6;
            cpu << cpuThreadMs() - cpu0;
        }
    };
    db::Table tabela6;
    QVector<double> novo, converte, descreve, cpuNovo, atualiza, cpuAtualiza;
    std::array<Tempos, 2> grava, gravaPuro; // [0] new quote, [1] update
    int numero = 0, numeroPuro = 0;
    const auto roda = [&](bool atualizacao, int r) {
        // 0 asks for a new quote. In the update pass it is the number left by the last new one, so
        // every update round rewrites the same quote.
        p.numeroOrcAtual = atualizacao ? numero : 0;
        QElapsedTimer t;
        const double cpu0 = cpuMs();
        t.start();
        const OrcamentoConvertido c = converteOrcamento(p);
        // t1, t2 and t3 are running marks on one clock: at 5, 25 and 30 ms the conversion took 5,
        // the description 30 - 25 = 5, and the whole 30. The storing has a timer of its own.
        const double t1 = t.nsecsElapsed() / 1e6;
        QElapsedTimer tg;
        const double cpuGrava = cpuThreadMs();
        tg.start();
        const OrcamentoGravado g = gravaOrcamento(p, c);
        grava[atualizacao].soma(tg, cpuGrava);
        const double t2 = t.nsecsElapsed() / 1e6;
        descreveOrcamento(g, p, c, tabela6);
        const double t3 = t.nsecsElapsed() / 1e6;
        (atualizacao ? atualiza : novo) << t3;
        (atualizacao ? cpuAtualiza : cpuNovo) << cpuMs() - cpu0;
        if (!atualizacao) {
            converte << t1;
            descreve << t3 - t2;
            numero = g.numeroOrc;
        }
        // Done after the clocks are read, so preparing the floor's values is charged to neither
        // side. Round 0 runs the application first, so the floor has its values before it needs
        // them.
        if (r == 0)
            puro.usa(p, c);
    };
    // Times the floor from building the SQL to the COMMIT. The pass of new quotes leaves in
    // numeroPuro the quote that the update pass rewrites.
    const auto rodaPuro = [&](bool atualizacao) {
        QElapsedTimer t;
        const double cpu0 = cpuThreadMs();
        t.start();
        if (atualizacao)
            puro.atualiza(numeroPuro, p.codCliente);
        else
            numeroPuro = puro.novo(p.codCliente);
        gravaPuro[atualizacao].soma(t, cpu0);
    };
    // Rounds interleaved, each side first in every other round.
    for (const bool atualizacao : {false, true}) {
        for (int r = 0; r < repeticoes; ++r) {
            // With 7 rounds the application leads in 0, 2, 4 and 6 and the floor in 1, 3 and 5,
            // which spreads the effect of going first. New quotes run before updates because the
            // updates need their numbers.
            if (r % 2 == 0) {
                roda(atualizacao, r);
                rodaPuro(atualizacao);
            } else {
                rodaPuro(atualizacao);
                roda(atualizacao, r);
            }
        }
    }
    // Each median is taken on its own, so the parts need not add up to the total.
    out << QStringLiteral(
               "conclusão de orçamento novo, 2000 itens: mediana %1 ms (leitura e "
               "conversão %2 ms, gravação %3 ms, Relatorio.ini e Servicos.tmp %4 ms); CPU %5 ms\n")
               .arg(mediana(novo), 0, 'f', 1)
               .arg(mediana(converte), 0, 'f', 1)
               .arg(mediana(grava[0].parede), 0, 'f', 1)
               .arg(mediana(descreve), 0, 'f', 1)
               .arg(mediana(cpuNovo), 0, 'f', 1);
    out << QStringLiteral("conclusão do mesmo orçamento de novo (atualização), 2000 itens: "
                          "mediana %1 ms; CPU %2 ms\n")
               .arg(mediana(atualiza), 0, 'f', 1)
               .arg(mediana(cpuAtualiza), 0, 'f', 1);
    out << "gravação, medianas em ms   ravelo" << (noServidor ? "(PG)" : "")
        << "  API C do SQLite  razão  |  CPU: ravelo  API C  "
           "razão\n";
    const char* const nomes[2] = {"orçamento novo", "atualização   "};
    for (int i = 0; i < 2; ++i) {
        // The ratio is between the two medians, not a median of per-round ratios: 30 ms against 20
        // ms prints 1.50, and above 1 the application is the slower side.
        const double a = mediana(grava[i].parede), b = mediana(gravaPuro[i].parede);
        const double ac = mediana(grava[i].cpu), bc = mediana(gravaPuro[i].cpu);
        out << QStringLiteral("%1             %2  %3           %4  |       %5  %6  %7\n")
                   .arg(QString::fromUtf8(nomes[i]))
                   .arg(a, 6, 'f', 1)
                   .arg(b, 6, 'f', 1)
                   .arg(a / b, 5, 'f', 2)
                   .arg(ac, 6, 'f', 1)
                   .arg(bc, 5, 'f', 1)
                   .arg(ac / bc, 5, 'f', 2);
    }
    out << "carga média: " << cargaMedia() << "\n";
    tabela6.close();
    return 0;
}
