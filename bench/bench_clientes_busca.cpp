// Client search as typed: each text is typed letter by letter, and every
// keystroke runs the real search (pesquisaClientes into MD.Query1) with the
// grid's reload (a GradeDados on Query1, not shown). Per keystroke it prints
// the median and the worst of 21 runs (wall clock, and CPU time of the thread,
// which the other processes of a shared machine do not inflate), the same SQL
// run bare on SQLite (the statements each run sent, captured and replayed
// through the C API right after it; CPU time, median) with the ratio of the
// two CPU medians,
// and for slice scans the longest slice run later from the event loop; each
// with the search without accents off and on (Busca/IgnoraAcentos). A new
// database is filled at the schema before the columns without accents, and
// opening it prints how long bringing it forward took.
//
//   bench_clientes_busca [clientes...]   (default 10000 100000 1000000)
//
// RAVELO_BENCH_TEXTOS, texts separated by commas, types those instead of the
// usual list (to profile a few keystrokes).
//
// Generated databases are kept in $RAVELO_BENCH_DIR (default
// /tmp/ravelo_bench_busca/<clientes>) and reused.
//
// With RAVELO_BENCH_SERVIDOR set to a libpq connection string (a superuser's,
// e.g. $RAVELO_TESTE_POSTGRESQL of scripts/servidor-teste-postgresql.sh), the
// same clients go to the database ravelo_bench_busca_<clientes> on that server
// (created, filled with COPY and kept), the application uses it (Dados/Servidor),
// and the bare side is the keystroke's traffic replayed through libpq: every
// command Qt's driver sent (captured by wrappers of PQexec and PQsendQuery),
// sent again with PQexec on a connection of its own, every value read. On a
// server the wall ratio is the one that matters: the server's work is in other
// processes, so the client's CPU shows only the client's own share.
#include "clients/OperacoesClientes.h"
#include "data/Configuracao.h"
#include "data/MD.h"
#include "db/Connection.h"
#include "db/Migrations.h"
#include "db/Query.h"
#include "ui/GradeDados.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTextStream>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <dlfcn.h>
#include <functional>
#include <libpq-fe.h>
#include <memory>
#include <sqlite3.h>

namespace {

constexpr int kVezes = 21;

const QStringList kNomes = {"MARIA",     "JOSE",   "ANA",      "JOAO",    "ANTONIO",
                            "FRANCISCA", "CARLOS", "PAULO",    "ADRIANA", "LUCAS",
                            "JULIANA",   "MARCOS", "PATRICIA", "RAFAEL",  "FERNANDA",
                            "BRUNO",     "ALINE",  "RODRIGO",  "CAMILA",  "TIAGO"};
const QStringList kSobrenomes = {
    "SILVA",  "SANTOS",    "OLIVEIRA", "SOUZA",   "RODRIGUES", "FERREIRA", "ALVES",      "PEREIRA",
    "LIMA",   "GOMES",     "COSTA",    "RIBEIRO", "MARTINS",   "CARVALHO", "ALMEIDA",    "LOPES",
    "SOARES", "FERNANDES", "VIEIRA",   "BARBOSA", "ROCHA",     "DIAS",     "NASCIMENTO", "ANDRADE"};
// Today's ten-word set of trade names: every trigram is common.
const QStringList kRamos = {"MOVEIS",    "DECORACOES", "ESTOFADOS",  "MARCENARIA", "VIDRACARIA",
                            "TAPECARIA", "CORTINAS",   "PLANEJADOS", "COMERCIO",   "ARQUITETURA"};
// Trade names varied like real ones.
const QStringList kTipos = {"MOVEIS",    "CASA",          "ATELIE",     "EMPORIO", "LOJA",
                            "ESTOFARIA", "MARCENARIA",    "DECORACOES", "TAPETES", "CORTINAS",
                            "STUDIO",    "ESPACO",        "GALERIA",    "OFICINA", "DEPOSITO",
                            "COMERCIAL", "DISTRIBUIDORA", "INDUSTRIA",  "CENTRAL", "MUNDO"};
const QStringList kLigacoes = {"DA", "DO", "DOS", "DAS", "&", "E", "", ""};
const QStringList kLugares = {"LUZ",       "SERRA",    "PRAIA", "CENTRO", "VILA NOVA", "JARDIM",
                              "BOA VISTA", "SAO JOSE", "PORTO", "LAGOA",  "ESTRELA",   "AURORA"};
const QStringList kSufixos = {"LTDA", "ME", "EIRELI", "& FILHOS", "", "", "", ""};
const char* const kSilabas[] = {"KA", "LU", "ZE", "TRO", "MI", "VA", "NE", "BRI", "QUI", "XO",
                                "GA", "FE", "DU", "PLA", "RI", "SO", "TE", "WA",  "YO",  "CHA"};

QString sorteia(QRandomGenerator& r, const QStringList& l) {
    return l[r.bounded(int(l.size()))];
}

QString palavraInventada(QRandomGenerator& r) {
    QString w;
    for (int i = 0, n = 2 + r.bounded(2); i < n; ++i)
        w += QLatin1String(kSilabas[r.bounded(int(std::size(kSilabas)))]);
    return w;
}

QString fantasiaVariada(QRandomGenerator& r) {
    QStringList partes{sorteia(r, kTipos)};
    switch (r.bounded(4)) {
    case 0:
        partes << sorteia(r, kLigacoes) << sorteia(r, kLugares);
        break;
    case 1:
        partes << sorteia(r, kSobrenomes) << sorteia(r, kLigacoes) << sorteia(r, kSobrenomes);
        break;
    case 2:
        partes << palavraInventada(r);
        break;
    default:
        partes << sorteia(r, kNomes) << QString::number(r.bounded(1000));
    }
    partes << sorteia(r, kSufixos);
    partes.removeAll(QString());
    return partes.join(QLatin1Char(' ')).left(40);
}

// Migration that adds the columns without accents.
constexpr int kVersaoSemAcentos = 8;

// Schema version of a database file, read before the application opens it.
int versaoDoArquivo(const QString& arquivo) {
    sqlite3* h = nullptr;
    int versao = 0;
    if (sqlite3_open_v2(arquivo.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, "SELECT MAX(Versao) FROM VersaoEsquema", -1, &st, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            versao = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return versao;
}

sqlite3* handle() {
    const QVariant v = db::Connection::database(kAliasRavelo).driver()->handle();
    return *static_cast<sqlite3* const*>(v.constData());
}

void exec(sqlite3* h, const char* sql) {
    char* erro = nullptr;
    if (sqlite3_exec(h, sql, nullptr, nullptr, &erro) != SQLITE_OK)
        qFatal("%s: %s", sql, erro);
}

struct Cliente {
    QByteArray nome, fantasia, cpf;
};

// The i-th generated client; the same sequence on both engines.
// Half the trade names from today's ten-word set, half varied.
Cliente geraCliente(QRandomGenerator& r, int i) {
    Cliente c;
    c.nome = (sorteia(r, kNomes) + ' ' + sorteia(r, kSobrenomes) + ' ' + sorteia(r, kSobrenomes) +
              ' ' + QString::number(i % 997))
                 .toUtf8();
    c.fantasia = (i % 2 ? fantasiaVariada(r)
                        : sorteia(r, kRamos) + ' ' + sorteia(r, kSobrenomes) + ' ' +
                              QString::number(r.bounded(100000)))
                     .toUtf8();
    c.cpf = QStringLiteral("%1.%2.%3-%4")
                .arg(r.bounded(1000), 3, 10, QLatin1Char('0'))
                .arg(r.bounded(1000), 3, 10, QLatin1Char('0'))
                .arg(r.bounded(1000), 3, 10, QLatin1Char('0'))
                .arg(r.bounded(100), 2, 10, QLatin1Char('0'))
                .toUtf8();
    return c;
}

void preenche(int total, QTextStream& out) {
    QRandomGenerator r(20261215);
    QElapsedTimer t;
    t.start();
    sqlite3* h = handle();
    exec(h, "BEGIN");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h,
                       "INSERT INTO CadClientes (Nome, Fantasia, CPF, Cidade, Tipo) "
                       "VALUES (?,?,?,?,'F')",
                       -1, &st, nullptr);
    for (int i = 0; i < total; ++i) {
        const auto [nome, fantasia, cpf] = geraCliente(r, i);
        sqlite3_bind_text(st, 1, nome.constData(), int(nome.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, fantasia.constData(), int(fantasia.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, cpf.constData(), int(cpf.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, "SAO PAULO", -1, SQLITE_STATIC);
        if (sqlite3_step(st) != SQLITE_DONE)
            qFatal("insert: %s", sqlite3_errmsg(h));
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    exec(h, "COMMIT");
    // A bulk load leaves the text index in many segments; merge them as a
    // long-running database would have, and gather the planner statistics.
    exec(h, "INSERT INTO CadClientesFantasia(CadClientesFantasia) VALUES('optimize'); ANALYZE;");
    out << "  filled " << total << " clients in " << t.elapsed() / 1000.0 << " s\n";
}

// Statements a keystroke ran, as SQLite received them with their values, or
// as Qt's driver sent them to the server.
QStringList g_capturados;
bool g_capturando = false;
// Time spent capturing them, taken off the keystroke's times: every run is
// captured, and expanding a statement with its values costs about as much as
// running a small one.
qint64 g_nsCaptura = 0;

// Times the capture of one statement (pure CPU work: its wall time is its CPU
// time too).
template <typename Captura> void capturaMedida(Captura&& captura) {
    const auto t0 = std::chrono::steady_clock::now();
    captura();
    g_nsCaptura +=
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0)
            .count();
}

} // namespace

// The libpq calls of Qt's driver land here first (the executable exports
// them); each goes on to libpq's own.
using PQexecFn = PGresult* (*)(PGconn*, const char*);
using PQsendQueryFn = int (*)(PGconn*, const char*);

static PQexecFn pqExecReal() {
    static const auto f = reinterpret_cast<PQexecFn>(dlsym(RTLD_NEXT, "PQexec"));
    return f;
}

// libpq's PQexec sends through PQsendQuery, which lands here too: counted once.
static bool g_dentroDeExec = false;

extern "C" PGresult* PQexec(PGconn* conn, const char* query) {
    if (g_capturando)
        capturaMedida([&] { g_capturados << QString::fromUtf8(query); });
    g_dentroDeExec = true;
    PGresult* r = pqExecReal()(conn, query);
    g_dentroDeExec = false;
    return r;
}

extern "C" int PQsendQuery(PGconn* conn, const char* query) {
    static const auto real = reinterpret_cast<PQsendQueryFn>(dlsym(RTLD_NEXT, "PQsendQuery"));
    if (g_capturando && !g_dentroDeExec)
        capturaMedida([&] { g_capturados << QString::fromUtf8(query); });
    return real(conn, query);
}

namespace {

int rastreia(unsigned tipo, void*, void* p, void*) {
    if (tipo == SQLITE_TRACE_STMT && g_capturando) {
        capturaMedida([p] {
            char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(p));
            if (sql) {
                const QString s = QString::fromUtf8(sql);
                if (!s.startsWith(QLatin1String("--")))
                    g_capturados << s;
                sqlite3_free(sql);
            }
        });
    }
    return 0;
}

// The statements run straight through the C API: prepare, step every row,
// read every column, finalize.
qint64 nuaNs(sqlite3* h, const QStringList& sqls) {
    QElapsedTimer t;
    t.start();
    for (const QString& s : sqls) {
        const QByteArray u = s.toUtf8();
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, u.constData(), int(u.size()), &st, nullptr) != SQLITE_OK)
            qFatal("bare: %s", sqlite3_errmsg(h));
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                (void)sqlite3_column_text(st, c);
        sqlite3_finalize(st);
    }
    return t.nsecsElapsed();
}

// A libpq connection of the bench's own; failures stop it.
PGconn* conectaPq(const QString& conexao) {
    PGconn* c = PQconnectdb(conexao.toUtf8().constData());
    if (PQstatus(c) != CONNECTION_OK)
        qFatal("libpq: %s", PQerrorMessage(c));
    return c;
}

void pq(PGconn* c, const QByteArray& sql) {
    PGresult* r = pqExecReal()(c, sql.constData());
    const ExecStatusType s = PQresultStatus(r);
    PQclear(r);
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK)
        qFatal("%s: %s", sql.constData(), PQerrorMessage(c));
}

// The database of this size on the server, created when missing; its
// connection string.
QString bancoNoServidor(const QString& servidor, int total) {
    const QString nome = QStringLiteral("ravelo_bench_busca_%1").arg(total);
    // In a libpq connection string the last value of a keyword wins.
    PGconn* c = conectaPq(servidor + QStringLiteral(" dbname=postgres"));
    PGresult* r = pqExecReal()(c, QStringLiteral("SELECT 1 FROM pg_database WHERE datname = '%1'")
                                      .arg(nome)
                                      .toUtf8()
                                      .constData());
    const bool existe = PQntuples(r) > 0;
    PQclear(r);
    if (!existe)
        pq(c, QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'")
                  .arg(nome)
                  .toUtf8());
    PQfinish(c);
    return servidor + QStringLiteral(" dbname=") + nome;
}

// The same clients as preenche(), sent with COPY.
void preencheServidor(const QString& conexao, int total, QTextStream& out) {
    QRandomGenerator r(20261215);
    QElapsedTimer t;
    t.start();
    PGconn* c = conectaPq(conexao);
    PGresult* res = pqExecReal()(c, "COPY CadClientes (Nome, Fantasia, CPF, Cidade, Tipo) "
                                    "FROM STDIN");
    if (PQresultStatus(res) != PGRES_COPY_IN)
        qFatal("COPY: %s", PQerrorMessage(c));
    PQclear(res);
    QByteArray bloco;
    for (int i = 0; i < total; ++i) {
        const Cliente k = geraCliente(r, i);
        bloco += k.nome + '\t' + k.fantasia + '\t' + k.cpf + "\tSAO PAULO\tF\n";
        if (bloco.size() > (1 << 20) || i == total - 1) {
            if (PQputCopyData(c, bloco.constData(), int(bloco.size())) != 1)
                qFatal("COPY: %s", PQerrorMessage(c));
            bloco.clear();
        }
    }
    if (PQputCopyEnd(c, nullptr) != 1)
        qFatal("COPY: %s", PQerrorMessage(c));
    res = PQgetResult(c);
    if (PQresultStatus(res) != PGRES_COMMAND_OK)
        qFatal("COPY: %s", PQerrorMessage(c));
    PQclear(res);
    while ((res = PQgetResult(c)))
        PQclear(res);
    pq(c, "VACUUM ANALYZE CadClientes");
    PQfinish(c);
    out << "  filled " << total << " clients on the server in " << t.elapsed() / 1000.0 << " s\n";
}

// The keystroke's traffic replayed through libpq: each command with PQexec,
// every value of every row read. Statements prepared by an earlier keystroke
// were not prepared here: their DEALLOCATE is left out.
void nuaPq(PGconn* c, const QStringList& sqls) {
    QStringList preparados;
    for (const QString& s : sqls) {
        const QString nome = s.section(QLatin1Char(' '), 1, 1);
        if (s.startsWith(QLatin1String("PREPARE ")))
            preparados << nome;
        else if (s.startsWith(QLatin1String("DEALLOCATE ")) && !preparados.contains(nome))
            continue;
        PGresult* r = pqExecReal()(c, s.toUtf8().constData());
        const ExecStatusType st = PQresultStatus(r);
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
            qFatal("bare: %s: %s\nthe keystroke's traffic:\n%s", qPrintable(s), PQerrorMessage(c),
                   qPrintable(sqls.join(QLatin1Char('\n'))));
        for (int i = 0, n = PQntuples(r), m = PQnfields(r); i < n; ++i)
            for (int k = 0; k < m; ++k)
                (void)PQgetvalue(r, i, k);
        PQclear(r);
    }
}

// CPU time of this thread: what the search costs, apart from the time the
// shared machine gives to other processes.
qint64 cpuNs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

double mediana(QVector<qint64> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2] / 1e6;
}

double pior(const QVector<qint64>& v) {
    return *std::max_element(v.begin(), v.end()) / 1e6;
}

// Runs a keystroke's captured statements bare once; `limpa`, untimed after
// each run, undoes what the run left (statements prepared on the server).
using Nua = std::function<void(const QStringList&)>;
using Limpa = std::function<void()>;

void medeTeclas(const QStringList& digitados, GradeDados& grade, const Nua& nua, const Limpa& limpa,
                QTextStream& out);

GradeDados* novaGrade() {
    auto* grade = new GradeDados;
    grade->setDataSet(&MD->Query1, {{QStringLiteral("CodCliente"), QStringLiteral("Cód. Cliente")},
                                    {QStringLiteral("CPF"), QStringLiteral("CPF")},
                                    {QStringLiteral("CNPJ"), QStringLiteral("CNPJ")},
                                    {QStringLiteral("Nome"), QStringLiteral("Nome")},
                                    {QStringLiteral("Cidade"), QStringLiteral("Município")}});
    return grade;
}

// The generated names carry no accents: typed with them, they are found
// only without accents on both sides.
const QStringList kDigitados = {"JOSE SILVA",    "TIAGO DIAS", "ROCHA",      "ESTOFADOS ROCHA 12",
                                "ATELIE DA LUZ", "KALUZE",     "QQ",         "XAVIER",
                                "4711",          "JOÃO SILVA", "DECORAÇÕES", "ÁÇÃ"};

void medeAcentos(GradeDados& grade, const Nua& nua, const Limpa& limpa, QTextStream& out) {
    for (const char* valor : {"nao", "sim"}) {
        configuracao::grava(QStringLiteral("Busca/IgnoraAcentos"), QLatin1String(valor));
        out << "  Busca/IgnoraAcentos=" << valor << "\n";
        const QString escolhidos = qEnvironmentVariable("RAVELO_BENCH_TEXTOS");
        medeTeclas(escolhidos.isEmpty() ? kDigitados : escolhidos.split(QLatin1Char(',')), grade,
                   nua, limpa, out);
    }
}

void medeServidor(const QString& servidor, int total, QTextStream& out) {
    const QString base =
        qEnvironmentVariable("RAVELO_BENCH_DIR", QStringLiteral("/tmp/ravelo_bench_busca"));
    const QString pasta = base + QStringLiteral("/servidor-") + QString::number(total);
    QDir().mkpath(pasta);
    configuracao::usaArquivo(pasta + "/bench.ini");
    const QString conexao = bancoNoServidor(servidor, total);
    configuracao::grava("Dados/Servidor", conexao);
    db::Connection::closeAlias(kAliasRavelo);
    out << "\n" << total << " clients (server)\n";
    QElapsedTimer abertura;
    abertura.start();
    const qint64 cpuAbertura = cpuNs();
    TMD md;
    out << "  opened in " << abertura.elapsed() / 1000.0 << " s wall, "
        << (cpuNs() - cpuAbertura) / 1e9 << " s cpu\n";
    {
        QSqlQuery c(db::Connection::database(kAliasRavelo));
        c.exec("SELECT COUNT(*) FROM CadClientes");
        c.next();
        const int tem = c.value(0).toInt();
        if (tem < total)
            preencheServidor(conexao, total - tem, out);
    }
    PGconn* nuaConexao = conectaPq(conexao);
    {
        const std::unique_ptr<GradeDados> grade(novaGrade());
        medeAcentos(
            *grade, [&](const QStringList& sqls) { nuaPq(nuaConexao, sqls); },
            [&] { pq(nuaConexao, "DEALLOCATE ALL"); }, out);
    }
    PQfinish(nuaConexao);
    MD->Query1.unprepare();
}

void mede(int total, QTextStream& out) {
    const QString base =
        qEnvironmentVariable("RAVELO_BENCH_DIR", QStringLiteral("/tmp/ravelo_bench_busca"));
    const QString pasta = base + QLatin1Char('/') + QString::number(total);
    QDir().mkpath(pasta);
    configuracao::usaArquivo(pasta + "/bench.ini");
    configuracao::grava("Dados/RAVELO", pasta + "/Banco");
    // The data module keeps an open alias: each size opens its own file.
    db::Connection::closeAlias(kAliasRavelo);
    out << "\n" << total << " clients\n";
    const QString arquivo = db::Connection::databaseFile(pasta + "/Banco");
    if (!QFile::exists(arquivo)) {
        // Filled at the schema before the columns without accents, so that
        // opening it below is a first start after the update that adds them.
        db::Migrations anteriores;
        for (const db::Migration& m : db::loadMigrations(QStringLiteral(":/migracoes")))
            if (m.number < kVersaoSemAcentos)
                anteriores.push_back(m);
        db::Connection::openAlias(kAliasRavelo, pasta + "/Banco", anteriores);
        preenche(total, out);
        db::Connection::closeAlias(kAliasRavelo);
    }
    const int versaoAntes = versaoDoArquivo(arquivo);
    QElapsedTimer abertura;
    abertura.start();
    const qint64 cpuAbertura = cpuNs();
    TMD md;
    out << "  opened in " << abertura.elapsed() / 1000.0 << " s wall, "
        << (cpuNs() - cpuAbertura) / 1e9 << " s cpu (schema version " << versaoAntes << " -> "
        << db::schemaVersion(kAliasRavelo) << ")\n";
    {
        QSqlQuery c(db::Connection::database(kAliasRavelo));
        c.exec("SELECT COUNT(*) FROM CadClientes");
        c.next();
        const int tem = c.value(0).toInt();
        if (tem < total)
            preenche(total - tem, out);
    }
    sqlite3* h = handle();
    sqlite3_trace_v2(h, SQLITE_TRACE_STMT, rastreia, nullptr);
    {
        const std::unique_ptr<GradeDados> grade(novaGrade());
        medeAcentos(
            *grade, [h](const QStringList& sqls) { nuaNs(h, sqls); }, [] {}, out);
    }
    MD->Query1.unprepare();
    sqlite3_trace_v2(h, 0, nullptr, nullptr);
}

void medeTeclas(const QStringList& digitados, GradeDados& grade, const Nua& nua, const Limpa& limpa,
                QTextStream& out) {
    out << QStringLiteral("  %1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12\n")
               .arg("keystroke", -22)
               .arg("wall med", 8)
               .arg("worst", 8)
               .arg("cpu med", 8)
               .arg("worst", 8)
               .arg("bare", 8)
               .arg("ratio", 6)
               .arg("bare wal", 8)
               .arg("w.rat", 6)
               .arg("stmts", 5)
               .arg("rows", 4)
               .arg("slice wall/cpu");
    double piorGeral = 0, piorRazao = 0, piorCpu = 0, piorFatiaGeral = 0, piorRazaoParede = 0;
    QString teclaPior, teclaRazao, teclaPiorCpu, teclaRazaoParede;
    for (const QString& texto : digitados) {
        for (int n = 1; n <= texto.size(); ++n) {
            const QString tecla = texto.left(n);
            QVector<qint64> tempos, cpu;
            qint64 piorFatia = 0, piorFatiaCpu = 0;
            // Each run is followed by the bare replay of its own statements
            // (A B A B: a slower spell of a shared machine falls on both
            // sides alike); a slice scan sizes its first slice by the time the
            // last ones took, so runs of one keystroke need not run the same
            // statements.
            QVector<qint64> nuaCpu, nuaParede;
            int comandos = 0;
            for (int i = 0; i < kVezes; ++i) {
                g_capturados.clear();
                g_capturando = true;
                g_nsCaptura = 0;
                QElapsedTimer t;
                t.start();
                const qint64 c0 = cpuNs();
                pesquisaClientes(tecla);
                cpu << cpuNs() - c0 - g_nsCaptura;
                tempos << t.nsecsElapsed() - g_nsCaptura;
                g_capturando = false;
                const QStringList sqls = g_capturados;
                if (i == 0)
                    comandos = int(sqls.size());
                // The rest of a slice scan, one event-loop pass at a time.
                while (MD->Query1.scanning()) {
                    QElapsedTimer f;
                    f.start();
                    const qint64 c1 = cpuNs();
                    QCoreApplication::processEvents();
                    piorFatiaCpu = std::max(piorFatiaCpu, cpuNs() - c1);
                    piorFatia = std::max(piorFatia, f.nsecsElapsed());
                }
                QElapsedTimer tn;
                tn.start();
                const qint64 cn = cpuNs();
                nua(sqls);
                nuaCpu << cpuNs() - cn;
                nuaParede << tn.nsecsElapsed();
                limpa();
            }
            const double med = mediana(tempos), wst = pior(tempos), bare = mediana(nuaCpu);
            const double bareParede = mediana(nuaParede);
            const double medCpu = mediana(cpu), wstCpu = pior(cpu);
            const double razao = bare > 0 ? medCpu / bare : 0;
            const double razaoParede = bareParede > 0 ? med / bareParede : 0;
            if (razaoParede > piorRazaoParede) {
                piorRazaoParede = razaoParede;
                teclaRazaoParede = tecla;
            }
            if (wst > piorGeral) {
                piorGeral = wst;
                teclaPior = tecla;
            }
            if (wstCpu > piorCpu) {
                piorCpu = wstCpu;
                teclaPiorCpu = tecla;
            }
            piorFatiaGeral = std::max(piorFatiaGeral, piorFatiaCpu / 1e6);
            if (razao > piorRazao) {
                piorRazao = razao;
                teclaRazao = tecla;
            }
            out << QStringLiteral("  %1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12\n")
                       .arg(QLatin1Char('"') + tecla + QLatin1Char('"'), -22)
                       .arg(med, 8, 'f', 3)
                       .arg(wst, 8, 'f', 3)
                       .arg(medCpu, 8, 'f', 3)
                       .arg(wstCpu, 8, 'f', 3)
                       .arg(bare, 8, 'f', 3)
                       .arg(razao, 6, 'f', 2)
                       .arg(bareParede, 8, 'f', 3)
                       .arg(razaoParede, 6, 'f', 2)
                       .arg(comandos, 5)
                       .arg(grade.model()->rowCount(), 4)
                       .arg(piorFatia ? QStringLiteral("%1/%2")
                                            .arg(piorFatia / 1e6, 0, 'f', 3)
                                            .arg(piorFatiaCpu / 1e6, 0, 'f', 3)
                                      : QStringLiteral("-"));
            out.flush();
        }
    }
    out << "  worst keystroke over all: wall " << QString::number(piorGeral, 'f', 3) << " ms (\""
        << teclaPior << "\"), cpu " << QString::number(piorCpu, 'f', 3) << " ms (\"" << teclaPiorCpu
        << "\"); longest later slice (cpu) " << QString::number(piorFatiaGeral, 'f', 3)
        << " ms; highest cpu median/bare ratio " << QString::number(piorRazao, 'f', 2) << " (\""
        << teclaRazao << "\"); highest wall median/bare ratio "
        << QString::number(piorRazaoParede, 'f', 2) << " (\"" << teclaRazaoParede << "\")\n";
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QTextStream out(stdout);
    QList<int> totais;
    for (int i = 1; i < argc; ++i)
        totais << QString::fromLocal8Bit(argv[i]).toInt();
    if (totais.isEmpty())
        totais = {10000, 100000, 1000000};
    const QString servidor = qEnvironmentVariable("RAVELO_BENCH_SERVIDOR");
    out << "median and worst of " << kVezes
        << " runs per keystroke, ms; bare = the keystroke's statements run "
        << (servidor.isEmpty() ? "straight on SQLite" : "through libpq")
        << " (cpu median; bare wal = its wall median); ratio = cpu med / bare; w.rat = wall med "
           "/ bare wal; slice = longest later slice of a slice scan\n";
    for (int total : totais)
        if (servidor.isEmpty())
            mede(total, out);
        else
            medeServidor(servidor, total, out);
    return 0;
}
