#pragma once

#include <QRegularExpression>
#include <QString>

// A postal code as people write it: "01310-100", "01310100", "01310.100".

// What the box lets through while typing: up to five digits, one hyphen or
// point, up to three digits (nine characters at most).
const QRegularExpression& formaCepDigitado();

// The eight digits of a whole postal code; empty for a blank box. `completo`
// tells false for a code without its eight digits, which is never stored.
QString digitosCep(const QString& digitado, bool* completo);

// What the user is told about a code without its eight digits.
QString avisoCepIncompleto(const QString& digitado);
