#pragma once

#include <QString>
#include <QValidator>

class QLineEdit;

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
