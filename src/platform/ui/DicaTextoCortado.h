#pragma once

#include <QObject>

class QAbstractItemView;
class QLineEdit;

// Shows the whole text of a grid cell as a tooltip when the cell is too
// narrow to show it (e-mail addresses, file paths). Installed on the view's
// viewport; the view owns it.
void mostraTextoCortadoNaDica(QAbstractItemView* vista);

// The line edit's tooltip follows its text, one entry of a ";" list per line,
// so long paths and address lists can be read whole.
void dicaSegueTexto(QLineEdit* caixa);
