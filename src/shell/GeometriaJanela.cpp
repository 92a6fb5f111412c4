/*
 * Sizes the main window: a 1080-high screen with 1040 available gives height 1040.
 */
#include "shell/GeometriaJanela.h"

#include <algorithm>

QRect geometriaJanelaPrincipal(const QRect& tela, const QRect& disponivel) {
    const int barra = std::max(0, tela.height() - disponivel.height());
    return QRect(tela.topLeft(), QSize(tela.width(), tela.height() - barra));
}
