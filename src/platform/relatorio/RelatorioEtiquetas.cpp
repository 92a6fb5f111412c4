#include "platform/relatorio/RelatorioEtiquetas.h"

#include "Erro.h"
#include "GravacaoAtomica.h"
#include "db/DataSet.h"
#include "ui/Aplicacao.h"

#include <QAction>
#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGraphicsView>
#include <QPageLayout>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRawFont>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <array>
#include <climits>

namespace relatorio {

namespace {

constexpr double kMmPorPolegada = 25.4;

// A label line holds one line: breaks and tabs print as blanks. Accents
// stored apart from their letter (decomposed) are joined to it first, so the
// font's accented letter prints instead of a mark beside the letter.
QString umaLinha(QString texto) {
    const auto quebra = [](QChar c) {
        return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t');
    };
    // Most texts have none: left shared, not copied to be scanned.
    if (std::any_of(texto.cbegin(), texto.cend(), quebra))
        std::replace_if(texto.begin(), texto.end(), quebra, QLatin1Char(' '));
    return texto.normalized(QString::NormalizationForm_C);
}

} // namespace

QString cortaNaLargura(const QString& texto, const QFontMetricsF& metricas, double largura) {
    if (metricas.horizontalAdvance(texto) <= largura)
        return texto;
    // Longest prefix that fits, never splitting a surrogate pair.
    qsizetype cabe = 0;
    qsizetype baixo = 0, alto = texto.size();
    while (baixo < alto) {
        const qsizetype meio = (baixo + alto + 1) / 2;
        if (metricas.horizontalAdvance(texto.left(meio)) <= largura) {
            cabe = meio;
            baixo = meio;
        } else {
            alto = meio - 1;
        }
    }
    if (cabe > 0 && texto.at(cabe - 1).isHighSurrogate())
        --cabe;
    return texto.left(cabe);
}

RelatorioEtiquetas::RelatorioEtiquetas(QObject* parent) : QObject(parent) {}

void RelatorioEtiquetas::adicionaTexto(const TextoBanda& texto) {
    m_textos.append(texto);
}

void RelatorioEtiquetas::defineTexto(const QString& nome, const QString& texto) {
    for (TextoBanda& t : m_textos)
        if (t.nome == nome) {
            t.texto = texto;
            return;
        }
    throw Erro(QStringLiteral("O relatório não tem o texto \"%1\".").arg(nome));
}

QString RelatorioEtiquetas::texto(const QString& nome) const {
    for (const TextoBanda& t : m_textos)
        if (t.nome == nome)
            return t.texto;
    return {};
}

QString RelatorioEtiquetas::familiaDisponivel(const QString& preferida) {
    if (QFontDatabase::hasFamily(preferida))
        return preferida;
    // Debian's metric-compatible stand-in for the Windows monospace face.
    static const QString kSubstituta = QStringLiteral("Liberation Mono");
    if (QFontDatabase::hasFamily(kSubstituta))
        return kSubstituta;
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

QFont RelatorioEtiquetas::fonte() const {
    QFont f(familiaDisponivel(layout.fonte));
    f.setStyleHint(QFont::TypeWriter);
    f.setPointSizeF(layout.pontos);
    f.setKerning(false);
    return f;
}

void RelatorioEtiquetas::preparaDispositivo(QPagedPaintDevice* dispositivo) const {
    const QSizeF tamanho(layout.larguraPagina, layout.alturaPagina);
    const bool deitada = tamanho.width() > tamanho.height();
    QPageLayout pagina(QPageSize(deitada ? tamanho.transposed() : tamanho, QPageSize::Millimeter,
                                 QString(), QPageSize::FuzzyMatch),
                       deitada ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
    pagina.setMode(QPageLayout::FullPageMode);
    dispositivo->setPageLayout(pagina);
    if (auto* impressora = dynamic_cast<QPrinter*>(dispositivo)) {
        impressora->setDocName(titulo);
        impressora->setCopyCount(1);
    }
}

namespace {

// The pages a print asks for: all, or the range chosen in the print dialog.
QPair<int, int> faixaDe(QPagedPaintDevice* dispositivo) {
    if (auto* impressora = dynamic_cast<QPrinter*>(dispositivo);
        impressora && impressora->printRange() == QPrinter::PageRange && impressora->fromPage() > 0)
        return {impressora->fromPage(),
                impressora->toPage() >= impressora->fromPage() ? impressora->toPage() : INT_MAX};
    return {1, INT_MAX};
}

// A print to a PDF file chosen in the print dialog (not the preview's own
// pictures, not a printer: those use other engines or formats).
bool impressaoEmArquivo(QPrinter* impressora) {
    return impressora->outputFormat() == QPrinter::PdfFormat &&
           !impressora->outputFileName().isEmpty() && impressora->paintEngine() &&
           impressora->paintEngine()->type() == QPaintEngine::Pdf;
}

} // namespace

int RelatorioEtiquetas::produz(QPagedPaintDevice* dispositivo) {
    const auto [de, ate] = faixaDe(dispositivo);
    return produzPaginas(dispositivo, de, ate);
}

int RelatorioEtiquetas::produzPaginas(QPagedPaintDevice* dispositivo, int dePagina, int atePagina) {
    m_paginas = 0;
    m_etiquetas = 0;
    if (BeforePrint)
        BeforePrint();
    // Only the pages asked for are drawn; the labels before them are still
    // counted so that each page holds the same labels as in the preview.

    QPainter pintor;
    if (!pintor.begin(dispositivo))
        throw Erro(QStringLiteral("Não foi possível iniciar a impressão de \"%1\".").arg(titulo));
    const QFont f = fonte();
    pintor.setFont(f);
    pintor.setPen(Qt::black);
    const QFontMetricsF metricas(f, dispositivo);
    // Thousands of short Latin texts: on PDF (files and CUPS printers) glyphs
    // straight from the font's table are several times faster than laying out
    // each text. Other devices (the preview's page pictures) and texts with a
    // character the font lacks (which needs font fallback) take the usual way.
    QRawFont bruta;
    if (pintor.paintEngine() && pintor.paintEngine()->type() == QPaintEngine::Pdf) {
        bruta = QRawFont::fromFont(f);
        bruta.setPixelSize(layout.pontos * dispositivo->logicalDpiY() / 72.0);
    }
    const double ascendente = bruta.isValid() ? bruta.ascent() : metricas.ascent();
    const double pxX = dispositivo->logicalDpiX() / kMmPorPolegada;
    const double pxY = dispositivo->logicalDpiY() / kMmPorPolegada;
    // Positions are from the paper's corner, whatever margins the device keeps.
    const QPointF desvio =
        dispositivo->pageLayout().paintRectPixels(dispositivo->logicalDpiX()).topLeft();
    const int porPagina = layout.etiquetasPorPagina();

    // The glyph and advance of each Latin-1 character, looked up once:
    // label texts are almost all Latin-1, and the raw font maps characters
    // one by one (no shaping, no kerning), so the table gives what a lookup
    // of each text would. Index 0: the font lacks the character.
    struct Glifo {
        quint32 indice = 0;
        double avanco = 0;
    };
    std::array<Glifo, 256> latin1{};
    if (bruta.isValid()) {
        QString todos(int(latin1.size()), Qt::Uninitialized);
        for (int i = 0; i < todos.size(); ++i)
            todos[i] = QChar(char16_t(i));
        const QVector<quint32> indices = bruta.glyphIndexesForString(todos);
        const QVector<QPointF> avancos = bruta.advancesForGlyphIndexes(indices);
        for (qsizetype i = 0; i < qMin(indices.size(), avancos.size()); ++i)
            latin1[size_t(i)] = {indices[i], avancos[i].x()};
    }
    // The glyphs of a whole page go out in one run: Qt's PDF writer sets the
    // font, colour and text object again for every run, so one run per text
    // cost as much as the glyphs themselves. Glyph by glyph the page is the same.
    QVector<quint32> glifosDaPagina;
    QVector<QPointF> posicoesDaPagina;
    auto descarrega = [&] {
        if (glifosDaPagina.isEmpty())
            return;
        QGlyphRun corrida;
        corrida.setRawFont(bruta);
        corrida.setGlyphIndexes(glifosDaPagina);
        corrida.setPositions(posicoesDaPagina);
        pintor.drawGlyphRun(QPointF(), corrida);
        glifosDaPagina.clear();
        posicoesDaPagina.clear();
    };

    // Glyphs `glifo(i)` of `n`, from `base` on, as many as fit in `largura`.
    auto acrescenta = [&](qsizetype n, const QPointF& base, double largura, auto glifo) {
        double x = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const Glifo g = glifo(i);
            if (x + g.avanco > largura + 1e-6)
                break;
            glifosDaPagina.append(g.indice);
            posicoesDaPagina.append(QPointF(base.x() + x, base.y()));
            x += g.avanco;
        }
    };
    auto desenha = [&](const QString& valor, const QPointF& canto, double largura) {
        const QPointF base(canto.x(), canto.y() + ascendente);
        if (bruta.isValid()) {
            const bool doQuadro = std::all_of(valor.cbegin(), valor.cend(), [&](QChar c) {
                return c.unicode() < latin1.size() && latin1[c.unicode()].indice != 0;
            });
            if (doQuadro) {
                acrescenta(valor.size(), base, largura,
                           [&](qsizetype i) { return latin1[valor[i].unicode()]; });
                return;
            }
            const QVector<quint32> glifos = bruta.glyphIndexesForString(valor);
            if (!glifos.contains(0u)) {
                const QVector<QPointF> avancos = bruta.advancesForGlyphIndexes(glifos);
                acrescenta(qMin(glifos.size(), avancos.size()), base, largura, [&](qsizetype i) {
                    return Glifo{glifos[i], avancos[i].x()};
                });
                return;
            }
        }
        const QString parte = cortaNaLargura(valor, metricas, largura);
        if (!parte.isEmpty())
            pintor.drawText(base, parte);
    };

    // The data set's column of each text, looked up once (-1: no field).
    QVector<int> colunas(m_textos.size(), -1);
    if (m_dataSet) {
        m_dataSet->open();
        for (int i = 0; i < m_textos.size(); ++i)
            if (!m_textos[i].campo.isEmpty()) {
                colunas[i] = m_dataSet->fieldIndex(m_textos[i].campo);
                if (colunas[i] < 0)
                    (void)m_dataSet->fieldByName(m_textos[i].campo); // names the missing field
            }
    }

    int paginaNoDispositivo = 0; // report page now on the device, 0 before any
    auto imprimeEtiqueta = [&] {
        const int pagina = m_etiquetas / porPagina + 1;
        const int naPagina = m_etiquetas % porPagina;
        ++m_etiquetas;
        if (pagina < dePagina || pagina > atePagina)
            return;
        if (pagina != paginaNoDispositivo) {
            descarrega();
            if (paginaNoDispositivo != 0)
                dispositivo->newPage();
            paginaNoDispositivo = pagina;
        }
        if (AntesDaEtiqueta)
            AntesDaEtiqueta();
        const QPointF origem = layout.origem(naPagina);
        for (const TextoBanda& t : m_textos) {
            const QString valor =
                umaLinha(t.campo.isEmpty() ? t.texto : m_dataSet->fieldByName(t.campo).asString());
            if (valor.isEmpty())
                continue;
            // A text never reaches past its line, nor past the band's right edge.
            const double resto = layout.larguraEtiqueta - t.posicao.esquerda;
            const double largura = t.posicao.largura > 0 ? qMin(t.posicao.largura, resto) : resto;
            desenha(valor,
                    QPointF((origem.x() + t.posicao.esquerda) * pxX - desvio.x(),
                            (origem.y() + t.posicao.topo) * pxY - desvio.y()),
                    largura * pxX);
        }
    };

    if (m_dataSet) {
        m_dataSet->first();
        while (!m_dataSet->eof()) {
            imprimeEtiqueta();
            m_dataSet->next();
        }
    } else if (NeedData) {
        bool MoreData = true;
        NeedData(MoreData);
        while (MoreData) {
            imprimeEtiqueta();
            MoreData = false;
            NeedData(MoreData);
        }
    }
    descarrega();
    pintor.end();
    m_paginas = qMax(1, (m_etiquetas + porPagina - 1) / porPagina);
    return m_paginas;
}

void RelatorioEtiquetas::exportaPdf(const QString& caminho, int dePagina, int atePagina) {
    // Drawn in memory, then written by the checked helper: a full disk is
    // reported and leaves no empty or partial file.
    QBuffer memoria;
    memoria.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&memoria);
        pdf.setTitle(titulo);
        pdf.setCreator(QStringLiteral("Ravelo"));
        preparaDispositivo(&pdf);
        produzPaginas(&pdf, dePagina, atePagina);
    }
    gravaArquivoAtomico(caminho, memoria.data());
}

void RelatorioEtiquetas::preview(QWidget* pai) {
    QPrinter impressora(QPrinter::HighResolution);
    preparaDispositivo(&impressora);
    QPrintPreviewDialog dialogo(&impressora, pai);
    dialogo.setWindowTitle(titulo);
    // A print to a file goes through exportaPdf: Qt's printer would write
    // the file itself and leave it empty, without a word, on a full disk.
    connect(&dialogo, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) {
        protegido([&] {
            if (impressaoEmArquivo(p)) {
                const auto [de, ate] = faixaDe(p);
                exportaPdf(p->outputFileName(), de, ate);
            } else {
                produz(p);
            }
        });
    });
    dialogo.setWindowState(dialogo.windowState() | Qt::WindowMaximized);
    if (auto* visao = dialogo.findChild<QPrintPreviewWidget*>())
        visao->fitToWidth();
    // Page width through the dialog's own action, so its toolbar shows the
    // choice, and the first labels in sight: fitting centres the view on the
    // page. Again once the window manager has maximised the window.
    const auto inicio = [&dialogo] {
        if (auto* larguraDaPagina = dialogo.findChild<QAction*>(QStringLiteral("fitWidthAction")))
            larguraDaPagina->trigger();
        if (auto* vista = dialogo.findChild<QGraphicsView*>())
            vista->verticalScrollBar()->setValue(vista->verticalScrollBar()->minimum());
    };
    QTimer::singleShot(0, &dialogo, inicio);
    QTimer::singleShot(300, &dialogo, inicio);
    QTimer::singleShot(0, &dialogo, [this, &dialogo] { emit previewAberto(&dialogo); });
    dialogo.exec();
}

} // namespace relatorio
