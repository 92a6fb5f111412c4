/*
 * Builds the page measurements of the two label sheets, which differ only in their top margin.
 */
#include "labels/LayoutsEtiquetas.h"

namespace etiquetas {

namespace {
// Width used: 8 + 3 x 63.76 + 2 x 6 + 4 = 215.28 of 215.9 mm.
relatorio::LayoutEtiquetas folhaCarta(double margemSuperior) {
    relatorio::LayoutEtiquetas l;
    l.larguraPagina = 215.9;
    l.alturaPagina = 279.4;
    l.margemEsquerda = 8.0;
    l.margemDireita = 4.0;
    l.margemInferior = 12.7;
    l.margemSuperior = margemSuperior;
    l.colunas = 3;
    l.espacoColunas = 6.0;
    l.larguraEtiqueta = 63.76;
    l.alturaEtiqueta = 25.4;
    l.fonte = QStringLiteral("Courier New");
    l.pontos = 8;
    l.alturaLinha = 4.5;
    return l;
}
} // namespace

relatorio::LayoutEtiquetas layoutClientes() {
    return folhaCarta(14.5);
}

// 279.4 - 12.7 - 12.5 leaves 254.2 mm; ten rows take 254.
relatorio::LayoutEtiquetas layoutEmitente() {
    return folhaCarta(12.5);
}

} // namespace etiquetas
