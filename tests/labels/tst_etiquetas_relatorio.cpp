/*
 * Exports the label reports to PDF, reads the files back as words with positions, and compares
 * them with a sheet layout calculated here, apart from the report code. Clients are stored,
 * selected into MD->Query1 and printed by the client report, while the issuer report is built on
 * an open DadosEmitente table. lugar turns a label's index and text line into an expected place in
 * millimetres, and estaEm looks for the word there. Each test creates an Ambiente and calls abreMD
 * before it stores any data. The last tests also cover the preview window, substitute fonts and a
 * printed page range.
 */
#include "Ambiente.h"
#include "LeituraPdf.h"
#include "Principal.h"

#include "data/MD.h"
#include "db/Query.h"
#include "db/Table.h"
#include "labels/SelecaoEtiquetas.h"
#include "labels/TRelatEtiquetasClientesForm1.h"
#include "labels/TRelatEtiquetasEmitenteForm1.h"
#include "platform/relatorio/RelatorioEtiquetas.h"

#include <QAction>
#include <QGraphicsView>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <cmath>

namespace {

// Text lines stand about 4.5 mm apart, so a word printed one line too high or too low cannot pass
// within this tolerance.
constexpr double kTolerancia = 0.3; // millimetres

// The sheets as the firm buys them, written out here on their own.
constexpr double kMargemEsquerda = 8.0;
constexpr double kPasso = 63.76 + 6.0;
// Step from one row of labels to the next. The client sheet's nine rows end at 14.5 + 9 * 25.4 =
// 243.1 mm, the issuer sheet's ten at 12.5 + 254 = 266.5 mm, both within the 279.4 mm page.
constexpr double kAltura = 25.4;
constexpr double kTopoClientes = 14.5;
constexpr double kTopoEmitente = 12.5;
// Offsets of the five text lines from the top of a label: name, street, district, city with state,
// postal code. The `linha` argument of lugar is an index into this array and is not checked.
constexpr double kLinhas[] = {1.32, 5.82, 10.32, 14.82, 19.31};

// The tests fill this by position, so the order of the members matters. The type is a QVariant so
// that a null can be stored as something other than an empty text.
struct Cliente {
    QString nome, endereco, bairro, cidade, estado, cep;
    QVariant tipo;
};

void grava(const Cliente& c) {
    db::Query q;
    q.setSql({QStringLiteral("SELECT * FROM CadClientes")});
    q.open();
    q.append();
    q.fieldByName(QStringLiteral("Nome")).setString(c.nome);
    q.fieldByName(QStringLiteral("Endereco")).setString(c.endereco);
    q.fieldByName(QStringLiteral("Bairro")).setString(c.bairro);
    q.fieldByName(QStringLiteral("Cidade")).setString(c.cidade);
    q.fieldByName(QStringLiteral("Estado")).setString(c.estado);
    q.fieldByName(QStringLiteral("Cep")).setString(c.cep);
    q.fieldByName(QStringLiteral("Tipo")).setValue(c.tipo);
    q.post();
}

// Finds the client by name, so names have to be unique within a test and the client must be stored
// before its address.
int codigoDe(const QString& nome) {
    db::Query q;
    q.setSql({QStringLiteral("SELECT * FROM CadClientes WHERE (Nome) = :Par0")});
    q.setPar0(nome);
    q.open();
    return q.fieldByName(QStringLiteral("CodCliente")).asInteger();
}

// An address as the client registry stores it: UF, Cep (digits), Endereco,
// Numero, Complemento, Bairro, Cidade, Tipo.
void gravaEndereco(const QString& cliente, const QStringList& v) {
    db::Query q;
    q.setSql({QStringLiteral("SELECT * FROM CadClientesEnd")});
    q.open();
    q.append();
    q.fieldByName(QStringLiteral("CodCliente")).setInteger(codigoDe(cliente));
    const QStringList campos = {"UF",          "Cep",    "Endereco", "Numero",
                                "Complemento", "Bairro", "Cidade",   "Tipo"};
    // The values are matched to the columns by position, and value(i) gives an empty text where
    // the list is too short.
    for (int i = 0; i < campos.size(); ++i)
        q.fieldByName(campos[i]).setString(v.value(i));
    q.post();
}

// Client i of the position fixture: every text one word, unique.
Cliente clienteNumerado(int i) {
    const QString n = QString::number(i).rightJustified(2, QLatin1Char('0'));
    // Being unique, a text found in the wrong place can be traced to its client. The state is made
    // of two letters counted in base 26: client 27 gets "BB" and client 59 gets "CH". Client 27
    // has the postal code "01327-100".
    return {QStringLiteral("NOME") + n,
            QStringLiteral("END") + n,
            QStringLiteral("BAI") + n,
            QStringLiteral("CID") + n,
            QString(QChar(u'A' + i / 26)) + QChar(u'A' + i % 26),
            QStringLiteral("013%1-100").arg(n),
            QStringLiteral("F")};
}

// Missing values are stored as empty texts, so an empty list blanks all six fields; emitenteVazio
// uses that to get a row without content.
void gravaEmitente(const QStringList& valores) {
    db::Table t(nullptr, QStringLiteral("DadosEmitente"));
    t.open();
    t.edit();
    const QStringList campos = {"Nome", "Endereco", "Bairro", "Cidade", "Estado", "Cep"};
    for (int i = 0; i < campos.size(); ++i)
        t.fieldByName(campos[i]).setString(valores.value(i));
    t.post();
}

// Where a text of the label at `indice` (0-based, across each row first) must
// start: page (0-based) and top-left corner in millimetres.
struct Lugar {
    int pagina;
    double x, y;
};
// For index 29 on nine-row sheets a page holds 27 labels, so the label is number 2 of page 1:
// third column, first row. Its name is due at x = 8 + 2 * 69.76 + 0.79 = 148.31 and y = 14.5 +
// 1.32 = 15.82. On ten-row sheets the same index stays on page 0, in the last row.
Lugar lugar(int indice, int linhasPorPagina, double topoPagina, int linha, double esquerda) {
    const int porPagina = linhasPorPagina * 3;
    const int naPagina = indice % porPagina;
    return {indice / porPagina, kMargemEsquerda + (naPagina % 3) * kPasso + esquerda,
            topoPagina + (naPagina / 3) * kAltura + kLinhas[linha]};
}

// The one word `texto` of the page that stands at `l`, within the tolerance.
bool estaEm(const LeituraPdf& pdf, const QString& texto, const Lugar& l, QString* motivo) {
    // Checked before the page is indexed, so a report that comes out too short gives a readable
    // message and no out-of-range access.
    if (l.pagina >= pdf.paginas.size()) {
        *motivo = QStringLiteral("%1: página %2 não existe").arg(texto).arg(l.pagina + 1);
        return false;
    }
    const auto achadas = pdf.paginas[l.pagina].todas(texto);
    QStringList vistas;
    // One match in the right place is enough, since texts such as "CEP" stand on every filled
    // label. How often a text occurs is checked separately, with conta or todas. The rejected
    // positions are kept for the failure message.
    for (const PalavraPdf& p : achadas) {
        if (std::abs(p.x - l.x) <= kTolerancia && std::abs(p.y - l.y) <= kTolerancia)
            return true;
        vistas << QStringLiteral("(%1; %2)").arg(p.x, 0, 'f', 2).arg(p.y, 0, 'f', 2);
    }
    *motivo = QStringLiteral("%1 esperado em (%2; %3) na página %4, visto em %5")
                  .arg(texto)
                  .arg(l.x, 0, 'f', 2)
                  .arg(l.y, 0, 'f', 2)
                  .arg(l.pagina + 1)
                  .arg(vistas.isEmpty() ? QStringLiteral("nenhum lugar") : vistas.join(u' '));
    return false;
}

// A macro because QVERIFY2 returns from the function it stands in: used directly in a test slot, a
// failure ends that test. The do/while form makes it one statement, so it can be the body of a
// loop without braces, and the trailing underscore keeps motivo_ apart from names used in the
// arguments.
#define CONFERE_LUGAR(pdf, texto, l)                                                               \
    do {                                                                                           \
        QString motivo_;                                                                           \
        QVERIFY2(estaEm(pdf, texto, l, &motivo_), qPrintable(motivo_));                            \
    } while (false)

} // namespace

class TesteRelatorioEtiquetas : public QObject {
    Q_OBJECT
private:
    QString arquivo(const QString& nome) { return m_pasta.filePath(nome); }
    // One directory serves all the tests of the object, so each test picks its own file names. The
    // rows of a data-driven test write the same file again.
    QTemporaryDir m_pasta;

    // The selection has to come first, as the report prints whatever Query1 holds. The report is
    // destroyed on return but the query keeps its state, which selecaoPorTipo reads afterwards.
    LeituraPdf exportaClientes(EtiquetasClientes tipo, const QString& nome) {
        selecionaClientesEtiquetas(MD->Query1, tipo);
        TRelatEtiquetasClientesForm1 relat;
        relat.QuickRep1->exportaPdf(arquivo(nome));
        return LeituraPdf(arquivo(nome));
    }

private slots:
    // Every text of the first and last labels of row 1 and of row 9, on pages 1
    // and 2, and the name of every label; pages 1 and 2 full, page 3 partial.
    void clientesNoLugar() {
        Ambiente amb;
        amb.abreMD();
        // Nine rows of three make 27 labels a page, so 60 clients fill two pages and leave 6
        // labels for the third.
        const int total = 60;
        for (int i = 0; i < total; ++i)
            grava(clienteNumerado(i));
        const LeituraPdf pdf = exportaClientes(EtiquetasClientes::Todos, QStringLiteral("c.pdf"));
        QVERIFY2(pdf.erro.isEmpty(), qPrintable(pdf.erro));
        QCOMPARE(pdf.paginas.size(), 3);
        for (const PaginaPdf& p : pdf.paginas) {
            // The page must be US Letter, 8.5 by 11 inches.
            QVERIFY(std::abs(p.largura - 215.9) <= kTolerancia);
            QVERIFY(std::abs(p.altura - 279.4) <= kTolerancia);
        }
        QCOMPARE(pdf.paginas[0].todas(QStringLiteral("CEP")).size(), 27);
        QCOMPARE(pdf.paginas[2].todas(QStringLiteral("CEP")).size(), 6);

        for (int i = 0; i < total; ++i)
            CONFERE_LUGAR(pdf, clienteNumerado(i).nome, lugar(i, 9, kTopoClientes, 0, 0.79));
        // 0, 2, 24 and 26 are the ends of the first and ninth rows of page 1, and 27, 29, 51 and
        // 53 the same places on page 2. 59 is the last label, in the second row of page 3.
        for (int i : {0, 2, 24, 26, 27, 29, 51, 53, 59}) {
            const Cliente c = clienteNumerado(i);
            CONFERE_LUGAR(pdf, c.endereco, lugar(i, 9, kTopoClientes, 1, 0.79));
            CONFERE_LUGAR(pdf, c.bairro, lugar(i, 9, kTopoClientes, 2, 0.79));
            CONFERE_LUGAR(pdf, c.cidade, lugar(i, 9, kTopoClientes, 3, 0.79));
            // City and state share one text line, as do the caption and the postal code below;
            // they differ only in the offset from the label's left edge.
            CONFERE_LUGAR(pdf, c.estado, lugar(i, 9, kTopoClientes, 3, 58.21));
            CONFERE_LUGAR(pdf, QStringLiteral("CEP"), lugar(i, 9, kTopoClientes, 4, 0.79));
            CONFERE_LUGAR(pdf, c.cep, lugar(i, 9, kTopoClientes, 4, 7.14));
        }
    }

    // Clients registered in this application hold their addresses in
    // CadClientesEnd, not in the client row: their label prints the first
    // stored one (street, number and complement; district; city and state;
    // postal code 00000-000). A client row with address columns of its own
    // keeps them; one without any address shows its name and "CEP". The
    // choice by type and the order stay those of the client table.
    void enderecoDoCadastro() {
        Ambiente amb;
        amb.abreMD();
        grava({"ANTIGO", "RUAVELHA", "CENTRO", "CAMPINAS", "SP", "13000-000", QStringLiteral("F")});
        grava({"NOVO", {}, {}, {}, {}, {}, QStringLiteral("F")});
        grava({"EMPRESA", {}, {}, {}, {}, {}, QStringLiteral("J")});
        grava({"SEMENDERECO", {}, {}, {}, {}, {}, QStringLiteral("F")});
        // EMPRESA's address is stored before NOVO's, although the client was stored after it.
        // Addresses matched to clients by their position in the table, not by CodCliente, would
        // come out wrong.
        gravaEndereco("EMPRESA",
                      {"RJ", "20000000", "ATLANTICA", "5", "", "COPACABANA", "RIO", "COM"});
        gravaEndereco("NOVO",
                      {"PR", "80010100", "XVNOVEMBRO", "1200", "AP3", "BATEL", "CURITIBA", "RES"});
        gravaEndereco("NOVO", {"SC", "88000000", "SEGUNDA", "9", "", "OUTRO", "FLORIPA", "OBRA"});
        gravaEndereco("ANTIGO", {"MG", "30000000", "IGNORADA", "1", "", "NADA", "BH", "RES"});

        const LeituraPdf pdf =
            exportaClientes(EtiquetasClientes::PessoaFisica, QStringLiteral("end.pdf"));
        QVERIFY2(pdf.erro.isEmpty(), qPrintable(pdf.erro));
        QCOMPARE(pdf.paginas.size(), 1);
        // ANTIGO (0): its own columns.
        CONFERE_LUGAR(pdf, QStringLiteral("RUAVELHA"), lugar(0, 9, kTopoClientes, 1, 0.79));
        CONFERE_LUGAR(pdf, QStringLiteral("CAMPINAS"), lugar(0, 9, kTopoClientes, 3, 0.79));
        CONFERE_LUGAR(pdf, QStringLiteral("13000-000"), lugar(0, 9, kTopoClientes, 4, 7.14));
        // NOVO (1): its first stored address.
        CONFERE_LUGAR(pdf, QStringLiteral("NOVO"), lugar(1, 9, kTopoClientes, 0, 0.79));
        // The reader splits words at spaces, so the comma after the street stays attached to its
        // name.
        CONFERE_LUGAR(pdf, QStringLiteral("XVNOVEMBRO,"), lugar(1, 9, kTopoClientes, 1, 0.79));
        QCOMPARE(pdf.conta(QStringLiteral("1200")), 1);
        QCOMPARE(pdf.conta(QStringLiteral("AP3")), 1);
        CONFERE_LUGAR(pdf, QStringLiteral("BATEL"), lugar(1, 9, kTopoClientes, 2, 0.79));
        CONFERE_LUGAR(pdf, QStringLiteral("CURITIBA"), lugar(1, 9, kTopoClientes, 3, 0.79));
        CONFERE_LUGAR(pdf, QStringLiteral("PR"), lugar(1, 9, kTopoClientes, 3, 58.21));
        // Stored as the eight digits 80010100; the hyphen is put in for printing.
        CONFERE_LUGAR(pdf, QStringLiteral("80010-100"), lugar(1, 9, kTopoClientes, 4, 7.14));
        // SEMENDERECO (2): name and caption only.
        CONFERE_LUGAR(pdf, QStringLiteral("SEMENDERECO"), lugar(2, 9, kTopoClientes, 0, 0.79));
        // The sum is 7 + 10 + 2 = 19 words, so any stray text on the page fails the test, even one
        // that no other check looks for.
        QCOMPARE(pdf.paginas[0].palavras.size(),
                 1 + 5 + 1 /* ANTIGO */ + 1 + 7 + 1 + 1 /* NOVO */ + 1 + 1 /* SEMENDERECO */);
        for (const char* ausente : {"SEGUNDA", "IGNORADA", "ATLANTICA", "EMPRESA"})
            QCOMPARE(pdf.conta(QLatin1String(ausente)), 0);
        QCOMPARE(pdf.conta(QStringLiteral("CEP")), 3);
    }

    // Names and addresses stored with their accents apart (letter and
    // combining mark) print as the composed letters, in place.
    void acentosDecompostos() {
        Ambiente amb;
        amb.abreMD();
        grava({QStringLiteral("JOSE\u0301"),
               QStringLiteral("CONCEIC\u0327A\u0303O"),
               {},
               {},
               {},
               {},
               QStringLiteral("F")});
        grava({QStringLiteral("SEGUNDO"), {}, {}, {}, {}, {}, QStringLiteral("F")});
        const LeituraPdf pdf = exportaClientes(EtiquetasClientes::Todos, QStringLiteral("a.pdf"));
        QVERIFY2(pdf.erro.isEmpty(), qPrintable(pdf.erro));
        CONFERE_LUGAR(pdf, QStringLiteral("JOSÉ"), lugar(0, 9, kTopoClientes, 0, 0.79));
        CONFERE_LUGAR(pdf, QStringLiteral("CONCEIÇÃO"), lugar(0, 9, kTopoClientes, 1, 0.79));
        // Searches the whole page, since a mark printed as a character of its own could end up as
        // a separate word.
        for (const PalavraPdf& w : pdf.paginas.value(0).palavras)
            for (QChar c : w.texto)
                QVERIFY2(!c.isMark(), qPrintable(w.texto));
        // Four and nine characters wide: no mark printed beside its letter.
        const double passo = 0.6 * 8 * 25.4 / 72; // Courier 8 pt
        // The pitch works out at 1.69 mm, so the words should measure 6.77 and 15.24 mm. An accent
        // taking up a cell of its own would add 1.69 mm, far beyond the tolerance.
        for (const auto& [texto, letras] :
             {std::pair{QStringLiteral("JOSÉ"), 4}, std::pair{QStringLiteral("CONCEIÇÃO"), 9}}) {
            const PalavraPdf w = pdf.paginas[0].todas(texto).value(0);
            QVERIFY2(std::abs((w.x2 - w.x) - letras * passo) <= kTolerancia,
                     qPrintable(QStringLiteral("%1: %2 mm").arg(texto).arg(w.x2 - w.x)));
        }
    }

    // Exactly 30 labels, ten rows on one sheet, every production.
    void emitenteUmaFolha() {
        Ambiente amb;
        amb.abreMD();
        gravaEmitente({"RAVELO", "RUA", "CENTRO", "CURITIBA", "PR", "80000-000"});
        db::Table dados(nullptr, QStringLiteral("DadosEmitente"));
        dados.open();
        TRelatEtiquetasEmitenteForm1 relat(&dados);
        // The same report object is used twice on purpose: the second production has to start over
        // from the first label and count 30 again, not go on to 60.
        for (int vez = 1; vez <= 2; ++vez) {
            const QString nome = QStringLiteral("e%1.pdf").arg(vez);
            relat.QuickRep1->exportaPdf(arquivo(nome));
            const LeituraPdf pdf(arquivo(nome));
            QVERIFY2(pdf.erro.isEmpty(), qPrintable(pdf.erro));
            QCOMPARE(pdf.paginas.size(), 1);
            QCOMPARE(relat.QuickRep1->etiquetas(), 30);
            for (const char* t : {"RAVELO", "RUA", "CENTRO", "CURITIBA", "PR", "CEP:", "80000-000"})
                QCOMPARE(pdf.conta(QLatin1String(t)), 30);
            for (int i = 0; i < 30; ++i)
                CONFERE_LUGAR(pdf, QStringLiteral("CEP:"), lugar(i, 10, kTopoEmitente, 4, 0.79));
            // The ends of the first and tenth rows. With the "CEP:" of all thirty labels already
            // in place, these four are enough to check the other lines.
            for (int i : {0, 2, 27, 29}) {
                CONFERE_LUGAR(pdf, QStringLiteral("RAVELO"), lugar(i, 10, kTopoEmitente, 0, 0.79));
                CONFERE_LUGAR(pdf, QStringLiteral("RUA"), lugar(i, 10, kTopoEmitente, 1, 0.79));
                CONFERE_LUGAR(pdf, QStringLiteral("CENTRO"), lugar(i, 10, kTopoEmitente, 2, 0.79));
                CONFERE_LUGAR(pdf, QStringLiteral("CURITIBA"),
                              lugar(i, 10, kTopoEmitente, 3, 0.79));
                CONFERE_LUGAR(pdf, QStringLiteral("PR"), lugar(i, 10, kTopoEmitente, 3, 58.21));
                // The caption here has a colon, and the number starts at 9.26 mm, not at the 7.14
                // mm of the client labels.
                CONFERE_LUGAR(pdf, QStringLiteral("80000-000"),
                              lugar(i, 10, kTopoEmitente, 4, 9.26));
            }
        }
    }

    // No issuer row, or a row with every field empty: 30 labels of "CEP:" alone.
    void emitenteVazio_data() {
        QTest::addColumn<bool>("comLinha");
        QTest::newRow("tabela sem linha") << false;
        QTest::newRow("linha com campos vazios") << true;
    }
    void emitenteVazio() {
        QFETCH(bool, comLinha);
        Ambiente amb;
        amb.abreMD();
        if (comLinha)
            gravaEmitente({});
        db::Table dados(nullptr, QStringLiteral("DadosEmitente"));
        dados.open();
        TRelatEtiquetasEmitenteForm1 relat(&dados);
        relat.QuickRep1->exportaPdf(arquivo(QStringLiteral("vazio.pdf")));
        const LeituraPdf pdf(arquivo(QStringLiteral("vazio.pdf")));
        QCOMPARE(pdf.paginas.size(), 1);
        // The total equals the number of "CEP:" words counted below, so the page holds no other
        // text.
        QCOMPARE(pdf.paginas[0].palavras.size(), 30);
        QCOMPARE(pdf.conta(QStringLiteral("CEP:")), 30);
    }

    // The choice's statement and its clients, in table order; an empty Tipo
    // only among all clients; an empty choice gives one empty page.
    void selecaoPorTipo_data() {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QStringList>("clientes"); // name:Tipo ("-" for null)
        QTest::addColumn<QStringList>("sql");
        QTest::addColumn<QVariant>("par0");
        QTest::addColumn<QStringList>("nomes");
        // NULO has a null type and SEMTIPO an empty one. MINUSC, with a small "f", is missing from
        // the P.F. result, so the comparison with the type is case-sensitive.
        const QStringList base = {"PF1:F", "PJ1:J", "SEMTIPO:", "NULO:-", "PF2:F", "MINUSC:f"};
        // The P.F. and P.J. choices share this statement, one list item per line of SQL, and
        // differ in the value of the parameter. The choice of all clients has no WHERE and leaves
        // the parameter an invalid QVariant.
        const QStringList filtro = {"SELECT *", "FROM CadClientes", "WHERE", "(Tipo) = :Par0"};
        QTest::newRow("P.F.") << int(EtiquetasClientes::PessoaFisica) << base << filtro
                              << QVariant(QStringLiteral("F")) << QStringList{"PF1", "PF2"};
        QTest::newRow("P.J.") << int(EtiquetasClientes::PessoaJuridica) << base << filtro
                              << QVariant(QStringLiteral("J")) << QStringList{"PJ1"};
        QTest::newRow("todos") << int(EtiquetasClientes::Todos) << base
                               << QStringList{"SELECT *", "FROM CadClientes"} << QVariant()
                               << QStringList{"PF1", "PJ1", "SEMTIPO", "NULO", "PF2", "MINUSC"};
        QTest::newRow("P.J. sem nenhum")
            << int(EtiquetasClientes::PessoaJuridica) << QStringList{"PF1:F", "SEMTIPO:"} << filtro
            << QVariant(QStringLiteral("J")) << QStringList{};
        QTest::newRow("tabela vazia")
            << int(EtiquetasClientes::Todos) << QStringList{}
            << QStringList{"SELECT *", "FROM CadClientes"} << QVariant() << QStringList{};
    }
    void selecaoPorTipo() {
        QFETCH(int, tipo);
        QFETCH(QStringList, clientes);
        QFETCH(QStringList, sql);
        QFETCH(QVariant, par0);
        QFETCH(QStringList, nomes);
        Ambiente amb;
        amb.abreMD();
        for (const QString& c : clientes) {
            // Everything after the first colon: "PF1:F" gives "F" and "SEMTIPO:" gives an empty
            // text. "NULO:-" gives "-", which is turned into a null value below.
            const QString t = c.section(u':', 1);
            grava({c.section(u':', 0, 0), QStringLiteral("RUA"), QStringLiteral("BAIRRO"),
                   QStringLiteral("CIDADE"), QStringLiteral("SP"), QStringLiteral("01000-000"),
                   t == QStringLiteral("-") ? QVariant() : QVariant(t)});
        }
        const LeituraPdf pdf =
            exportaClientes(static_cast<EtiquetasClientes>(tipo), QStringLiteral("sel.pdf"));
        QCOMPARE(MD->Query1.sql(), sql);
        QCOMPARE(MD->Query1.par0(), par0);
        QCOMPARE(pdf.paginas.size(), 1);
        QStringList vistos;
        // Keeps the words that stand on a name line, whatever their row. A word at y = 41.22 gives
        // (41.22 - 14.5 - 1.32) / 25.4 = 1, a whole row, and is kept. A street at 20.32 gives
        // about 0.18, which is 4.5 mm away from a name line, and is dropped.
        for (const PalavraPdf& w : pdf.paginas[0].palavras)
            if (const double fila = (w.y - kTopoClientes - kLinhas[0]) / kAltura;
                std::abs(fila - std::round(fila)) * kAltura <= kTolerancia)
                vistos << w.texto;
        QCOMPARE(vistos, nomes);
        QCOMPARE(pdf.conta(QStringLiteral("CEP")), int(nomes.size()));
        if (nomes.isEmpty())
            QVERIFY(pdf.paginas[0].palavras.isEmpty());
    }

    // A text longer than its line stops at the line's end, whole characters,
    // and never reaches the next text or label.
    void textoLongoCortado() {
        Ambiente amb;
        amb.abreMD();
        // 72 characters, more than any of the four columns holds, so every line to be checked has
        // more text than fits.
        const QString longo = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789").repeated(2);
        grava({longo, longo, longo, longo, QStringLiteral("SP"), QStringLiteral("01000-000"),
               QStringLiteral("F")});
        grava({QStringLiteral("SEGUNDO"), {}, {}, {}, {}, {}, QStringLiteral("F")});
        const LeituraPdf pdf = exportaClientes(EtiquetasClientes::Todos, QStringLiteral("l.pdf"));
        QCOMPARE(pdf.paginas.size(), 1);
        const PaginaPdf& p = pdf.paginas[0];
        // Columns hold at most Nome 54, Endereco 60, Bairro and Cidade 40 characters.
        struct Linha {
            int linha;
            double esquerda, largura;
            QString gravado;
        };
        // Left offset and width of each line, with the text as the column stores it. The city's
        // line is narrower, ending at 0.79 + 55.56 = 56.35 mm, because the state follows at 58.21
        // mm.
        const QVector<Linha> linhas = {{0, 0.79, 62.18, longo.left(54)},
                                       {1, 0.79, 62.18, longo.left(60)},
                                       {2, 0.79, 62.18, longo.left(40)},
                                       {3, 0.79, 55.56, longo.left(40)}};
        // At the 1.69 mm pitch of Courier 8 pt, 36 characters fit into 62.18 mm and 32 into 55.56
        // mm. Both are below the 40 characters of the shortest column, so the cut seen here is
        // made by the printing and not by the database.
        for (const Linha& l : linhas) {
            const double x = kMargemEsquerda + l.esquerda;
            const double fim = x + l.largura;
            const double y = kTopoClientes + kLinhas[l.linha];
            const PalavraPdf* achada = nullptr;
            for (const PalavraPdf& w : p.palavras)
                if (std::abs(w.x - x) <= kTolerancia && std::abs(w.y - y) <= kTolerancia)
                    achada = &w;
            QVERIFY2(achada, qPrintable(QStringLiteral("nada em (%1; %2)").arg(x).arg(y)));
            // The printed text must be strictly shorter than the stored one and match its
            // beginning, so neither a dropped character inside it nor an ellipsis at the end would
            // pass.
            QVERIFY2(achada->texto.size() < l.gravado.size() && l.gravado.startsWith(achada->texto),
                     qPrintable(achada->texto));
            QVERIFY2(achada->x2 <= fim + kTolerancia, qPrintable(achada->texto));
            // One character more would not have fitted.
            const double passo = (achada->x2 - achada->x) / achada->texto.size();
            QVERIFY2(achada->x2 + passo > fim - kTolerancia, qPrintable(achada->texto));
        }
        // The label to the right starts clean.
        CONFERE_LUGAR(pdf, QStringLiteral("SEGUNDO"), lugar(1, 9, kTopoClientes, 0, 0.79));
    }

    // The preview opens maximised at page width, captioned with the report's
    // title; every production it asks for (here a second one, as before a
    // print) gives one sheet of 30 labels.
    void previewDoEmitente() {
        Ambiente amb;
        amb.abreMD();
        gravaEmitente({"RAVELO", "RUA", "CENTRO", "CURITIBA", "PR", "80000-000"});
        db::Table dados(nullptr, QStringLiteral("DadosEmitente"));
        dados.open();
        TRelatEtiquetasEmitenteForm1 relat(&dados);
        // What the open preview shows; checked after it closes.
        struct Visto {
            // The starting values fail the checks on their own, CustomZoom included, so a preview
            // that never opens, or one without its view widget, cannot pass.
            bool aberto = false, visivel = false, maximizada = false;
            QString titulo;
            QPrintPreviewWidget::ZoomMode zoom = QPrintPreviewWidget::CustomZoom;
            int paginas = 0, etiquetas = 0, paginasDeNovo = 0, etiquetasDeNovo = 0;
            int pontosEscuros = 0; // ink on the page as the preview shows it
            bool larguraMarcada = false, noTopo = false;
        } v;
        // Results are only recorded in this handler: a failing QVERIFY would leave it before
        // janela->close(), and preview() returns only after the window closes.
        connect(relat.QuickRep1, &relatorio::RelatorioEtiquetas::previewAberto, this,
                [&](QWidget* janela) {
                    v.aberto = true;
                    v.visivel = janela->isVisible();
                    v.maximizada = janela->windowState() & Qt::WindowMaximized;
                    v.titulo = janela->windowTitle();
                    if (auto* visao = janela->findChild<QPrintPreviewWidget*>()) {
                        v.zoom = visao->zoomMode();
                        v.paginas = visao->pageCount();
                        v.etiquetas = relat.QuickRep1->etiquetas();
                        visao->updatePreview();
                        v.paginasDeNovo = visao->pageCount();
                        v.etiquetasDeNovo = relat.QuickRep1->etiquetas();
                        // The left three quarters of the view: the page, clear of
                        // its shadow on the right.
                        QTest::qWait(400); // the maximised layout settles
                        // Qt gives this name to the fit-width action in its own preview dialog.
                        // Were it not found, larguraMarcada would stay false and the test would
                        // fail.
                        if (auto* a = janela->findChild<QAction*>(QStringLiteral("fitWidthAction")))
                            v.larguraMarcada = a->isChecked();
                        if (auto* vista = visao->findChild<QGraphicsView*>())
                            v.noTopo = vista->verticalScrollBar()->value() ==
                                       vista->verticalScrollBar()->minimum();
                        const QImage imagem = visao->grab().toImage();
                        // Counts pixels darker than mid-grey, skipping a twentieth of the height
                        // at the top and bottom. The page count alone would not show a sheet that
                        // is displayed blank.
                        for (int y = imagem.height() / 20; y < imagem.height() * 19 / 20; ++y)
                            for (int x = imagem.width() / 10; x < imagem.width() * 3 / 4; ++x)
                                if (qGray(imagem.pixel(x, y)) < 128)
                                    ++v.pontosEscuros;
                    }
                    janela->close();
                });
        // Blocks until the handler above closes the window, so v is complete when the checks
        // begin.
        relat.QuickRep1->preview();
        QVERIFY(v.aberto);
        QVERIFY(v.visivel);
        QVERIFY(v.maximizada);
        QCOMPARE(v.titulo, QStringLiteral("Relatório de Etiquetas dos Clientes"));
        QCOMPARE(v.zoom, QPrintPreviewWidget::FitToWidth);
        QCOMPARE(v.paginas, 1);
        QCOMPARE(v.etiquetas, 30);
        QCOMPARE(v.paginasDeNovo, 1);
        QCOMPARE(v.etiquetasDeNovo, 30);
        QVERIFY(v.larguraMarcada);
        QVERIFY(v.noTopo);
        QVERIFY2(v.pontosEscuros > 200, qPrintable(QString::number(v.pontosEscuros)));
    }

    // A character the label font lacks comes from another font; the text
    // still starts in its place and stops at its line's end.
    void caractereForaDaFonte() {
        Ambiente amb;
        amb.abreMD();
        // The star and 53 letters make 54 characters, just what the name column holds. The text is
        // stored whole, and any shortening comes from the printing.
        const QString nome = QStringLiteral("\u2605") + QString(53, u'X');
        grava({nome, {}, {}, {}, {}, {}, QStringLiteral("F")});
        const LeituraPdf pdf = exportaClientes(EtiquetasClientes::Todos, QStringLiteral("f.pdf"));
        QCOMPARE(pdf.paginas.size(), 1);
        const double x = kMargemEsquerda + 0.79;
        const double y = kTopoClientes + kLinhas[0];
        const PalavraPdf* achada = nullptr;
        // Found by its first character, because the length at which the text is cut is not known
        // beforehand.
        for (const PalavraPdf& w : pdf.paginas[0].palavras)
            if (w.texto.startsWith(QStringLiteral("\u2605")))
                achada = &w;
        QVERIFY(achada);
        QVERIFY2(std::abs(achada->x - x) <= kTolerancia, qPrintable(QString::number(achada->x)));
        // A substitute font can have a different height, which moves the measured top of the word.
        // The allowance is therefore 1 mm here, still well under the 4.5 mm to the next line.
        QVERIFY2(std::abs(achada->y - y) <= 1.0, qPrintable(QString::number(achada->y)));
        QVERIFY(achada->texto.size() < nome.size() && nome.startsWith(achada->texto));
        QVERIFY(achada->x2 <= x + 62.18 + kTolerancia);
    }

    // A print prints the pages chosen in the print dialog, as they stand in
    // the preview.
    void impressaoDeUmaPagina() {
        Ambiente amb;
        amb.abreMD();
        for (int i = 0; i < 60; ++i)
            grava(clienteNumerado(i));
        // Selected directly, not through exportaClientes, since this test has to set up the
        // printer itself before the report is produced.
        selecionaClientesEtiquetas(MD->Query1, EtiquetasClientes::Todos);
        TRelatEtiquetasClientesForm1 relat;
        QPrinter impressora(QPrinter::HighResolution);
        impressora.setOutputFormat(QPrinter::PdfFormat);
        impressora.setOutputFileName(arquivo(QStringLiteral("p2.pdf")));
        relat.QuickRep1->preparaDispositivo(&impressora);
        // The range is set after preparaDispositivo and before produz, so it is in place when the
        // pages are drawn. Page numbers start at 1 here, so 2 to 2 is the sheet with clients 27 to
        // 53.
        impressora.setPrintRange(QPrinter::PageRange);
        impressora.setFromTo(2, 2);
        // The result counts all the pages of the report, 3 for 60 clients, although one is written
        // to the file.
        QCOMPARE(relat.QuickRep1->produz(&impressora), 3);
        const LeituraPdf pdf(arquivo(QStringLiteral("p2.pdf")));
        QCOMPARE(pdf.paginas.size(), 1);
        QCOMPARE(pdf.conta(QStringLiteral("CEP")), 27);
        QCOMPARE(pdf.conta(QStringLiteral("NOME26")), 0);
        // lugar puts client 27 on the report's second page, index 1. In this file that sheet is
        // the first, so the page is set to 0 while the position on the sheet stays the same.
        Lugar primeiro = lugar(27, 9, kTopoClientes, 0, 0.79);
        primeiro.pagina = 0;
        CONFERE_LUGAR(pdf, QStringLiteral("NOME27"), primeiro);
    }
};

// As the class is declared in this .cpp file, the moc output is included after it.
RAVELO_TEST_MAIN(TesteRelatorioEtiquetas)
#include "tst_etiquetas_relatorio.moc"
