#include "DocumentoPdf.h"

#include "Erro.h"
#include "quotes/FormatoNumeros.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <QTextOption>
#include <functional>

namespace {

const QString kFirma = QStringLiteral("Ravelo Móveis e Decorações");
const QString kFonte = QStringLiteral("Liberation Sans");
const QColor kMadeira(0x5a, 0x3e, 0x2b); // headings and rules
const QColor kFundoCabecalho(0xe9, 0xdf, 0xd3);
const QColor kFundoZebra(0xf7, 0xf3, 0xee);
const QColor kTextoSuave(0x55, 0x55, 0x55);
constexpr int kResolucao = 300;

QLocale ptBR() {
    return QLocale(QLocale::Portuguese, QLocale::Brazil);
}

double mm(double v) {
    return v * kResolucao / 25.4;
}

// Words wider than a line are cut into pieces that fit, with a line separator
// between them, before any layout: Qt's line breaking looks for the end of the
// word again from every line start, so an unbroken text of n characters cost
// time in n² (a minute for a megabyte). Here one pass measures each character
// once. A piece never ends between a letter and its combining mark or inside
// a surrogate pair; a little room is kept for the shaper's own widths.
QString cortaPalavrasLongas(const QString& texto, const QFont& f, QPaintDevice* dispositivo,
                            double largura) {
    const QFontMetricsF fm(f, dispositivo);
    const double limite = largura * 0.97;
    QString r;
    r.reserve(texto.size() + texto.size() / 32);
    double corrida = 0; // width of the word so far, since its start or the last cut
    const qsizetype n = texto.size();
    for (qsizetype i = 0; i < n;) {
        qsizetype fim = i + 1;
        if (texto.at(i).isHighSurrogate() && fim < n && texto.at(fim).isLowSurrogate())
            ++fim;
        while (fim < n && texto.at(fim).isMark())
            ++fim;
        const QStringView c = QStringView(texto).mid(i, fim - i);
        if (c.size() == 1 && c.front().isSpace()) {
            corrida = 0;
        } else {
            const double a = c.size() == 1 ? fm.horizontalAdvance(c.front())
                                           : fm.horizontalAdvance(c.toString());
            if (corrida > 0 && corrida + a > limite) {
                r += QChar(QChar::LineSeparator);
                corrida = 0;
            }
            corrida += a;
        }
        r += c;
        i = fim;
    }
    return r;
}

QFont fonte(double pontos, bool negrito = false) {
    QFont f(kFonte);
    f.setPointSizeF(pontos);
    f.setBold(negrito);
    f.setStyleStrategy(QFont::PreferOutline);
    // Hinting fits outlines to a screen's pixels; a PDF is scaled by its
    // reader, and skipping FreeType's hinting program saves time on every
    // glyph measured.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Lays a document out page by page. Run once without a painter to count the
// pages, then again with one to draw them with "Página X de Y".
class Paginas {
public:
    Paginas(QPdfWriter& w, QPainter* p, int total, QString rotulo)
        : m_w(w), m_p(p), m_total(total), m_rotulo(std::move(rotulo)) {
        // The painter's origin is the top left corner inside the margins.
        const QRect r = w.pageLayout().paintRectPixels(kResolucao);
        m_esq = 0;
        m_dir = r.width();
        m_topo = 0;
        m_base = r.height();
        abrePagina();
    }

    QPainter* p() const { return m_p; }
    QPdfWriter& w() const { return m_w; }
    double esq() const { return m_esq; }
    double dir() const { return m_dir; }
    double largura() const { return m_dir - m_esq; }
    double y = 0;
    int pagina() const { return m_pagina; }
    // Called after a page break, to repeat a table's header.
    std::function<void()> aoQuebrar;

    bool cabe(double altura) const { return y + altura <= m_base - mm(12); }
    void garante(double altura) {
        if (!cabe(altura))
            quebra();
    }
    void quebra() {
        fechaPagina();
        if (m_p)
            m_w.newPage();
        ++m_pagina;
        abrePagina();
        if (aoQuebrar)
            aoQuebrar();
    }
    void termina() { fechaPagina(); }

    double altura(const QFont& f) const { return QFontMetricsF(f, &m_w).height(); }

    void texto(double x, double largura, const QFont& f, const QString& s, int alinhamento,
               const QColor& cor = Qt::black) {
        if (!m_p)
            return;
        m_p->setFont(f);
        m_p->setPen(cor);
        m_p->drawText(QRectF(x, y, largura, altura(f) * 1.2),
                      alinhamento | Qt::AlignTop | Qt::TextSingleLine, s);
    }

    // Height of a text wrapped to `largura`.
    // `s` has its long words cut already (cortaPalavrasLongas).
    double alturaQuebrada(const QFont& f, double largura, const QString& s) const {
        return QFontMetricsF(f, &m_w)
            .boundingRect(QRectF(0, 0, largura, 1e7), Qt::TextWordWrap | Qt::AlignLeft, s)
            .height();
    }
    QString corta(const QFont& f, double largura, const QString& s) const {
        return cortaPalavrasLongas(s, f, &m_w, largura);
    }

private:
    void abrePagina() {
        y = m_topo;
        const QFont firma = fonte(17, true);
        const QFont sub = fonte(8.5);
        if (m_p) {
            m_p->setFont(firma);
            m_p->setPen(kMadeira);
            m_p->drawText(QRectF(m_esq, y, largura(), altura(firma) * 1.2),
                          Qt::AlignLeft | Qt::AlignTop, kFirma);
            m_p->setFont(sub);
            m_p->setPen(kTextoSuave);
            m_p->drawText(QRectF(m_esq, y + altura(firma) * 1.15, largura(), altura(sub) * 1.2),
                          Qt::AlignLeft | Qt::AlignTop,
                          QStringLiteral("Móveis planejados, reformas e decoração"));
            m_p->drawText(QRectF(m_esq, y + mm(1.5), largura(), altura(sub) * 1.2),
                          Qt::AlignRight | Qt::AlignTop, m_rotulo);
        }
        y += altura(firma) * 1.15 + altura(sub) * 1.3 + mm(1.5);
        if (m_p) {
            m_p->setPen(QPen(kMadeira, mm(0.6)));
            m_p->drawLine(QPointF(m_esq, y), QPointF(m_dir, y));
        }
        y += mm(6);
    }

    void fechaPagina() {
        if (!m_p)
            return;
        const QFont f = fonte(8);
        const double yRodape = m_base - altura(f) * 1.2;
        m_p->setPen(QPen(kFundoCabecalho, mm(0.3)));
        m_p->drawLine(QPointF(m_esq, yRodape - mm(2)), QPointF(m_dir, yRodape - mm(2)));
        m_p->setFont(f);
        m_p->setPen(kTextoSuave);
        m_p->drawText(QRectF(m_esq, yRodape, largura(), altura(f) * 1.2),
                      Qt::AlignLeft | Qt::AlignTop, kFirma);
        m_p->drawText(QRectF(m_esq, yRodape, largura(), altura(f) * 1.2),
                      Qt::AlignRight | Qt::AlignTop,
                      QStringLiteral("Página %1 de %2").arg(m_pagina).arg(m_total));
    }

    QPdfWriter& m_w;
    QPainter* m_p;
    int m_total;
    QString m_rotulo;
    double m_esq = 0, m_dir = 0, m_topo = 0, m_base = 0;
    int m_pagina = 1;
};

QString rotuloNumero(const DescricaoOrcamento& d) {
    return QStringLiteral("Orçamento nº %1").arg(d.numero);
}

void tituloDocumento(Paginas& pg, const QString& titulo, const DescricaoOrcamento& d) {
    const QFont t = fonte(20, true);
    pg.texto(pg.esq(), pg.largura(), t, titulo, Qt::AlignHCenter, kMadeira);
    pg.y += pg.altura(t) * 1.3;
    const QFont s = fonte(11);
    QString linha = QStringLiteral("Nº %1").arg(d.numero);
    if (d.data.isValid())
        linha +=
            QStringLiteral("   —   Data: %1").arg(d.data.toString(QStringLiteral("dd/MM/yyyy")));
    pg.texto(pg.esq(), pg.largura(), s, linha, Qt::AlignHCenter);
    pg.y += pg.altura(s) * 1.2 + mm(6);
}

// A section heading with a short rule under it.
void titulo(Paginas& pg, const QString& texto) {
    const QFont f = fonte(12, true);
    pg.garante(pg.altura(f) * 3);
    pg.texto(pg.esq(), pg.largura(), f, texto, Qt::AlignLeft, kMadeira);
    pg.y += pg.altura(f) * 1.25;
    if (pg.p()) {
        pg.p()->setPen(QPen(kMadeira, mm(0.35)));
        pg.p()->drawLine(QPointF(pg.esq(), pg.y), QPointF(pg.dir(), pg.y));
    }
    pg.y += mm(2.5);
}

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
        if (cep.size() == 8 && cep.toLongLong() >= 0)
            cep = cep.left(5) + QLatin1Char('-') + cep.mid(5);
        if (!cep.isEmpty())
            local << QStringLiteral("CEP ") + cep;
        if (!local.isEmpty())
            linhas << local.join(QStringLiteral(" — "));
    }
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
    const QFont nome = fonte(11.5, true);
    const QFont f = fonte(10);
    const double larg = pg.largura() - mm(6);
    double h = pg.alturaQuebrada(nome, larg, pg.corta(nome, larg, d.nome)) + mm(1.5);
    const QStringList linhas = linhasCliente(d);
    for (const QString& l : linhas)
        h += pg.alturaQuebrada(f, larg, pg.corta(f, larg, l)) + mm(0.8);
    pg.garante(h + mm(6));
    const double topo = pg.y;
    if (pg.p()) {
        pg.p()->setPen(Qt::NoPen);
        pg.p()->setBrush(kFundoZebra);
        pg.p()->drawRect(QRectF(pg.esq(), topo, pg.largura(), h + mm(5)));
        pg.p()->setBrush(kMadeira);
        pg.p()->drawRect(QRectF(pg.esq(), topo, mm(1.2), h + mm(5)));
        pg.p()->setBrush(Qt::NoBrush);
    }
    pg.y += mm(2.5);
    auto escreve = [&](const QFont& fo, const QString& texto) {
        const QString s = pg.corta(fo, larg, texto);
        const double a = pg.alturaQuebrada(fo, larg, s);
        if (pg.p()) {
            pg.p()->setFont(fo);
            pg.p()->setPen(Qt::black);
            pg.p()->drawText(QRectF(pg.esq() + mm(4), pg.y, larg, a),
                             Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, s);
        }
        pg.y += a;
    };
    escreve(nome, d.nome);
    pg.y += mm(1.5);
    for (const QString& l : linhas) {
        escreve(f, l);
        pg.y += mm(0.8);
    }
    pg.y = topo + h + mm(5) + mm(7);
}

// The services text, line by line so it flows across pages.
void textoServicos(Paginas& pg, const QString& texto) {
    titulo(pg, QStringLiteral("Descrição dos serviços"));
    const QFont f = fonte(10.5);
    const QFontMetricsF fm(f, &pg.w());
    QString t = texto;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (t.trimmed().isEmpty()) {
        pg.texto(pg.esq(), pg.largura(), fonte(10.5, false), QStringLiteral("(sem descrição)"),
                 Qt::AlignLeft, kTextoSuave);
        pg.y += fm.height() * 1.4;
        return;
    }
    while (t.endsWith(QLatin1Char('\n')))
        t.chop(1);
    QTextOption opcao;
    opcao.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const double entre = fm.height() * 0.25;
    for (const QString& paragrafo : t.split(QLatin1Char('\n'))) {
        if (paragrafo.trimmed().isEmpty()) {
            pg.garante(fm.height());
            pg.y += fm.height() * 0.7;
            continue;
        }
        QTextLayout layout(cortaPalavrasLongas(paragrafo, f, &pg.w(), pg.largura()), f, &pg.w());
        layout.setTextOption(opcao);
        layout.beginLayout();
        double yl = 0;
        QVector<QTextLine> linhas;
        for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
            l.setLineWidth(pg.largura());
            l.setPosition(QPointF(0, yl));
            yl += l.height();
            linhas << l;
        }
        layout.endLayout();
        for (const QTextLine& l : linhas) {
            pg.garante(l.height());
            if (pg.p()) {
                pg.p()->setPen(Qt::black);
                l.draw(pg.p(), QPointF(pg.esq(), pg.y - l.y()));
            }
            pg.y += l.height();
        }
        pg.y += entre;
    }
    pg.y += mm(4);
}

void linhaTotal(Paginas& pg, const QString& rotulo, double total) {
    const QFont f = fonte(13, true);
    const double h = pg.altura(f) * 1.8;
    pg.garante(h + mm(4));
    pg.y += mm(2);
    const double larg = mm(95);
    const double x = pg.dir() - larg;
    if (pg.p()) {
        pg.p()->setPen(Qt::NoPen);
        pg.p()->setBrush(kFundoCabecalho);
        pg.p()->drawRect(QRectF(x, pg.y, larg, h));
        pg.p()->setBrush(Qt::NoBrush);
        pg.p()->setFont(f);
        pg.p()->setPen(kMadeira);
        pg.p()->drawText(QRectF(x + mm(3), pg.y, larg - mm(6), h), Qt::AlignLeft | Qt::AlignVCenter,
                         rotulo);
        pg.p()->setPen(Qt::black);
        pg.p()->drawText(QRectF(x + mm(3), pg.y, larg - mm(6), h),
                         Qt::AlignRight | Qt::AlignVCenter, formataReais(total));
    }
    pg.y += h + mm(4);
}

struct Coluna {
    QString titulo;
    double largura;
    int alinhamento;
};

void tabela(Paginas& pg, const ListaItens& lista) {
    titulo(pg, lista.titulo);
    const QFont fc = fonte(9.5, true);
    const QFont f = fonte(9.5);
    const double pad = mm(1.6);
    QVector<Coluna> cols{{QStringLiteral("Nº"), mm(13), Qt::AlignHCenter}};
    const double larguraValor = mm(32);
    const double larguraQtde = lista.temQuantidade ? mm(20) : 0;
    cols.push_back(
        {lista.rotuloDescricao, pg.largura() - mm(13) - larguraValor - larguraQtde, Qt::AlignLeft});
    if (lista.temQuantidade)
        cols.push_back({QStringLiteral("Qtde"), larguraQtde, Qt::AlignHCenter});
    cols.push_back({QStringLiteral("Valor"), larguraValor, Qt::AlignRight});

    auto linha = [&](QStringList textos, const QFont& fo, const QColor* fundo, bool cabecalho) {
        for (int i = 0; i < cols.size(); ++i)
            textos[i] = pg.corta(fo, cols[i].largura - 2 * pad, textos[i]);
        double h = 0;
        for (int i = 0; i < cols.size(); ++i)
            h = std::max(h, pg.alturaQuebrada(fo, cols[i].largura - 2 * pad, textos[i]));
        h += 2 * pad;
        if (!cabecalho)
            pg.garante(h);
        if (pg.p()) {
            if (fundo) {
                pg.p()->setPen(Qt::NoPen);
                pg.p()->setBrush(*fundo);
                pg.p()->drawRect(QRectF(pg.esq(), pg.y, pg.largura(), h));
                pg.p()->setBrush(Qt::NoBrush);
            }
            double x = pg.esq();
            pg.p()->setFont(fo);
            for (int i = 0; i < cols.size(); ++i) {
                pg.p()->setPen(cabecalho ? kMadeira : Qt::black);
                pg.p()->drawText(
                    QRectF(x + pad, pg.y + pad, cols[i].largura - 2 * pad, h - 2 * pad),
                    cols[i].alinhamento | Qt::AlignTop | Qt::TextWordWrap, textos[i]);
                x += cols[i].largura;
            }
            pg.p()->setPen(QPen(cabecalho ? kMadeira : kFundoCabecalho, mm(0.25)));
            pg.p()->drawLine(QPointF(pg.esq(), pg.y + h), QPointF(pg.dir(), pg.y + h));
        }
        pg.y += h;
    };
    QStringList titulos;
    for (const Coluna& c : cols)
        titulos << c.titulo;
    auto cabecalho = [&] { linha(titulos, fc, &kFundoCabecalho, true); };
    pg.garante(pg.altura(fc) * 5);
    cabecalho();
    pg.aoQuebrar = cabecalho;
    int n = 0;
    for (const ItemOrcamento& item : lista.itens) {
        QStringList t{QString::number(item.numero), item.descricao};
        if (lista.temQuantidade)
            t << formataQuantidade(item.quantidade, ptBR());
        t << formataReais(item.valor);
        linha(t, f, (n++ % 2) ? &kFundoZebra : nullptr, false);
    }
    pg.aoQuebrar = nullptr;
    pg.y += mm(8);
}

// Draws the document twice: to count its pages, then for real.
QByteArray desenha(const QString& tituloPdf, const std::function<void(Paginas&)>& conteudo,
                   const QString& rotulo) {
    auto rodada = [&](QPdfWriter& w, QPainter* p, int total) {
        Paginas pg(w, p, total, rotulo);
        conteudo(pg);
        pg.termina();
        return pg.pagina();
    };
    auto configura = [&](QPdfWriter& w) {
        w.setResolution(kResolucao);
        w.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                    QMarginsF(18, 15, 18, 14), QPageLayout::Millimeter));
        w.setTitle(tituloPdf);
        w.setCreator(kFirma);
    };
    QBuffer contagem;
    contagem.open(QIODevice::WriteOnly);
    QPdfWriter medida(&contagem);
    configura(medida);
    const int total = rodada(medida, nullptr, 0);

    QBuffer saida;
    saida.open(QIODevice::WriteOnly);
    {
        QPdfWriter w(&saida);
        configura(w);
        QPainter p;
        if (!p.begin(&w))
            throw Erro(QStringLiteral("não foi possível iniciar o documento PDF"));
        p.setRenderHint(QPainter::Antialiasing);
        rodada(w, &p, total);
        if (!p.end())
            throw Erro(QStringLiteral("não foi possível concluir o documento PDF"));
    }
    return saida.data();
}

} // namespace

QString formataReais(double valor) {
    return QStringLiteral("R$ ") + ptBR().toString(valor, 'f', 2);
}

QByteArray pdfOrcamento(const DescricaoOrcamento& d) {
    return desenha(
        QStringLiteral("Orçamento %1").arg(d.numero),
        [&](Paginas& pg) {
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
            const QFont f = fonte(10.5, true);
            pg.texto(pg.esq(), pg.largura(), f, QStringLiteral("Cliente: ") + d.nome,
                     Qt::AlignLeft);
            pg.y += pg.altura(f) * 1.2 + mm(5);
            for (const ListaItens& l : d.listas)
                if (!l.itens.isEmpty())
                    tabela(pg, l);
            linhaTotal(pg, QStringLiteral("Total do orçamento"), d.total);
        },
        rotuloNumero(d));
}
