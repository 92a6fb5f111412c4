/*
 * Works out how many labels fit on a sheet and where each one starts, in millimetres.
 */
#include "platform/relatorio/LayoutEtiquetas.h"

#include <algorithm>
#include <cmath>

namespace relatorio {

namespace {
// Lengths come from decimal millimetres: a band that ends on the margin fits.
constexpr double kFolga = 1e-6;
} // namespace

int LayoutEtiquetas::linhasPorPagina() const {
    if (alturaEtiqueta <= 0)
        return 1;
    const double util = alturaPagina - margemSuperior - margemInferior;
    return std::max(1, static_cast<int>(std::floor((util + kFolga) / alturaEtiqueta)));
}

int LayoutEtiquetas::colunasPorPagina() const {
    if (larguraEtiqueta <= 0)
        return std::max(1, colunas);
    const double util = larguraPagina - margemEsquerda - margemDireita;
    // n labels need only n - 1 gaps, so one gap is added to the width: 215.9 mm with 66.7 mm
    // labels and 3 mm gaps gives 218.9 / 69.7, so 3.
    const int cabem = static_cast<int>(
        std::floor((util + espacoColunas + kFolga) / (larguraEtiqueta + espacoColunas)));
    return std::clamp(cabem, 1, std::max(1, colunas));
}

QPointF LayoutEtiquetas::origem(int indice) const {
    const int porLinha = colunasPorPagina();
    // With three per row, index 7 is row 2, column 1, both counted from 0.
    const int linha = indice / porLinha;
    const int coluna = indice % porLinha;
    return {margemEsquerda + coluna * (larguraEtiqueta + espacoColunas),
            margemSuperior + linha * alturaEtiqueta};
}

} // namespace relatorio
