#pragma once

#include <QFont>
#include <QString>
#include <QValidator>
#include <QVector>

class QLineEdit;
class QTableView;
class QWidget;

// Turns what is typed into upper case (names, addresses) or lower case (e-mail).
class ValidadorCaixa : public QValidator {
    Q_OBJECT
public:
    ValidadorCaixa(bool maiusculas, QObject* parent);
    State validate(QString& texto, int& posicao) const override;

private:
    bool m_maiusculas;
};

// The fixed-pitch font of the boxes and grids: Courier New, else Liberation
// Mono (same metrics), at the system's fixed-font size, whatever fonts the
// machine has.
QFont fonteFixa();

// Fixed-pitch font for every edit box (and editable combo) under `janela`.
void usaFonteFixa(QWidget* janela);

// Column widths of a grid, given as each field's width in characters. The
// grid takes the fixed-pitch font, so a field's longest stored value fits its
// width; each column is then sized to what it shows (never narrower than its
// title nor wider than its field) and kept so while the rows change. When
// the columns would pass the grid's width, the long text columns give up room
// (their text is elided) while short fields (codes, documents, phones) stay
// whole, so no horizontal scroll bar appears where that is possible.
void defineLarguras(QTableView* grade, const QVector<int>& caracteres);

// Width of a masked box: room for its whole mask text.
void larguraDaMascara(QLineEdit* caixa);
