// Times the report generator end to end (process start to exit) on quotes of
// 10 and 1,000 items, both PDFs, against anchors run in the same rounds
// (generator, anchors, generator, ... so a busy machine weighs on all alike):
//  - WeasyPrint (Debian package weasyprint; skipped when absent) turning the
//    same content, as HTML with the same page size and page numbers, into one
//    PDF; its time over the generator's is the ratio printed;
//  - a program that only starts Qt's GUI application object on the offscreen
//    platform (bench_so_qguiapplication): the floor of any drawing with Qt;
//  - a program linked as the generator is, less the PDF library, that only
//    starts Qt's application object (bench_so_qcoreapplication): the floor of
//    this generator.
// Then services descriptions of one unbroken word of 100 kB, 300 kB and 1 MB
// (once each: the time the line breaking takes on text without blanks):
//   bench_orcamentoravelo [rodadas=9] [pasta] [kB máximo da palavra=1000]
// With a folder, the PDFs of both quotes (and WeasyPrint's) are copied there.
// RAVELO_GERADOR_ANTES=<program> adds another build of the generator to the
// rounds (before/after a change).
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
#include <QStandardPaths>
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

const char* const kTitulosListas[4] = {"Serviços Executados", "Materiais Utilizados",
                                       "Materiais por Conta do Cliente", "Serviços Extras"};

QString html(const QString& s) {
    return s.toHtmlEscaped();
}

const char* const kServicos =
    "PROJETO E EXECUÇÃO DE MÓVEIS PLANEJADOS PARA SALA E COZINHA, CONFORME MEDIÇÃO "
    "REALIZADA NO LOCAL.\n\nCOZINHA: ARMÁRIOS SUPERIORES E INFERIORES EM MDF BRANCO TX, "
    "PORTAS COM PUXADOR CAVA, GAVETEIRO COM CORREDIÇA TELESCÓPICA E AMORTECEDOR.\n"
    "SALA: PAINEL RIPADO EM FREIJÓ COM RACK SUSPENSO E ILUMINAÇÃO EM LED.\n\n"
    "PRAZO DE ENTREGA: 30 DIAS ÚTEIS APÓS A APROVAÇÃO.\nGARANTIA DE 5 ANOS CONTRA "
    "DEFEITOS DE FABRICAÇÃO.";

// The same quote as one HTML document (the quote, then the complement on a new
// page) for WeasyPrint: A4, the margins, fonts and page numbers of the
// generator's PDFs.
QString inicioHtml(int numero) {
    return QStringLiteral(
               "<!DOCTYPE html><html lang='pt-BR'><head><meta charset='utf-8'><style>"
               "@page { size: A4; margin: 15mm 18mm 14mm 18mm;"
               " @bottom-left { content: 'Ravelo Móveis e Decorações'; font-size: 8pt; }"
               " @bottom-right { content: 'Página ' counter(page) ' de ' counter(pages);"
               " font-size: 8pt; } }"
               "body { font-family: 'Liberation Sans'; font-size: 10.5pt; }"
               "h1 { font-size: 17pt; color: #5a3e2b; margin: 0; }"
               "h2 { font-size: 20pt; text-align: center; color: #5a3e2b; }"
               "h3 { font-size: 12pt; color: #5a3e2b; border-bottom: 0.35mm solid #5a3e2b; }"
               "table { width: 100%; border-collapse: collapse; font-size: 9.5pt; }"
               "thead th { background: #e9dfd3; color: #5a3e2b; }"
               "td, th { padding: 1.6mm; border-bottom: 0.25mm solid #e9dfd3; }"
               "tr:nth-child(even) td { background: #f7f3ee; }"
               ".valor { text-align: right; } .total { font-size: 13pt; font-weight: bold;"
               " background: #e9dfd3; width: 95mm; margin-left: auto; padding: 3mm; }"
               "</style></head><body><h1>Ravelo Móveis e Decorações</h1>"
               "<p>Móveis planejados, reformas e decoração — Orçamento nº %1</p>"
               "<h2>ORÇAMENTO</h2><p style='text-align:center'>Nº %1</p>"
               "<h3>Cliente</h3><p><b>MARIA APARECIDA DA CONCEIÇÃO</b><br>AVENIDA BRIGADEIRO "
               "LUÍS ANTÔNIO, 1520 — APTO 84<br>BELA VISTA — SÃO PAULO/SP — CEP 01318-002<br>"
               "Telefones: (11) 3284-1190 · (11) 99812-4471<br>E-mail: "
               "maria.conceicao@exemplo.com.br</p><h3>Descrição dos serviços</h3>")
        .arg(numero);
}

// Writes Relatorio.ini and Servicos.tmp for the generator; returns the same
// content as HTML for WeasyPrint.
QString descreve(int numero, int itens, const QString& servicos = QString()) {
    QString corpo = inicioHtml(numero);
    for (const QString& p :
         (servicos.isEmpty() ? QString::fromUtf8(kServicos) : servicos).split(QLatin1Char('\n')))
        corpo += QStringLiteral("<p>%1</p>").arg(html(p));
    QString tabelas;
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
        tabelas += QStringLiteral("<h3>%1</h3><table><thead><tr><th>Nº</th><th>Descrição</th>%2"
                                  "<th>Valor</th></tr></thead><tbody>")
                       .arg(QString::fromUtf8(kTitulosListas[l]),
                            l == 1 || l == 2 ? QStringLiteral("<th>Qtde</th>") : QString());
        for (int k = 1; k <= n; ++k) {
            const QString s = QString::fromLatin1(kSecoes[l][1]) + QString::number(k);
            const double valor = 35.0 + (k * 37 % 400) + 0.9 * l;
            total += valor;
            const QString descricao =
                n > 20 ? QStringLiteral("%1 (%2)").arg(QString::fromUtf8(kExemplos[l])).arg(k)
                       : QString::fromUtf8(kExemplos[l]);
            const QString qtde = k % 3 ? QString::number(k % 7 + 1) : QStringLiteral("2,5");
            i.grava(s, "NumeroLanc", QString::number(k));
            i.grava(s, kSecoes[l][2], descricao);
            if (l == 1 || l == 2)
                i.grava(s, "Quantidade", qtde);
            i.grava(s, "Valor", QLocale().toString(valor, 'f', 2));
            tabelas +=
                QStringLiteral("<tr><td>%1</td><td>%2</td>%3<td class='valor'>R$ %4</td>"
                               "</tr>")
                    .arg(QString::number(k), html(descricao),
                         l == 1 || l == 2 ? QStringLiteral("<td>%1</td>").arg(qtde) : QString(),
                         QLocale().toString(valor, 'f', 2));
        }
        tabelas += QStringLiteral("</tbody></table>");
    }
    corpo += QStringLiteral("<div class='total'>Total R$ %1</div>")
                 .arg(QLocale().toString(total, 'f', 2));
    if (itens)
        corpo += QStringLiteral("<h2 style='page-break-before: always'>COMPLEMENTO DO ORÇAMENTO"
                                "</h2><p><b>Cliente: MARIA APARECIDA DA CONCEIÇÃO</b></p>") +
                 tabelas +
                 QStringLiteral("<div class='total'>Total do orçamento R$ %1</div>")
                     .arg(QLocale().toString(total, 'f', 2));
    corpo += QStringLiteral("</body></html>");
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
    t.fieldByName("Servico").setString(!servicos.isEmpty() ? servicos
                                                           : QString::fromUtf8(kServicos));
    t.post();
    t.close();
    db::Connection::closeFreeTable(caminhos::servicosTmp());
    return corpo;
}

double mediana(QVector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLocale ptBR(QLocale::Portuguese, QLocale::Brazil);
    ptBR.setNumberOptions(QLocale::OmitGroupSeparator); // the "0.00" pattern
    QLocale::setDefault(ptBR);
    QTextStream out(stdout);
    const int rodadas = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    const QString copia = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QTemporaryDir dir;
    // RAVELO_BENCH_MANTEM=1 keeps the data root and its settings file (the
    // last quote described) for a profiler's runs: RAVELO_CONFIG=<pasta>/Ravelo.ini.
    if (qEnvironmentVariableIntValue("RAVELO_BENCH_MANTEM")) {
        dir.setAutoRemove(false);
        out << "pasta mantida: " << dir.path() << "\n";
    }
    const QString config = dir.filePath("Ravelo.ini");
    configuracao::usaArquivo(config);
    configuracao::grava("Dados/Raiz", dir.filePath("Ravelo"));
    configuracao::grava("Dados/RAVELO", dir.filePath("Banco"));
    for (const QString& p : caminhos::pastasRaiz())
        QDir().mkpath(p);
    const QString weasyprint = QStandardPaths::findExecutable(QStringLiteral("weasyprint"));

    // One measured run of a program: wall and CPU milliseconds.
    auto executa = [&](const QString& programa, const QStringList& args, double& parede,
                       double& processador) {
        rusage antes{};
        getrusage(RUSAGE_CHILDREN, &antes);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("RAVELO_CONFIG", config);
        p.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        p.start(programa, args);
        p.waitForFinished(-1);
        parede = t.nsecsElapsed() / 1e6;
        rusage depois{};
        getrusage(RUSAGE_CHILDREN, &depois);
        auto total = [](const rusage& u) {
            return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
                   (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
        };
        processador = total(depois) - total(antes);
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            out << programa << " falhou: " << p.readAllStandardError() << "\n";
            return false;
        }
        return true;
    };

    struct Lado {
        QString nome, programa;
        QStringList args;
        QVector<double> parede, cpu;
    };
    out << "rodadas intercaladas: " << rodadas << "; medianas de parede (CPU)\n";
    if (weasyprint.isEmpty())
        out << "WeasyPrint ausente (apt-get install weasyprint): sem a âncora\n";
    for (int itens : {10, 1000}) {
        const int numero = itens == 10 ? 1017 : 1018;
        const QString htmlEntrada = dir.filePath(QStringLiteral("orc%1.html").arg(numero));
        const QString pdfWeasy = dir.filePath(QStringLiteral("weasyprint-%1.pdf").arg(numero));
        {
            QFile f(htmlEntrada);
            if (!f.open(QIODevice::WriteOnly) || f.write(descreve(numero, itens).toUtf8()) < 0)
                return 1;
        }
        QVector<Lado> lados{{QStringLiteral("gerador"), QStringLiteral(RAVELO_GERADOR), {}, {}, {}},
                            {QStringLiteral("só QGuiApplication"),
                             QStringLiteral(RAVELO_SO_QGUIAPPLICATION),
                             {},
                             {},
                             {}},
                            {QStringLiteral("só QCoreApplication"),
                             QStringLiteral(RAVELO_SO_QCOREAPPLICATION),
                             {},
                             {},
                             {}}};
        // RAVELO_GERADOR_ANTES=<program>: another build of the generator (an
        // older commit's) in the same rounds, for a before/after comparison.
        const QString antes = qEnvironmentVariable("RAVELO_GERADOR_ANTES");
        if (!antes.isEmpty())
            lados.push_back({QStringLiteral("gerador anterior"), antes, {}, {}, {}});
        if (!weasyprint.isEmpty())
            lados.push_back(
                {QStringLiteral("WeasyPrint"), weasyprint, {htmlEntrada, pdfWeasy}, {}, {}});
        // A first run off the record warms the caches; the first of all gives
        // the generator's peak memory (no other program has run yet).
        double parede = 0, processador = 0;
        if (!executa(QStringLiteral(RAVELO_GERADOR), {}, parede, processador))
            return 1;
        if (itens == 10) {
            rusage u{};
            getrusage(RUSAGE_CHILDREN, &u);
            out << QStringLiteral("gerador, 10 itens: memória residente máxima %1 MiB\n")
                       .arg(u.ru_maxrss / 1024.0, 0, 'f', 1);
        }
        for (int r = 0; r < rodadas; ++r)
            for (Lado& l : lados) {
                if (!executa(l.programa, l.args, parede, processador))
                    return 1;
                l.parede << parede;
                l.cpu << processador;
            }
        out << QStringLiteral("%1 itens (2 PDFs do gerador):\n").arg(itens);
        for (const Lado& l : lados)
            out << QStringLiteral("  %1 %2 ms (CPU %3 ms)\n")
                       .arg(l.nome.leftJustified(20))
                       .arg(mediana(l.parede), 8, 'f', 1)
                       .arg(mediana(l.cpu), 8, 'f', 1);
        for (const Lado& l : lados.mid(3))
            out << QStringLiteral("  %1 / gerador: %2× (parede), %3× (CPU)\n")
                       .arg(l.nome)
                       .arg(mediana(l.parede) / mediana(lados[0].parede), 0, 'f', 2)
                       .arg(mediana(l.cpu) / mediana(lados[0].cpu), 0, 'f', 2);
        out.flush();
        if (!copia.isEmpty()) {
            QDir().mkpath(copia);
            for (const QString& pdf :
                 {caminhos::pdfOrcamento(numero), caminhos::pdfComplemento(numero), pdfWeasy}) {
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
        if (!executa(QStringLiteral(RAVELO_GERADOR), {}, parede, processador))
            return 1;
        out << QStringLiteral("gerador, descrição de uma palavra de %1 kB: %2 ms, CPU %3 ms\n")
                   .arg(kb)
                   .arg(parede, 0, 'f', 1)
                   .arg(processador, 0, 'f', 1);
        out.flush();
    }
    return 0;
}
