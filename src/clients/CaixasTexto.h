#pragma once

#include <QString>
#include <QValidator>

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

// Keeps a CNPJ box to digits and letters A-Z: the mask alone takes any letter.
class ValidadorCnpj : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& texto, int& posicao) const override;
};

// Shows a stored CPF/CNPJ in a masked box, each character in its own position
// (setText would close up the gaps of a number stored partly typed).
void mostraMascarado(QLineEdit* caixa, const QString& gravado, const QString& emBranco);

// Fixed-pitch font for every edit box (and editable combo) under `janela`.
void usaFonteFixa(QWidget* janela);

// Column widths of a grid, in characters of its font.
void defineLarguras(QTableView* grade, const QVector<int>& caracteres);

// Width of a masked box: room for its whole mask text.
void larguraDaMascara(QLineEdit* caixa);
