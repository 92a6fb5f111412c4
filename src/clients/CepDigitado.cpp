/*
 * Limits a postal code while it is typed, then reduces it to eight digits or refuses it.
 */
#include "clients/CepDigitado.h"

#include "data/Rotinas.h"

const QRegularExpression& formaCepDigitado() {
    // Every part is optional so that half-typed text such as "013" still matches.
    static const QRegularExpression forma(QStringLiteral("[0-9]{0,5}[-.]?[0-9]{0,3}"));
    return forma;
}

QString digitosCep(const QString& digitado, bool* completo) {
    const QString digitos = RemoveSinais(digitado);
    static const QRegularExpression oito(QStringLiteral("^[0-9]{8}$"));
    const bool ok = digitos.isEmpty() || oito.match(digitos).hasMatch();
    if (completo)
        *completo = ok;
    // Blank and incomplete both return empty text; only completo tells them apart.
    return ok ? digitos : QString();
}

QString avisoCepIncompleto(const QString& digitado) {
    return QStringLiteral("O CEP '%1' está incompleto: digite os 8 números, por exemplo "
                          "01310-100.")
        .arg(digitado);
}
