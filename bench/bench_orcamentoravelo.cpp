// Times the report generator end to end (process start to exit) on quotes of
// 10 and 1,000 items, both PDFs, then on services descriptions of one unbroken
// word of 100 kB, 300 kB and 1 MB (once each: the time the line breaking takes
// on text without blanks):
//   bench_orcamentoravelo [repeticoes=15] [pasta] [kB máximo da palavra=1000]
// With a folder, the PDFs of both quotes are copied there (for pictures).
#include "data/ArquivoIni.h"
#include "data/Caminhos.h"
#include "data/Configuracao.h"
#include "db/Connection.h"
#include "db/Table.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <sys/resource.h>

namespace {

const char* const kSecoes[4][3] = {{"QtdeServExec", "ServicoExecutado=", "ServicoExec"},
                                   {"QtdeMatUtil", "MaterialUtilizado=", "MaterialUtil"},
                                   {"QtdeMatContaCli", "MaterialContaCli=", "MaterialContaCli"},
                                   {"QtdeServExtra", "ServicoExtra=", "ServicoExtra"}};
const char* const kExemplos[4] = {"INSTALAÇÃO DE PAINEL RIPADO EM FREIJÓ NA SALA DE ESTAR",
                                  "CHAPA MDF 18MM BRANCO TX", "TINTA ACRÍLICA FOSCA GELO 18L",
                                  "FRETE E IÇAMENTO PELA SACADA"};

void descreve(int numero, int itens, const QString& servicos = QString()) {
    ArquivoIni i;
    i.grava("Registro", "TipoVenda", "OS");
    i.grava("Registro", "NomeRelatorio", "ORÇAMENTO");
    i.grava("Registro", "NumeroOrc", QString::number(numero));
    i.grava("Registro", "TituloRelatorio", "Orçamento");
    i.grava("Destinatario", "Nome", "MARIA APARECIDA DA CONCEIÇÃO");
    i.grava("Destinatario", "Endereco", "AVENIDA BRIGADEIRO LUÍS ANTÔNIO");
    i.grava("Destinatario", "Numero", "1520");
    i.grava("Destinatario", "Complemento", "APTO 84");
    i.grava("Destinatario", "Bairro", "BELA VISTA");
    i.grava("Destinatario", "Cep", "01318002");
    i.grava("Destinatario", "Cidade", "SÃO PAULO");
    i.grava("Destinatario", "UF", "SP");
    i.grava("QtdeTelefones", "NumeroTelefones", "2");
    i.grava("Destinatario=1", "DDD", "11");
    i.grava("Destinatario=1", "Fone", "3284-1190");
    i.grava("Destinatario=1", "Email", "maria.conceicao@exemplo.com.br");
    i.grava("Destinatario=2", "DDD", "11");
    i.grava("Destinatario=2", "Fone", "99812-4471");
    i.grava("Destinatario=2", "Email", "");
    i.grava("PDF_Servicos", "GerarPDF", "S");
    i.grava("PDF_Servicos", "Caminho", caminhos::pdfOrcamento(numero));
    double total = 0;
    for (int l = 0; l < 4; ++l) {
        const int n = itens / 4 + (l < itens % 4 ? 1 : 0);
        if (n == 0)
            continue;
        i.grava(kSecoes[l][0], "NumeroItens", QString::number(n));
        for (int k = 1; k <= n; ++k) {
            const QString s = QString::fromLatin1(kSecoes[l][1]) + QString::number(k);
            const double valor = 35.0 + (k * 37 % 400) + 0.9 * l;
            total += valor;
            i.grava(s, "NumeroLanc", QString::number(k));
            i.grava(s, kSecoes[l][2],
                    n > 20 ? QStringLiteral("%1 (%2)").arg(QString::fromUtf8(kExemplos[l])).arg(k)
                           : QString::fromUtf8(kExemplos[l]));
            if (l == 1 || l == 2)
                i.grava(s, "Quantidade",
                        k % 3 ? QString::number(k % 7 + 1) : QStringLiteral("2,5"));
            i.grava(s, "Valor", QLocale().toString(valor, 'f', 2));
        }
    }
    i.grava("Totalizacao", "TotalGeral", QLocale().toString(total, 'f', 2));
    i.grava("PDF_Complemento", "GerarPDF", itens ? "S" : "N");
    if (itens)
        i.grava("PDF_Complemento", "Caminho", caminhos::pdfComplemento(numero));
    i.salva(caminhos::relatorioIni(), ArquivoIni::Codificacao::Windows1252);

    db::Table t;
    t.setFreeTablePath(caminhos::servicosTmp());
    t.deleteTable();
    t.createTable({{"Servico", db::FieldType::Text, 0}});
    t.open();
    t.append();
    t.fieldByName("Servico").setString(
        !servicos.isEmpty()
            ? servicos
            : "PROJETO E EXECUÇÃO DE MÓVEIS PLANEJADOS PARA SALA E COZINHA, CONFORME MEDIÇÃO "
              "REALIZADA NO LOCAL.\n\nCOZINHA: ARMÁRIOS SUPERIORES E INFERIORES EM MDF BRANCO TX, "
              "PORTAS COM PUXADOR CAVA, GAVETEIRO COM CORREDIÇA TELESCÓPICA E AMORTECEDOR.\n"
              "SALA: PAINEL RIPADO EM FREIJÓ COM RACK SUSPENSO E ILUMINAÇÃO EM LED.\n\n"
              "PRAZO DE ENTREGA: 30 DIAS ÚTEIS APÓS A APROVAÇÃO.\nGARANTIA DE 5 ANOS CONTRA "
              "DEFEITOS DE FABRICAÇÃO.");
    t.post();
    t.close();
    db::Connection::closeFreeTable(caminhos::servicosTmp());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLocale ptBR(QLocale::Portuguese, QLocale::Brazil);
    ptBR.setNumberOptions(QLocale::OmitGroupSeparator); // the "0.00" pattern
    QLocale::setDefault(ptBR);
    QTextStream out(stdout);
    const int repeticoes = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    const QString copia = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QTemporaryDir dir;
    const QString config = dir.filePath("Ravelo.ini");
    configuracao::usaArquivo(config);
    configuracao::grava("Dados/Raiz", dir.filePath("Ravelo"));
    configuracao::grava("Dados/RAVELO", dir.filePath("Banco"));
    for (const QString& p : caminhos::pastasRaiz())
        QDir().mkpath(p);

    // One measured run of the generator: wall and CPU milliseconds.
    auto executa = [&](double& parede, double& processador) {
        rusage antes{};
        getrusage(RUSAGE_CHILDREN, &antes);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("RAVELO_CONFIG", config);
        p.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        p.start(RAVELO_GERADOR, {});
        p.waitForFinished(-1);
        parede = t.nsecsElapsed() / 1e6;
        rusage depois{};
        getrusage(RUSAGE_CHILDREN, &depois);
        auto total = [](const rusage& u) {
            return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
                   (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
        };
        processador = total(depois) - total(antes);
        if (p.exitCode() != 0) {
            out << "falhou: " << p.readAllStandardError() << "\n";
            return false;
        }
        return true;
    };

    for (int itens : {10, 1000}) {
        const int numero = itens == 10 ? 1017 : 1018;
        descreve(numero, itens);
        QVector<double> ms, cpu;
        for (int r = 0; r < repeticoes; ++r) {
            double parede = 0, processador = 0;
            if (!executa(parede, processador))
                return 1;
            ms << parede;
            cpu << processador;
        }
        std::sort(ms.begin(), ms.end());
        std::sort(cpu.begin(), cpu.end());
        // CPU time of the process too: wall time on a shared machine waits for cores.
        out << QStringLiteral("gerador, %1 itens (2 PDFs): do início ao fim mediana %2 ms, mínimo "
                              "%3 ms, máximo %4 ms; CPU mediana %5 ms (%6 execuções)\n")
                   .arg(itens)
                   .arg(ms[ms.size() / 2], 0, 'f', 1)
                   .arg(ms.first(), 0, 'f', 1)
                   .arg(ms.last(), 0, 'f', 1)
                   .arg(cpu[cpu.size() / 2], 0, 'f', 1)
                   .arg(ms.size());
        out.flush();
        if (!copia.isEmpty()) {
            QDir().mkpath(copia);
            for (const QString& pdf :
                 {caminhos::pdfOrcamento(numero), caminhos::pdfComplemento(numero)}) {
                const QString destino = copia + "/" + QFileInfo(pdf).fileName();
                QFile::remove(destino);
                QFile::copy(pdf, destino);
            }
        }
    }

    // A description without a single blank (pasted data, a line of dashes).
    const int maximoKb = argc > 3 ? std::max(1, atoi(argv[3])) : 1000;
    for (int kb : {100, 300, 1000}) {
        if (kb > maximoKb)
            break;
        QString palavra;
        palavra.reserve(kb * 1000);
        for (int i = 0; i < kb * 1000; ++i)
            palavra += QChar(u'A' + i % 26);
        descreve(1019, 0, palavra);
        double parede = 0, processador = 0;
        if (!executa(parede, processador))
            return 1;
        out << QStringLiteral("gerador, descrição de uma palavra de %1 kB: %2 ms, CPU %3 ms\n")
                   .arg(kb)
                   .arg(parede, 0, 'f', 1)
                   .arg(processador, 0, 'f', 1);
        out.flush();
    }
    return 0;
}
