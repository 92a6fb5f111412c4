#pragma once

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

// Fixed-pitch font for every edit box (and editable combo) under `janela`.
void usaFonteFixa(QWidget* janela);

// Column widths of a grid, in characters of its font.
void defineLarguras(QTableView* grade, const QVector<int>& caracteres);

// Width of a masked box: room for its whole mask text.
void larguraDaMascara(QLineEdit* caixa);
