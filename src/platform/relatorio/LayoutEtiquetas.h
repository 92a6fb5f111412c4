#pragma once

#include <QPointF>
#include <QString>

namespace relatorio {

// Where a text stands inside the label band, in millimetres.
struct PosicaoTexto {
    double topo = 0;
    double esquerda = 0;
    double largura = 0; // 0: as wide as its text, up to the band's right edge
};

// A sheet of labels, all lengths in millimetres. Labels fill a page across
// each row first (left to right), then the next row down, so a part-used
// sheet leaves whole rows free at its foot.
struct LayoutEtiquetas {
    double larguraPagina = 215.9; // Letter, portrait
    double alturaPagina = 279.4;
    double margemEsquerda = 0;
    double margemDireita = 0;
    double margemSuperior = 0;
    double margemInferior = 0;
    int colunas = 1;
    double espacoColunas = 0;
    double larguraEtiqueta = 0;
    double alturaEtiqueta = 0;
    QString fonte;      // preferred family
    double pontos = 10; // font size in points
    double alturaLinha = 0;

    // Rows and columns of whole labels that fit between the margins (at least 1).
    int linhasPorPagina() const;
    int colunasPorPagina() const;
    int etiquetasPorPagina() const { return linhasPorPagina() * colunasPorPagina(); }
    // Top-left corner on the page of the label at `indice` (0-based) of a page.
    QPointF origem(int indice) const;
};

} // namespace relatorio
