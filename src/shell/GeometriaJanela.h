#pragma once

#include <QRect>

// Place of the main window: the whole width of the screen, its height less the
// taskbar's, at the screen's top-left corner. The taskbar is what the screen's
// available area leaves out of its height (panels docked at a side take no
// height).
QRect geometriaJanelaPrincipal(const QRect& tela, const QRect& disponivel);
