// The report generator on its own: real description files in a temporary data
// root, the real program, its PDFs read back with poppler's tools.
#include "../labels/LeituraPdf.h"
#include "Ambiente.h"
#include "MontagemTmpfs.h"
#include "Principal.h"

#include "data/ArquivoIni.h"
#include "data/Caminhos.h"
#include "db/Connection.h"
#include "db/Table.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace {

struct Item {
    int numero;
    QString descricao;
    QString quantidade; // empty for lists without one
    QString valor;
};

struct Lista {
    QString contagem, secao, campo;
    QVector<Item> itens;
};

// A description as completion writes it.
struct Descricao {
    int numero = 42;
    QString nome = QStringLiteral("JOÃO DA CONCEIÇÃO ÁVILA");
    bool endereco = true;
    int contatos = 2;
    QVector<Lista> listas{{"QtdeServExec", "ServicoExecutado=", "ServicoExec", {}},
                          {"QtdeMatUtil", "MaterialUtilizado=", "MaterialUtil", {}},
                          {"QtdeMatContaCli", "MaterialContaCli=", "MaterialContaCli", {}},
                          {"QtdeServExtra", "ServicoExtra=", "ServicoExtra", {}}};
    QString total = QStringLiteral("1234,56");
    QString servicos = QStringLiteral("MONTAGEM DE ARMÁRIO PLANEJADO\nPINTURA DA SALA");
    ArquivoIni::Codificacao codificacao = ArquivoIni::Codificacao::Windows1252;

    ArquivoIni ini() const {
        ArquivoIni i;
        i.grava("Registro", "TipoVenda", "OS");
        i.grava("Registro", "NomeRelatorio", "ORÇAMENTO");
        i.grava("Registro", "NumeroOrc", QString::number(numero));
        i.grava("Registro", "TituloRelatorio", "Orçamento");
        i.grava("Destinatario", "Nome", nome);
        if (endereco) {
            i.grava("Destinatario", "Endereco", "RUA DAS ACÁCIAS");
            i.grava("Destinatario", "Numero", "120");
            i.grava("Destinatario", "Complemento", "APTO 3");
            i.grava("Destinatario", "Bairro", "JARDIM SÃO PAULO");
            i.grava("Destinatario", "Cep", "02045000");
            i.grava("Destinatario", "Cidade", "SÃO PAULO");
            i.grava("Destinatario", "UF", "SP");
        }
        if (contatos > 0)
            i.grava("QtdeTelefones", "NumeroTelefones", QString::number(contatos));
        for (int c = 1; c <= contatos; ++c) {
            const QString s = QStringLiteral("Destinatario=%1").arg(c);
            i.grava(s, "DDD", "11");
            i.grava(s, "Fone", QStringLiteral("9876-000%1").arg(c));
            i.grava(s, "Email", QStringLiteral("contato%1@exemplo.com.br").arg(c));
        }
        i.grava("PDF_Servicos", "GerarPDF", "S");
        i.grava("PDF_Servicos", "Caminho", caminhos::pdfOrcamento(numero));
        bool algum = false;
        for (const Lista& l : listas) {
            if (l.itens.isEmpty())
                continue;
            algum = true;
            i.grava(l.contagem, "NumeroItens", QString::number(l.itens.size()));
            for (const Item& it : l.itens) {
                const QString s = l.secao + QString::number(it.numero);
                i.grava(s, "NumeroLanc", QString::number(it.numero));
                i.grava(s, l.campo, it.descricao);
                if (!it.quantidade.isEmpty())
                    i.grava(s, "Quantidade", it.quantidade);
                i.grava(s, "Valor", it.valor);
            }
        }
        i.grava("Totalizacao", "TotalGeral", total);
        i.grava("PDF_Complemento", "GerarPDF", algum ? "S" : "N");
        if (algum)
            i.grava("PDF_Complemento", "Caminho", caminhos::pdfComplemento(numero));
        return i;
    }

    void grava() const {
        QDir().mkpath(caminhos::tmp());
        QDir().mkpath(caminhos::pdf());
        ini().salva(caminhos::relatorioIni(), codificacao);
        gravaServicos(servicos);
    }

    static void gravaServicos(const QString& texto) {
        db::Table t;
        t.setFreeTablePath(caminhos::servicosTmp());
        t.deleteTable();
        t.createTable({{"Servico", db::FieldType::Text, 0}});
        t.open();
        t.append();
        t.fieldByName("Servico").setString(texto);
        t.post();
        t.close();
        db::Connection::closeFreeTable(caminhos::servicosTmp());
    }
};

struct Execucao {
    int codigo = -1;
    QString erro;
};

// Exit code of a run whose folders could not be hidden.
constexpr int kSemMontagem = 77;

// Runs the generator; with `escondidas`, in a mount namespace of its own where
// those folders are empty (only this run sees them so).
Execucao executa(const Ambiente& amb, const QStringList& escondidas = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("RAVELO_CONFIG", amb.arquivoConfiguracao());
    p.setProcessEnvironment(env);
    if (escondidas.isEmpty())
        p.start(RAVELO_GERADOR, {});
    else
        p.start("unshare", QStringList{"-m", "sh", "-c",
                                       QStringLiteral("for p; do if [ -d \"$p\" ]; then "
                                                      "mount -t tmpfs tmpfs \"$p\" || exit %1; "
                                                      "fi; done; exec \"$0\"")
                                           .arg(kSemMontagem),
                                       RAVELO_GERADOR} +
                               escondidas);
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2,
            QString::fromUtf8(p.readAllStandardError())};
}

QString saidaDe(const QString& programa, const QStringList& args) {
    QProcess p;
    p.start(programa, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList arquivosPdf() {
    QStringList l = QDir(caminhos::pdf()).entryList(QDir::Files | QDir::Hidden);
    l.sort();
    return l;
}

QString texto(const QString& pdf) {
    return saidaDe("pdftotext", {"-layout", pdf, "-"});
}

// What the reader complains of while extracting the text (a malformed map
// back to Unicode, a broken font); empty when it has nothing to say.
QString queixasDoLeitor(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {pdf, "-"});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardError());
}

int paginas(const QString& pdf) {
    const auto m = QRegularExpression("Pages:\\s+(\\d+)").match(saidaDe("pdfinfo", {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace

class TesteOrcamentoRavelo : public QObject {
    Q_OBJECT
private slots:
    void init() {
        m_amb = std::make_unique<Ambiente>();
        qputenv("RAVELO_CONFIG", m_amb->arquivoConfiguracao().toUtf8());
    }
    void cleanup() { m_amb.reset(); }

    // Both documents: client with accents, address and contacts, every item,
    // the total in pt_BR money, page numbers; A4 with embedded fonts.
    void documentosCompletos() {
        Descricao d;
        d.listas[0].itens = {{1, "INSTALAÇÃO DE PRATELEIRAS", "", "150,00"},
                             {3, "MONTAGEM DE GUARDA-ROUPA", "", "480,50"}};
        d.listas[1].itens = {{1, "PARAFUSO 4X40", "2,5", "12,00"}};
        d.listas[2].itens = {{2, "TINTA ACRÍLICA BRANCA", "3", "1234,00"}};
        d.listas[3].itens = {{1, "FRETE", "", "80,00"}};
        d.grava();
        const Execucao e = executa(*m_amb);
        QVERIFY2(e.codigo == 0, qPrintable(e.erro));

        const QString orc = texto(caminhos::pdfOrcamento(42));
        for (const char* s :
             {"Ravelo Móveis e Decorações", "ORÇAMENTO", "Nº 42", "JOÃO DA CONCEIÇÃO ÁVILA",
              "RUA DAS ACÁCIAS, 120", "JARDIM SÃO PAULO", "SÃO PAULO/SP", "CEP 02045-000",
              "(11) 9876-0001", "(11) 9876-0002", "contato1@exemplo.com.br",
              "contato2@exemplo.com.br", "MONTAGEM DE ARMÁRIO PLANEJADO", "PINTURA DA SALA",
              "R$ 1.234,56", "Página 1 de 1"})
            QVERIFY2(orc.contains(QString::fromUtf8(s)), s);

        const QString comp = texto(caminhos::pdfComplemento(42));
        for (const char* s :
             {"Serviços Executados", "INSTALAÇÃO DE PRATELEIRAS", "MONTAGEM DE GUARDA-ROUPA",
              "R$ 480,50", "Materiais Utilizados", "PARAFUSO 4X40", "2,5",
              "Materiais por Conta do Cliente", "TINTA ACRÍLICA BRANCA", "R$ 1.234,00",
              "Serviços Extras", "FRETE", "R$ 80,00", "Página 1 de 1"})
            QVERIFY2(comp.contains(QString::fromUtf8(s)), s);

        const QString info = saidaDe("pdfinfo", {caminhos::pdfOrcamento(42)});
        QVERIFY2(info.contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 84[12]")),
                 qPrintable(info));
        // Every font embedded (the "emb" column of pdffonts says yes).
        const QStringList fontes = saidaDe("pdffonts", {caminhos::pdfOrcamento(42)})
                                       .split('\n', Qt::SkipEmptyParts)
                                       .mid(2);
        QVERIFY(!fontes.isEmpty());
        for (const QString& f : fontes)
            QVERIFY2(
                f.contains(QRegularExpression("\\byes\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+$")),
                qPrintable(f));
        QCOMPARE(arquivosPdf(), (QStringList{"OrcamentoComplemento_42.pdf", "Orcamento_42.pdf"}));
    }

    // No items: only the quote PDF; a client without address or contacts.
    void semItensSemContatos() {
        Descricao d;
        d.endereco = false;
        d.contatos = 0;
        d.grava();
        const Execucao e = executa(*m_amb);
        QVERIFY2(e.codigo == 0, qPrintable(e.erro));
        QCOMPARE(arquivosPdf(), QStringList{"Orcamento_42.pdf"});
        const QString orc = texto(caminhos::pdfOrcamento(42));
        QVERIFY(orc.contains(QString::fromUtf8("JOÃO DA CONCEIÇÃO ÁVILA")));
        QVERIFY(!orc.contains("Telefone"));
        QVERIFY(!orc.contains("CEP"));
    }

    // 300 items across pages: every one present, the table header on every
    // page, pages numbered to the end; a long description flows over pages.
    void muitosItensEPaginas() {
        Descricao d;
        for (int i = 1; i <= 300; ++i)
            d.listas[1].itens.push_back(
                {i, QStringLiteral("MATERIAL NÚMERO %1 COM DESCRIÇÃO").arg(i, 3, 10, QChar('0')),
                 "1", "10,00"});
        QStringList linhas;
        for (int i = 1; i <= 150; ++i)
            linhas << QStringLiteral("LINHA %1 DA DESCRIÇÃO DOS SERVIÇOS, COM TEXTO BASTANTE "
                                     "LONGO PARA QUEBRAR NA LARGURA DA PÁGINA E CONTINUAR")
                          .arg(i, 3, 10, QChar('0'));
        d.servicos = linhas.join('\n');
        d.grava();
        const Execucao e = executa(*m_amb);
        QVERIFY2(e.codigo == 0, qPrintable(e.erro));

        const QString comp = texto(caminhos::pdfComplemento(42));
        const int n = paginas(caminhos::pdfComplemento(42));
        // 300 one-line rows of about 7.5 mm on some 240 mm of page.
        QVERIFY2(n >= 8 && n <= 12, qPrintable(QString::number(n)));
        for (int i = 1; i <= 300; ++i)
            QVERIFY(comp.contains(QStringLiteral("MATERIAL NÚMERO %1").arg(i, 3, 10, QChar('0'))));
        QCOMPARE(comp.count("Material utilizado"), n);
        QVERIFY(comp.contains(QStringLiteral("Página %1 de %1").arg(n)));

        const QString orc = texto(caminhos::pdfOrcamento(42));
        const int m = paginas(caminhos::pdfOrcamento(42));
        QVERIFY(m >= 3);
        QVERIFY(orc.contains("LINHA 001"));
        QVERIFY(orc.contains("LINHA 150"));
        QVERIFY(orc.contains(QStringLiteral("Página %1 de %1").arg(m)));
    }

    // Failures: non-zero exit, one line naming the reason, no PDF and no
    // temporary file left in the PDF folder.
    void falhas_data() {
        QTest::addColumn<int>("caso");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("INI mal formado") << 0 << "INI válido";
        QTest::newRow("sem Relatorio.ini") << 1 << "Relatorio.ini";
        QTest::newRow("sem Servicos.tmp") << 2 << "Servicos.tmp";
        QTest::newRow("falta o total") << 3 << "TotalGeral";
        QTest::newRow("valor que nao converte") << 4 << "Valor";
        QTest::newRow("contagem errada") << 5 << "[QtdeServExec] declara 2";
        QTest::newRow("caminho fora da pasta PDF") << 6 << "pasta";
        QTest::newRow("pasta PDF impossivel") << 7 << "gravar";
        // The reader's names for the sections and keys it refuses.
        QTest::newRow("PDF do orcamento nao pedido")
            << 8 << "Relatorio.ini: [PDF_Servicos] GerarPDF deve ser S";
        QTest::newRow("complemento nem S nem N")
            << 9 << "Relatorio.ini: [PDF_Complemento] GerarPDF deve ser S ou N";
        QTest::newRow("item sem numero")
            << 10 << "Relatorio.ini: falta a chave NumeroLanc da seção [ServicoExecutado=1]";
        QTest::newRow("quantidade que nao converte")
            << 11 << "Relatorio.ini: MaterialUtilizado=1/Quantidade não é um número: 'dois'";
    }
    void falhas() {
        QFETCH(int, caso);
        QFETCH(QString, motivo);
        Descricao d;
        d.listas[0].itens = {{1, "ITEM", "", "10,00"}};
        d.grava();
        ArquivoIni ini = d.ini();
        QByteArray bytes = ini.conteudo(ArquivoIni::Codificacao::Windows1252);
        switch (caso) {
        case 0:
            bytes.replace("[Totalizacao]", "Totalizacao sem colchete");
            break;
        case 1:
            QFile::remove(caminhos::relatorioIni());
            break;
        case 2:
            QFile::remove(caminhos::servicosTmp());
            break;
        case 3:
            ini.removeChave("Totalizacao", "TotalGeral");
            break;
        case 4:
            ini.grava("ServicoExecutado=1", "Valor", "dez reais");
            break;
        case 5:
            ini.grava("QtdeServExec", "NumeroItens", "2");
            break;
        case 6:
            ini.grava("PDF_Servicos", "Caminho", m_amb->pasta() + "/fora.pdf");
            break;
        case 8:
            ini.grava("PDF_Servicos", "GerarPDF", "N");
            break;
        case 9:
            ini.grava("PDF_Complemento", "GerarPDF", "T");
            break;
        case 10:
            ini.removeChave("ServicoExecutado=1", "NumeroLanc");
            break;
        case 11:
            ini.grava("QtdeMatUtil", "NumeroItens", "1");
            ini.grava("MaterialUtilizado=1", "NumeroLanc", "1");
            ini.grava("MaterialUtilizado=1", "MaterialUtil", "PREGO");
            ini.grava("MaterialUtilizado=1", "Quantidade", "dois");
            ini.grava("MaterialUtilizado=1", "Valor", "1,00");
            break;
        case 7:
            QDir(caminhos::pdf()).removeRecursively();
            QFile f(caminhos::pdf());
            QVERIFY(f.open(QIODevice::WriteOnly)); // a file where the folder should be
            break;
        }
        if (caso >= 3 && caso != 7)
            bytes = ini.conteudo(ArquivoIni::Codificacao::Windows1252);
        if (caso != 1 && caso != 2 && caso != 7) {
            QFile f(caminhos::relatorioIni());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        const Execucao e = executa(*m_amb);
        QVERIFY2(e.codigo != 0 && e.codigo != -1, qPrintable(e.erro));
        QVERIFY2(e.erro.startsWith("OrcamentoRavelo: ") && e.erro.count('\n') == 1,
                 qPrintable(e.erro));
        QVERIFY2(e.erro.contains(motivo), qPrintable(e.erro));
        if (QFileInfo(caminhos::pdf()).isDir())
            QCOMPARE(arquivosPdf(), QStringList());
        QVERIFY(!QFileInfo::exists(m_amb->pasta() + "/fora.pdf"));
    }

    // Quantities print by the same rules as the description's: never in
    // exponent form, shortest decimals, comma.
    void quantidadesSemExpoente() {
        Descricao d;
        d.listas[1].itens = {{1, "PREGO", "100000", "1,00"},
                             {2, "COLA", "2,5", "1,00"},
                             {3, "FIO", "1234567", "1,00"},
                             {4, "VERNIZ", "0,0001", "1,00"}};
        d.grava();
        const Execucao e = executa(*m_amb);
        QVERIFY2(e.codigo == 0, qPrintable(e.erro));
        const QString comp = texto(caminhos::pdfComplemento(42));
        for (const char* s : {" 100000 ", " 2,5 ", " 1234567 ", " 0,0001 "})
            QVERIFY2(comp.contains(QLatin1String(s)), qPrintable(comp));
        QVERIFY2(!comp.contains(
                     QRegularExpression("\\dE[+-]\\d", QRegularExpression::CaseInsensitiveOption)),
                 qPrintable(comp));
    }

    // Texts print as written, in the name (bold), the services and an item:
    // stored with their accents apart (letter + combining mark) they print as
    // the accented letters; a character Liberation Sans lacks (a check mark)
    // prints from another system font.
    void textosComoEscritos() {
        // Name, services, item; then what the quote and the complement show.
        const struct {
            QString nome, servicos, item;
            QStringList noOrcamento;
            QString noComplemento;
        } casos[] = {
            {QStringLiteral("JOA\u0303O DA CONCEIC\u0327A\u0303O"),
             QStringLiteral("INSTALAC\u0327A\u0303O DO ARMA\u0301RIO"),
             QStringLiteral("PINTURA DA FACHADA E\u0301POCA"),
             {QStringLiteral("JOÃO DA CONCEIÇÃO"), QStringLiteral("INSTALAÇÃO DO ARMÁRIO")},
             QStringLiteral("FACHADA ÉPOCA")},
            {QStringLiteral("JOSÉ ✓ SILVA"),
             QStringLiteral("MONTAGEM ✓ CONFERIDA"),
             QStringLiteral("PORTA ✓"),
             {QStringLiteral("JOSÉ ✓ SILVA"), QStringLiteral("MONTAGEM ✓ CONFERIDA")},
             QStringLiteral("PORTA ✓")},
        };
        for (const auto& caso : casos) {
            Descricao d;
            d.nome = caso.nome;
            d.servicos = caso.servicos;
            d.listas[0].itens = {{1, caso.item, "", "1,00"}};
            d.codificacao = ArquivoIni::Codificacao::Utf8;
            d.grava();
            const Execucao e = executa(*m_amb);
            QVERIFY2(e.codigo == 0, qPrintable(e.erro));
            const QString orc = texto(caminhos::pdfOrcamento(42));
            const QString comp = texto(caminhos::pdfComplemento(42));
            for (const QString& t : caso.noOrcamento)
                QVERIFY2(orc.contains(t), qPrintable(orc));
            QVERIFY2(comp.contains(caso.noComplemento), qPrintable(comp));
            for (const QString& t : {orc, comp})
                for (QChar c : t)
                    QVERIFY2(!c.isMark(), qPrintable(t));
            for (const QString& pdf : {caminhos::pdfOrcamento(42), caminhos::pdfComplemento(42)})
                QCOMPARE(queixasDoLeitor(pdf), QString());
        }
    }

    // A link planted at a PDF's place is never written through: the file it
    // points to keeps its bytes, the run fails naming the link, and the link
    // stays as it was. For the quote PDF and the complement.
    void linkNoLugarDoPdf_data() {
        QTest::addColumn<bool>("complemento");
        QTest::newRow("PDF do orçamento") << false;
        QTest::newRow("PDF do complemento") << true;
    }
    void linkNoLugarDoPdf() {
        QFETCH(bool, complemento);
        Descricao d;
        d.listas[0].itens = {{1, "ITEM", "", "10,00"}};
        d.grava();
        const QString fora = m_amb->pasta() + QStringLiteral("/fora.txt");
        QFile f(fora);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("importante");
        f.close();
        const QString link =
            complemento ? caminhos::pdfComplemento(42) : caminhos::pdfOrcamento(42);
        QVERIFY(QFile::link(fora, link));
        const Execucao e = executa(*m_amb);
        QVERIFY2(e.codigo != 0 && e.codigo != -1, qPrintable(e.erro));
        QVERIFY2(e.erro.contains(link) && e.erro.contains(QStringLiteral("link simbólico")),
                 qPrintable(e.erro));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("importante"));
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY(!QFileInfo::exists(caminhos::pdfOrcamento(42)) || !complemento ||
                QFileInfo(caminhos::pdfOrcamento(42)).isSymLink());
    }

    // The PDF folder on a full disk: the run fails saying so, and the PDFs of
    // an earlier run keep their bytes (no empty file takes their place).
    void discoCheio() {
        MontagemTmpfs disco(caminhos::pdf(), QStringLiteral("256k"));
        if (!disco.ok())
            QSKIP("a small file system cannot be mounted here (needs root with mount rights)");
        Descricao d;
        d.listas[0].itens = {{1, "ITEM", "", "10,00"}};
        d.grava();
        const Execucao primeira = executa(*m_amb);
        QVERIFY2(primeira.codigo == 0, qPrintable(primeira.erro));
        QFile orc(caminhos::pdfOrcamento(42));
        QVERIFY(orc.open(QIODevice::ReadOnly));
        const QByteArray antes = orc.readAll();
        orc.close();
        QVERIFY(antes.startsWith("%PDF"));
        disco.enche();
        d.servicos = QStringLiteral("OUTRO TEXTO");
        d.grava();
        const Execucao e = executa(*m_amb);
        QVERIFY2(e.codigo != 0 && e.codigo != -1, qPrintable(e.erro));
        QVERIFY2(e.erro.contains(QStringLiteral("o disco está cheio")), qPrintable(e.erro));
        QVERIFY(orc.open(QIODevice::ReadOnly));
        QCOMPARE(orc.readAll(), antes);
        QCOMPARE(arquivosPdf(),
                 (QStringList{"OrcamentoComplemento_42.pdf", "Orcamento_42.pdf", "enchimento"}));
    }

    // A description without blanks wraps at the page's width, every
    // character kept, across pages; a long word in an item wraps in its cell.
    void palavraSemEspacos() {
        Descricao d;
        QString palavra;
        for (int i = 0; i < 20000; ++i)
            palavra += QChar(u'A' + i % 26);
        d.servicos = QStringLiteral("INICIO ") + palavra + QStringLiteral(" FIM");
        d.listas[0].itens = {{1, palavra.left(600), "", "10,00"}};
        d.grava();
        const Execucao e = executa(*m_amb);
        QVERIFY2(e.codigo == 0, qPrintable(e.erro));
        // The capitals of the body, in order, whatever the lines and pages:
        // page headers and footers and the money column left out.
        auto letras = [](const QString& pdf) {
            QStringList corpo;
            for (const QString& l : pdf.split(u'\n'))
                if (!l.contains(QStringLiteral("Ravelo")) &&
                    !l.contains(QStringLiteral("Página")) &&
                    !l.contains(QStringLiteral("planejados")))
                    corpo << l;
            QString t = corpo.join(u'\n');
            t.remove(QRegularExpression(QStringLiteral("R\\$ [\\d.,]+")));
            return t.remove(QRegularExpression(QStringLiteral("[^A-Z]")));
        };
        const QString orc = texto(caminhos::pdfOrcamento(42));
        QVERIFY(paginas(caminhos::pdfOrcamento(42)) >= 2);
        QVERIFY(orc.contains(QStringLiteral("INICIO")));
        QVERIFY(orc.contains(QStringLiteral("FIM")));
        QVERIFY(letras(orc).contains(QStringLiteral("INICIO") + palavra + QStringLiteral("FIM")));
        QVERIFY(letras(texto(caminhos::pdfComplemento(42))).contains(palavra.left(600)));
    }

    // The fonts come from the system's folders: without Liberation Sans the
    // run fails naming the package to install and writes no PDF; without
    // DejaVu Sans a character only it has prints as the missing glyph's box,
    // still extractable, and the rest as always.
    void semFontes_data() {
        QTest::addColumn<QStringList>("escondidas");
        QTest::addColumn<QString>("motivo"); // empty: the run succeeds
        QTest::newRow("sem Liberation Sans") << QStringList{"/usr/share/fonts/truetype/liberation",
                                                            "/usr/share/fonts/truetype/liberation2"}
                                             << "instale o pacote fonts-liberation";
        QTest::newRow("sem DejaVu Sans")
            << QStringList{"/usr/share/fonts/truetype/dejavu"} << QString();
    }
    void semFontes() {
        QFETCH(QStringList, escondidas);
        QFETCH(QString, motivo);
        Descricao d;
        d.nome = QStringLiteral("JOSÉ ✓ SILVA");
        d.codificacao = ArquivoIni::Codificacao::Utf8;
        d.listas[0].itens = {{1, "ITEM", "", "10,00"}};
        d.grava();
        if (QProcess::execute("unshare", {"-m", "true"}) != 0)
            QSKIP("no mount namespace here (needs root with mount rights)");
        const Execucao e = executa(*m_amb, escondidas);
        if (e.codigo == kSemMontagem)
            QSKIP("folders cannot be hidden here (needs root with mount rights)");
        if (motivo.isEmpty()) {
            QVERIFY2(e.codigo == 0, qPrintable(e.erro));
            QVERIFY(texto(caminhos::pdfOrcamento(42)).contains(QStringLiteral("JOSÉ ✓ SILVA")));
            QVERIFY(!saidaDe("pdffonts", {caminhos::pdfOrcamento(42)}).contains("DejaVu"));
            QCOMPARE(arquivosPdf(),
                     (QStringList{"OrcamentoComplemento_42.pdf", "Orcamento_42.pdf"}));
        } else {
            QVERIFY2(e.codigo == 1, qPrintable(e.erro));
            QVERIFY2(e.erro.startsWith("OrcamentoRavelo: ") && e.erro.count('\n') == 1,
                     qPrintable(e.erro));
            QVERIFY2(e.erro.contains(motivo), qPrintable(e.erro));
            QCOMPARE(arquivosPdf(), QStringList());
        }
    }

    // A description written in UTF-8 (a name the code page lacks) reads the same.
    void descricaoUtf8() {
        Descricao d;
        d.nome = QStringLiteral("ŁUKASZ NOWAK");
        d.codificacao = ArquivoIni::Codificacao::Utf8;
        d.grava();
        const Execucao e = executa(*m_amb);
        QVERIFY2(e.codigo == 0, qPrintable(e.erro));
        QVERIFY(texto(caminhos::pdfOrcamento(42)).contains(QStringLiteral("ŁUKASZ NOWAK")));
        QCOMPARE(queixasDoLeitor(caminhos::pdfOrcamento(42)), QString());
    }

    // Lines wrap by the widths of the font the PDF embeds: no word of the
    // services text or of a table passes the margins or its column, wide
    // letters and narrow alike, bold too; right-aligned values end exactly at
    // their column's edge (a measure off by a fraction shows there).
    void larguraMedidaComoDesenhada() {
        Descricao d;
        QStringList palavras;
        // Windows-1252 text, letters from Liberation Sans's Unicode font
        // (Ж), from DejaVu Sans (✓) and from neither (中: the missing glyph's
        // box, which takes room too).
        for (int i = 0; i < 48; ++i)
            palavras << QStringLiteral("WWMWW") << QStringLiteral("iiljt")
                     << QStringLiteral("ÇÃOÉÚ") << QStringLiteral("—“x”·º")
                     << QStringLiteral("Ж✓中Ж");
        d.nome = palavras.mid(0, 40).join(' '); // bold, wrapped in the client block
        d.servicos = palavras.join(' ');
        d.listas[0].itens = {
            {1, palavras.mid(0, 30).join(' '), "", "1234567,89"},
            {2, QStringLiteral("MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM"), "", "10,00"}};
        d.listas[1].itens = {{1, palavras.mid(4, 30).join(' '), "2,5", "99,90"}};
        d.codificacao = ArquivoIni::Codificacao::Utf8;
        d.grava();
        const Execucao e = executa(*m_amb);
        QVERIFY2(e.codigo == 0, qPrintable(e.erro));

        // Millimetres: A4, margins of 18 mm, cells padded by 1.6 mm; the
        // description column ends 32 mm (value) or 52 mm (value and quantity)
        // before the right margin. Words of a line never overlap.
        const double esquerda = 18, direita = 210 - 18, folga = 0.05;
        for (const QString& pdf : {caminhos::pdfOrcamento(42), caminhos::pdfComplemento(42)}) {
            const LeituraPdf l(pdf);
            QVERIFY2(l.erro.isEmpty(), qPrintable(l.erro));
            for (PaginaPdf p : l.paginas) {
                std::sort(p.palavras.begin(), p.palavras.end(), [](const auto& a, const auto& b) {
                    return std::pair(qRound(a.y * 10), a.x) < std::pair(qRound(b.y * 10), b.x);
                });
                for (qsizetype i = 0; i < p.palavras.size(); ++i) {
                    const PalavraPdf& w = p.palavras[i];
                    QVERIFY2(w.x >= esquerda - folga && w.x2 <= direita + folga,
                             qPrintable(
                                 QStringLiteral("%1: %2 a %3 mm").arg(w.texto).arg(w.x).arg(w.x2)));
                    if (i > 0 && qRound(p.palavras[i - 1].y * 10) == qRound(w.y * 10))
                        QVERIFY2(w.x >= p.palavras[i - 1].x2 - folga,
                                 qPrintable(p.palavras[i - 1].texto + " / " + w.texto));
                }
            }
        }
        const LeituraPdf comp(caminhos::pdfComplemento(42));
        QVERIFY2(comp.erro.isEmpty(), qPrintable(comp.erro));
        int valores = 0, descricoes = 0;
        // Pieces of the items' descriptions (the client's name above the
        // tables is made of the same words).
        const QRegularExpression descricao(QStringLiteral("^[WMiljtÇÃOÉÚ—“x”·ºЖ✓中]+$"));
        for (const PaginaPdf& p : comp.paginas) {
            // The second table (materials) has the quantity column.
            QVector<double> cabecalhos;
            for (const PalavraPdf& w : p.todas(QStringLiteral("Nº")))
                if (w.x2 < esquerda + 13) // not the title's "Nº 42"
                    cabecalhos << w.y;
            QCOMPARE(cabecalhos.size(), 2);
            for (const PalavraPdf& w : p.palavras) {
                if (w.texto == QStringLiteral("1.234.567,89") ||
                    w.texto == QStringLiteral("10,00") || w.texto == QStringLiteral("99,90")) {
                    QVERIFY2(
                        qAbs(w.x2 - (direita - 1.6)) < folga,
                        qPrintable(QStringLiteral("%1 termina em %2 mm").arg(w.texto).arg(w.x2)));
                    ++valores;
                } else if (w.y > cabecalhos[0] && descricao.match(w.texto).hasMatch()) {
                    const double fim = direita - (w.y > cabecalhos[1] ? 52 : 32) - 1.6;
                    QVERIFY2(w.x2 <= fim + folga,
                             qPrintable(QStringLiteral("%1 termina em %2 mm, coluna em %3")
                                            .arg(w.texto)
                                            .arg(w.x2)
                                            .arg(fim)));
                    ++descricoes;
                }
            }
        }
        QCOMPARE(valores, 3);
        QVERIFY2(descricoes > 60, qPrintable(QString::number(descricoes)));
    }

private:
    std::unique_ptr<Ambiente> m_amb;
};

RAVELO_TEST_MAIN(TesteOrcamentoRavelo)
#include "tst_orcamentoravelo.moc"
