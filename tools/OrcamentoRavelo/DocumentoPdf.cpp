/*
 * Lays a quote out on sheets and returns the PDF's bytes, either as the quote itself or as its
 * complement with the item tables. Both entry points hand a content callback to desenha, which
 * creates the sheets and a Paginas, runs the callback, adds the footers and closes the document.
 * The blocks share one cursor, `pg.y`: they draw at it and move it past what they drew, and those
 * that may meet the page's end first ask for room with garante. A page break resets the cursor to
 * just below the page heading. Lengths are in points, with mm() converting from millimetres.
 */
#include "DocumentoPdf.h"

#include "FolhasPdf.h"
#include "quotes/FormatoNumeros.h"

#include <QLocale>
#include <functional>

namespace {

const QString kFirma = QStringLiteral("Ravelo Móveis e Decorações");
constexpr Cor kPreto{0, 0, 0};
constexpr Cor kMadeira{0x5a, 0x3e, 0x2b}; // headings and rules
constexpr Cor kFundoCabecalho{0xe9, 0xdf, 0xd3};
constexpr Cor kFundoZebra{0xf7, 0xf3, 0xee};
constexpr Cor kTextoSuave{0x55, 0x55, 0x55};

enum class Alinha { Esquerda, Centro, Direita };

// The locale is fixed, so separators in the document do not follow the settings of the machine it
// runs on.
QLocale ptBR() {
    return QLocale(QLocale::Portuguese, QLocale::Brazil);
}

// Millimetres in the sheets' unit, the point.
double mm(double v) {
    // An inch is 25.4 mm or 72 points, so mm(18) is about 51.02.
    return v * 72 / 25.4;
}

Fonte fonte(double pontos, bool negrito = false) {
    return {pontos, negrito};
}

// Where a line may break: at blanks, not at the ones that hold words together.
bool quebravel(char32_t c) {
    // QChar::isSpace is also true for the no-break spaces U+00A0, U+2007 and U+202F, so they have
    // to be taken out by hand.
    return c == U' ' || c == U'\t' ||
           (QChar::isSpace(c) && c != 0xA0 && c != 0x2007 && c != 0x202F);
}

// A text wrapped to `largura`, line by line: breaks at blanks, and a word
// wider than a line is cut where it reaches the edge (never before a
// combining mark). One pass, each character measured once, whatever the
// length of the words. Blanks at a break hang past the edge and are dropped.
QStringList quebraLinhas(const FolhasPdf& folhas, const Fonte& f, double largura,
                         const QString& texto) {
    // The limit is scaled once instead of each character's width: 200 points at size 10 become
    // 20000 thousandths.
    const double limite = largura * 1000 / f.pontos; // in thousandths of the size
    QString t = texto.normalized(QString::NormalizationForm_C);
    // The pair is replaced first; otherwise "\r\n" would turn into two line ends and add an empty
    // line.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    QStringList linhas;
    // Each paragraph yields at least one line: an empty one skips the inner loop and still reaches
    // the last emite, so blank lines in the text survive.
    for (QStringView p : QStringView(t).split(u'\n')) {
        auto emite = [&](qsizetype de, qsizetype ate) {
            QStringView l = p.mid(de, ate - de);
            while (!l.isEmpty() && quebravel(l.back().unicode()))
                l.chop(1);
            linhas << l.toString();
        };
        qsizetype inicio = 0;  // of the line
        qsizetype quebra = -1; // after the last blank, where the line may end
        double corrida = 0;    // width from the line's start
        double ateQuebra = 0;  // width from the line's start to `quebra`
        bool visivel = false;  // past the paragraph's leading blanks
        for (qsizetype i = 0; i < p.size();) {
            char32_t c = p[i].unicode();
            qsizetype n = 1;
            // A surrogate pair is measured as one character and stepped over whole, so a cut
            // cannot fall between its halves.
            if (QChar::isHighSurrogate(c) && i + 1 < p.size() && p[i + 1].isLowSurrogate()) {
                c = QChar::surrogateToUcs4(p[i].unicode(), p[i + 1].unicode());
                n = 2;
            }
            const double a = folhas.avanco(f.negrito, c);
            if (quebravel(c)) {
                corrida += a;
                if (visivel) { // a line of only the indent would be empty
                    quebra = i + n;
                    ateQuebra = corrida;
                }
            } else {
                // With a limit of 10 and characters 1 wide, "abcd efghijk" overflows at 'j': the
                // last break is after the blank, at 5, so "abcd" goes out, the width falls from 10
                // to 5 and "efghijk" goes on as the next line. A word of 12 letters has no break
                // to use, so it is cut after the tenth. Because `i > inicio` is required, a
                // character wider than the whole line is still placed, not preceded by empty
                // lines.
                if (visivel && corrida + a > limite && !QChar::isMark(c)) {
                    if (quebra > inicio) {
                        emite(inicio, quebra);
                        inicio = quebra;
                        corrida -= ateQuebra;
                    }
                    // The word alone is still too wide: cut it here.
                    if (corrida + a > limite && i > inicio) {
                        emite(inicio, i);
                        inicio = i;
                        corrida = 0;
                    }
                    quebra = -1;
                }
                corrida += a;
                visivel = true;
            }
            i += n;
        }
        emite(inicio, p.size());
    }
    return linhas;
}

// Lays a document out page by page; the footers ("Página X de Y") are drawn
// on every page at the end, once the count is known.
class Paginas {
public:
    // The first sheet is opened and headed here, so content can start drawing at `y` at once. The
    // sheets are held by reference and must outlive this object.
    Paginas(FolhasPdf& f, QString rotulo) : m_f(f), m_rotulo(std::move(rotulo)) {
        m_f.novaFolha();
        abrePagina();
    }

    FolhasPdf& f() const { return m_f; }
    double esq() const { return 0; }
    double dir() const { return m_f.largura(); }
    double largura() const { return m_f.largura(); }
    // Top of the next thing to be drawn, growing down the page; blocks read it and advance it
    // themselves.
    double y = 0;
    // Called after a page break, to repeat a table's header.
    std::function<void()> aoQuebrar;

    // The last 12 mm are kept free for the footer, which is drawn there only at the end.
    bool cabe(double altura) const { return y + altura <= m_f.altura() - mm(12); }
    // Breaks at most once and does not split anything: a block taller than a page must be asked
    // for in pieces, as textoServicos does line by line.
    void garante(double altura) {
        if (!cabe(altura))
            quebra();
    }
    // The callback runs after the page heading, so what it draws lands below it. It must not ask
    // for room itself, or a break could call it again from within.
    void quebra() {
        m_f.novaFolha();
        abrePagina();
        if (aoQuebrar)
            aoQuebrar();
    }
    // Goes back over the finished sheets, so it has to come after all content: only then is the
    // total final.
    void termina() {
        const int total = m_f.folhas();
        for (int i = 1; i <= total; ++i) {
            m_f.vaiParaFolha(i);
            rodape(i, total);
        }
    }

    double altura(const Fonte& f) const { return m_f.alturaLinha(f); }

    // One line at `yTopo`, aligned inside [x, x + largura].
    void texto(double x, double largura, double yTopo, const Fonte& f, const QString& s,
               Alinha alinha, Cor cor = kPreto) {
        // The space left over goes before the text, whole or halved: a 40-point text in a
        // 100-point band starts 60 points in when flush right and 30 when centred. A text wider
        // than the band makes it negative and starts left of `x`, so long texts should be wrapped
        // first.
        if (alinha != Alinha::Esquerda) {
            const double sobra = largura - m_f.mede(f, s);
            x += alinha == Alinha::Direita ? sobra : sobra / 2;
        }
        m_f.texto(x, yTopo, f, s, cor);
    }
    void texto(double x, double largura, const Fonte& f, const QString& s, Alinha alinha,
               Cor cor = kPreto) {
        texto(x, largura, y, f, s, alinha, cor);
    }
    // Shares its name with the page break above but only wraps text: it draws nothing and leaves
    // `y` alone.
    QStringList quebra(const Fonte& f, double largura, const QString& s) const {
        return quebraLinhas(m_f, f, largura, s);
    }

private:
    void abrePagina() {
        y = 0;
        const Fonte firma = fonte(17, true);
        const Fonte sub = fonte(8.5);
        texto(esq(), largura(), y, firma, kFirma, Alinha::Esquerda, kMadeira);
        texto(esq(), largura(), y + altura(firma) * 1.15, sub,
              QStringLiteral("Móveis planejados, reformas e decoração"), Alinha::Esquerda,
              kTextoSuave);
        texto(esq(), largura(), y + mm(1.5), sub, m_rotulo, Alinha::Direita, kTextoSuave);
        // The cursor passes both heading lines before the rule is drawn; content starts 6 mm under
        // the rule.
        y += altura(firma) * 1.15 + altura(sub) * 1.3 + mm(1.5);
        m_f.linha(esq(), y, dir(), y, mm(0.6), kMadeira);
        y += mm(6);
    }

    void rodape(int pagina, int total) {
        const Fonte f = fonte(8);
        // The footer is placed from the sheet's bottom edge and ignores `y`, which by then belongs
        // to the last page laid out.
        const double yRodape = m_f.altura() - altura(f) * 1.2;
        m_f.linha(esq(), yRodape - mm(2), dir(), yRodape - mm(2), mm(0.3), kFundoCabecalho);
        texto(esq(), largura(), yRodape, f, kFirma, Alinha::Esquerda, kTextoSuave);
        texto(esq(), largura(), yRodape, f,
              QStringLiteral("Página %1 de %2").arg(pagina).arg(total), Alinha::Direita,
              kTextoSuave);
    }

    FolhasPdf& m_f;
    QString m_rotulo;
};

QString rotuloNumero(const DescricaoOrcamento& d) {
    return QStringLiteral("Orçamento nº %1").arg(d.numero);
}

// Asks for no room because both documents call it first, on a fresh page.
void tituloDocumento(Paginas& pg, const QString& titulo, const DescricaoOrcamento& d) {
    const Fonte t = fonte(20, true);
    pg.texto(pg.esq(), pg.largura(), t, titulo, Alinha::Centro, kMadeira);
    pg.y += pg.altura(t) * 1.3;
    const Fonte s = fonte(11);
    QString linha = QStringLiteral("Nº %1").arg(d.numero);
    // An invalid date is left out along with its label, so the line then shows only the number.
    if (d.data.isValid())
        linha +=
            QStringLiteral("   —   Data: %1").arg(d.data.toString(QStringLiteral("dd/MM/yyyy")));
    pg.texto(pg.esq(), pg.largura(), s, linha, Alinha::Centro);
    pg.y += pg.altura(s) * 1.2 + mm(6);
}

// A section heading with a short rule under it.
void titulo(Paginas& pg, const QString& texto) {
    const Fonte f = fonte(12, true);
    // Room for three lines is asked for, not one, so a heading does not stand alone at the foot of
    // a page.
    pg.garante(pg.altura(f) * 3);
    pg.texto(pg.esq(), pg.largura(), f, texto, Alinha::Esquerda, kMadeira);
    pg.y += pg.altura(f) * 1.25;
    pg.f().linha(pg.esq(), pg.y, pg.dir(), pg.y, mm(0.35), kMadeira);
    pg.y += mm(2.5);
}

// Blank parts are dropped together with their separators, so no line is printed empty. Street "Rua
// A", number "10" and complement "casa" give "Rua A, 10 — casa"; "Centro", "Recife", "PE" and
// "50000000" give "Centro — Recife/PE — CEP 50000-000".
QStringList linhasCliente(const DescricaoOrcamento& d) {
    QStringList linhas;
    if (d.temEndereco) {
        QString rua = d.endereco;
        if (!d.numeroEndereco.trimmed().isEmpty())
            rua += QStringLiteral(", ") + d.numeroEndereco.trimmed();
        if (!d.complemento.trimmed().isEmpty())
            rua += QStringLiteral(" — ") + d.complemento.trimmed();
        if (!rua.trimmed().isEmpty())
            linhas << rua.trimmed();
        QStringList local;
        if (!d.bairro.trimmed().isEmpty())
            local << d.bairro.trimmed();
        QString cidade = d.cidade.trimmed();
        if (!d.uf.trimmed().isEmpty())
            cidade += (cidade.isEmpty() ? QString() : QStringLiteral("/")) + d.uf.trimmed();
        if (!cidade.isEmpty())
            local << cidade;
        QString cep = d.cep.trimmed();
        // Only a CEP of eight characters gets the hyphen; one already written with it has nine and
        // is printed as it came.
        if (cep.size() == 8 && cep.toLongLong() >= 0)
            cep = cep.left(5) + QLatin1Char('-') + cep.mid(5);
        if (!cep.isEmpty())
            local << QStringLiteral("CEP ") + cep;
        if (!local.isEmpty())
            linhas << local.join(QStringLiteral(" — "));
    }
    // Phones and e-mails are gathered over all contacts first, so each kind takes one entry with
    // its label in singular or plural. An area code without a phone adds nothing.
    QStringList fones, emails;
    for (const ContatoCliente& c : d.contatos) {
        if (!c.fone.trimmed().isEmpty())
            fones << (c.ddd.trimmed().isEmpty()
                          ? c.fone.trimmed()
                          : QStringLiteral("(%1) %2").arg(c.ddd.trimmed(), c.fone.trimmed()));
        if (!c.email.trimmed().isEmpty())
            emails << c.email.trimmed();
    }
    if (!fones.isEmpty())
        linhas << QStringLiteral("Telefone%1: %2")
                      .arg(fones.size() > 1 ? QStringLiteral("s") : QString(),
                           fones.join(QStringLiteral("  ·  ")));
    if (!emails.isEmpty())
        linhas << QStringLiteral("E-mail%1: %2")
                      .arg(emails.size() > 1 ? QStringLiteral("s") : QString(),
                           emails.join(QStringLiteral("  ·  ")));
    return linhas;
}

void blocoCliente(Paginas& pg, const DescricaoOrcamento& d) {
    titulo(pg, QStringLiteral("Cliente"));
    const Fonte nome = fonte(11.5, true);
    const Fonte f = fonte(10);
    // Texts start 4 mm from the left edge, past the coloured bar, which leaves 2 mm free on the
    // right.
    const double larg = pg.largura() - mm(6);
    // Each text wrapped once: its lines give the block's height, then are drawn.
    QVector<std::pair<Fonte, QStringList>> textos{{nome, pg.quebra(nome, larg, d.nome)}};
    // The height must count the same gaps the drawing loop adds, 1.5 mm after the name and 0.8 mm
    // after each other text, or the background would not match its contents.
    double h = textos[0].second.size() * pg.altura(nome) + mm(1.5);
    for (const QString& l : linhasCliente(d)) {
        textos.push_back({f, pg.quebra(f, larg, l)});
        h += textos.back().second.size() * pg.altura(f) + mm(0.8);
    }
    // Room is asked for before `topo` is read, since a page break moves the cursor. The background
    // is then drawn first so that the text lies over it.
    pg.garante(h + mm(6));
    const double topo = pg.y;
    pg.f().retangulo(pg.esq(), topo, pg.largura(), h + mm(5), kFundoZebra);
    pg.f().retangulo(pg.esq(), topo, mm(1.2), h + mm(5), kMadeira);
    pg.y += mm(2.5);
    for (int i = 0; i < textos.size(); ++i) {
        const Fonte& fo = textos[i].first;
        for (const QString& linha : textos[i].second) {
            pg.texto(pg.esq() + mm(4), larg, fo, linha, Alinha::Esquerda);
            pg.y += pg.altura(fo);
        }
        pg.y += i == 0 ? mm(1.5) : mm(0.8);
    }
    // The cursor is set from the box itself, not from where the text ended: its lower edge plus 7
    // mm.
    pg.y = topo + h + mm(5) + mm(7);
}

// The services text, line by line so it flows across pages.
void textoServicos(Paginas& pg, const QString& texto) {
    titulo(pg, QStringLiteral("Descrição dos serviços"));
    const Fonte f = fonte(10.5);
    const double alturaLinha = pg.altura(f);
    QString t = texto;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (t.trimmed().isEmpty()) {
        pg.texto(pg.esq(), pg.largura(), f, QStringLiteral("(sem descrição)"), Alinha::Esquerda,
                 kTextoSuave);
        pg.y += alturaLinha * 1.4;
        return;
    }
    // Line ends after the last text would otherwise add blank gaps before the total.
    while (t.endsWith(QLatin1Char('\n')))
        t.chop(1);
    const double entre = alturaLinha * 0.25;
    for (const QString& paragrafo : t.split(QLatin1Char('\n'))) {
        // A blank line becomes a gap of 0.7 of a line, a little tighter than a line of text.
        if (paragrafo.trimmed().isEmpty()) {
            pg.garante(alturaLinha);
            pg.y += alturaLinha * 0.7;
            continue;
        }
        for (const QString& linha : pg.quebra(f, pg.largura(), paragrafo)) {
            // Room is asked for one line at a time, so a paragraph may continue on the next page.
            pg.garante(alturaLinha);
            pg.texto(pg.esq(), pg.largura(), f, linha, Alinha::Esquerda);
            pg.y += alturaLinha;
        }
        pg.y += entre;
    }
    pg.y += mm(4);
}

void linhaTotal(Paginas& pg, const QString& rotulo, double total) {
    const Fonte f = fonte(13, true);
    const double h = pg.altura(f) * 1.8;
    // The request covers the band and the 2 mm above it, so the label and the amount stay on one
    // page.
    pg.garante(h + mm(4));
    pg.y += mm(2);
    const double larg = mm(95);
    const double x = pg.dir() - larg;
    pg.f().retangulo(x, pg.y, larg, h, kFundoCabecalho);
    const double yTexto = pg.y + (h - pg.altura(f)) / 2; // centred in the band
    pg.texto(x + mm(3), larg - mm(6), yTexto, f, rotulo, Alinha::Esquerda, kMadeira);
    pg.texto(x + mm(3), larg - mm(6), yTexto, f, formataReais(total), Alinha::Direita);
    pg.y += h + mm(4);
}

// Widths are in points and include the padding on both sides of the cell.
struct Coluna {
    QString titulo;
    double largura;
    Alinha alinhamento;
};

void tabela(Paginas& pg, const ListaItens& lista) {
    titulo(pg, lista.titulo);
    const Fonte fc = fonte(9.5, true);
    const Fonte f = fonte(9.5);
    const double pad = mm(1.6);
    QVector<Coluna> cols{{QStringLiteral("Nº"), mm(13), Alinha::Centro}};
    const double larguraValor = mm(32);
    const double larguraQtde = lista.temQuantidade ? mm(20) : 0;
    // The description takes what the fixed columns leave, so the row fills the page: the width
    // less 45 mm, or less 65 mm with the quantity column.
    cols.push_back({lista.rotuloDescricao, pg.largura() - mm(13) - larguraValor - larguraQtde,
                    Alinha::Esquerda});
    if (lista.temQuantidade)
        cols.push_back({QStringLiteral("Qtde"), larguraQtde, Alinha::Centro});
    cols.push_back({QStringLiteral("Valor"), larguraValor, Alinha::Direita});

    // Draws one row and moves the cursor below it; `textos` needs one entry per column, in the
    // same order. All cells are wrapped before anything is drawn because the tallest sets the
    // row's height: a description of three lines makes the row three lines plus 3.2 mm. A row is
    // not split between pages.
    auto linha = [&](const QStringList& textos, const Fonte& fo, const Cor* fundo, bool cabecalho) {
        QVector<QStringList> celulas;
        qsizetype linhas = 1;
        for (int i = 0; i < cols.size(); ++i) {
            celulas << pg.quebra(fo, cols[i].largura - 2 * pad, textos[i]);
            linhas = std::max(linhas, celulas.back().size());
        }
        const double h = linhas * pg.altura(fo) + 2 * pad;
        // The header does not ask for room because it also runs from aoQuebrar, in the middle of a
        // page break, where another request could break again.
        if (!cabecalho)
            pg.garante(h);
        if (fundo)
            pg.f().retangulo(pg.esq(), pg.y, pg.largura(), h, *fundo);
        double x = pg.esq();
        for (int i = 0; i < cols.size(); ++i) {
            double yl = pg.y + pad;
            for (const QString& l : celulas[i]) {
                pg.texto(x + pad, cols[i].largura - 2 * pad, yl, fo, l, cols[i].alinhamento,
                         cabecalho ? kMadeira : kPreto);
                yl += pg.altura(fo);
            }
            x += cols[i].largura;
        }
        pg.f().linha(pg.esq(), pg.y + h, pg.dir(), pg.y + h, mm(0.25),
                     cabecalho ? kMadeira : kFundoCabecalho);
        pg.y += h;
    };
    QStringList titulos;
    for (const Coluna& c : cols)
        titulos << c.titulo;
    auto cabecalho = [&] { linha(titulos, fc, &kFundoCabecalho, true); };
    // Makes room for the header and the start of the rows, since the header itself does not ask.
    pg.garante(pg.altura(fc) * 5);
    cabecalho();
    // Set only after the first header is drawn: any earlier, a page break in the request above
    // would print the header twice.
    pg.aoQuebrar = cabecalho;
    int n = 0;
    for (const ItemOrcamento& item : lista.itens) {
        QStringList t{QString::number(item.numero), item.descricao};
        if (lista.temQuantidade)
            t << formataQuantidade(item.quantidade, ptBR());
        t << formataReais(item.valor);
        // The stripe follows the item count, not the page: the first row is plain, the second
        // shaded, and the alternation carries on over a break.
        linha(t, f, (n++ % 2) ? &kFundoZebra : nullptr, false);
    }
    // Has to be cleared before returning: the header refers to local variables of this function,
    // and a later page break would call it after they are gone.
    pg.aoQuebrar = nullptr;
    pg.y += mm(8);
}

// One pass: the pages are laid out and drawn, the footers added at the end.
QByteArray desenha(const QString& tituloPdf, const std::function<void(Paginas&)>& conteudo,
                   const QString& rotulo) {
    FolhasPdf folhas(tituloPdf, kFirma, 18, 15, 18, 14);
    Paginas pg(folhas, rotulo);
    conteudo(pg);
    // The footers must be on the sheets before conclui() produces the bytes.
    pg.termina();
    return folhas.conclui();
}

} // namespace

// Two decimals with Brazilian separators: 1234.5 becomes "R$ 1.234,50".
QString formataReais(double valor) {
    return QStringLiteral("R$ ") + ptBR().toString(valor, 'f', 2);
}

QByteArray pdfOrcamento(const DescricaoOrcamento& d) {
    return desenha(
        QStringLiteral("Orçamento %1").arg(d.numero),
        [&](Paginas& pg) {
            // An empty report name falls back to the usual title here, so a description that
            // leaves it blank still gets a heading.
            tituloDocumento(
                pg, d.nomeRelatorio.isEmpty() ? QStringLiteral("ORÇAMENTO") : d.nomeRelatorio, d);
            blocoCliente(pg, d);
            textoServicos(pg, d.servicos);
            linhaTotal(pg, QStringLiteral("Total"), d.total);
        },
        rotuloNumero(d));
}

QByteArray pdfComplemento(const DescricaoOrcamento& d) {
    return desenha(
        QStringLiteral("Complemento do orçamento %1").arg(d.numero),
        [&](Paginas& pg) {
            tituloDocumento(pg, QStringLiteral("COMPLEMENTO DO ORÇAMENTO"), d);
            // A name longer than the line wraps rather than leave the page.
            const Fonte f = fonte(10.5, true);
            for (const QString& l :
                 pg.quebra(f, pg.largura(), QStringLiteral("Cliente: ") + d.nome)) {
                pg.texto(pg.esq(), pg.largura(), f, l, Alinha::Esquerda);
                pg.y += pg.altura(f);
            }
            pg.y += pg.altura(f) * 0.2 + mm(5);
            // Lists without items are skipped whole, heading included, so the complement shows
            // only tables with rows.
            for (const ListaItens& l : d.listas)
                if (!l.itens.isEmpty())
                    tabela(pg, l);
            linhaTotal(pg, QStringLiteral("Total do orçamento"), d.total);
        },
        rotuloNumero(d));
}
