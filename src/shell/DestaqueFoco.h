#pragma once

#include <QColor>
#include <QWidget>

// Money green, the background of the focused edit box.
inline const QColor kVerdeDinheiro(192, 220, 192);

// The control the focus highlight colours when `w` gets the focus: a
// single-line edit (masked or not), a memo or a combo box, of exactly those
// kinds. The edit line of an editable combo box gives the combo box. Null for
// everything else: buttons, grids and their cell editors, the tree, spin
// boxes, data-bound edit boxes.
QWidget* controleDestacavel(QWidget* w);

// Sets the control's background to money green or back to the window colour.
void pintaFundo(QWidget* controle, bool destacado);
