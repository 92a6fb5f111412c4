// Times quote completion without the report generator (storing the header,
// description and items, writing Relatorio.ini and Servicos.tmp) for a quote
// of 2,000 items, 500 a list:  bench_conclusao [repeticoes=7]
// A new quote each time, then the same quote completed again (update).
#include "data/Caminhos.h"
#include "data/Configuracao.h"
#include "data/MD.h"
#include "db/Connection.h"
#include "db/Table.h"
#include "quotes/ConclusaoOrcamento.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <ctime>
#include <memory>

namespace {

struct DefLista {
    const char* arquivo;
    const char* campo;
    bool temQuantidade;
};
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

double mediana(QVector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QTextStream out(stdout);
    const int repeticoes = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    QTemporaryDir dir;
    configuracao::usaArquivo(dir.filePath("Ravelo.ini"));
    configuracao::grava("Dados/Raiz", dir.filePath("Ravelo"));
    configuracao::grava("Dados/RAVELO", dir.filePath("Banco"));
    for (const QString& p : caminhos::pastasRaiz())
        QDir().mkpath(p);
    TMD md;

    QSqlQuery q(db::Connection::database(kAliasRavelo));
    q.exec("INSERT INTO CadClientes (Nome) VALUES ('MARIA APARECIDA DA CONCEIÇÃO')");
    q.exec("INSERT INTO CadClientesEnd (CodCliente, UF, Cep, Endereco, Numero, Bairro, Cidade) "
           "VALUES (1, 'SP', '01318002', 'AVENIDA BRIGADEIRO', '1520', 'BELA VISTA', 'SÃO PAULO')");
    q.exec("INSERT INTO CadClientesFone (CodCliente, DDD, Fone, Email) VALUES (1, '11', "
           "'3284-1190', 'maria@exemplo.com.br')");

    std::array<std::unique_ptr<db::Table>, 4> listas;
    PedidoConclusao p;
    p.codCliente = 1;
    p.nomeCliente = "MARIA APARECIDA DA CONCEIÇÃO";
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
        db::Connection::transaction(db::Connection::freeTableConnection(t.freeTablePath()), [&] {
            for (int i = 1; i <= 500; ++i) {
                t.append();
                t.fieldByName("NumeroLanc").setInteger(i);
                t.fieldByName(kListas[l].campo)
                    .setString(QStringLiteral("ITEM %1 DA LISTA %2 COM DESCRIÇÃO").arg(i).arg(l));
                if (kListas[l].temQuantidade)
                    t.fieldByName("Quantidade").setFloat(i % 7 + 0.5);
                t.fieldByName("Valor").setFloat(i * 1.25);
                t.post();
            }
        });
        p.listas[l] = &t;
    }
    out << "listas de trabalho com 2000 itens preparadas em " << carga.elapsed() << " ms\n";

    db::Table tabela6;
    QVector<double> novo, converte, grava, descreve, atualiza, cpuNovo, cpuAtualiza;
    int numero = 0;
    for (int r = 0; r < repeticoes; ++r) {
        p.numeroOrcAtual = 0;
        QElapsedTimer t;
        const double cpu0 = cpuMs();
        t.start();
        const OrcamentoConvertido c = converteOrcamento(p);
        const double t1 = t.nsecsElapsed() / 1e6;
        const OrcamentoGravado g = gravaOrcamento(p, c);
        const double t2 = t.nsecsElapsed() / 1e6;
        descreveOrcamento(g, p, c, tabela6);
        const double t3 = t.nsecsElapsed() / 1e6;
        novo << t3;
        cpuNovo << cpuMs() - cpu0;
        converte << t1;
        grava << t2 - t1;
        descreve << t3 - t2;
        numero = g.numeroOrc;
    }
    for (int r = 0; r < repeticoes; ++r) {
        p.numeroOrcAtual = numero;
        QElapsedTimer t;
        const double cpu0 = cpuMs();
        t.start();
        const OrcamentoConvertido c = converteOrcamento(p);
        descreveOrcamento(gravaOrcamento(p, c), p, c, tabela6);
        atualiza << t.nsecsElapsed() / 1e6;
        cpuAtualiza << cpuMs() - cpu0;
    }
    out << QStringLiteral(
               "conclusão de orçamento novo, 2000 itens: mediana %1 ms (leitura e "
               "conversão %2 ms, gravação %3 ms, Relatorio.ini e Servicos.tmp %4 ms); CPU %5 ms\n")
               .arg(mediana(novo), 0, 'f', 1)
               .arg(mediana(converte), 0, 'f', 1)
               .arg(mediana(grava), 0, 'f', 1)
               .arg(mediana(descreve), 0, 'f', 1)
               .arg(mediana(cpuNovo), 0, 'f', 1);
    out << QStringLiteral("conclusão do mesmo orçamento de novo (atualização), 2000 itens: "
                          "mediana %1 ms; CPU %2 ms\n")
               .arg(mediana(atualiza), 0, 'f', 1)
               .arg(mediana(cpuAtualiza), 0, 'f', 1);
    tabela6.close();
    return 0;
}
