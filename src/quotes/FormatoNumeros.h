#pragma once

#include <QString>

#include <optional>

class QLocale;

// Numbers as the quotes show them, hand them on and read them, with the
// system's decimal separator and no thousands separator.

// Money: the pattern "0.00" (12.5 gives "12,50" on a comma system).
QString formataValor(double valor);

// Quantities: the shortest decimal text that reads back as the same number
// (2 gives "2", 2.5 gives "2,5"), never in exponent form (100000 gives "100000").
QString formataQuantidade(double quantidade);

// The same rules with a locale of the caller's (the report generator prints in
// pt_BR whatever the system's locale).
QString formataQuantidade(double quantidade, const QLocale& localidade);

// A number pasted into a quantity or value box, as a spreadsheet or an
// e-mail writes it, turned into the form the box holds: digits and at most
// one decimal separator. "1.234,56", "R$ 1.234,56" and "1234,56" give
// "1234,56"; "1,234.56" gives "1234,56" too (the last mark of two kinds is
// the decimal one); "12.5" gives "12,5"; a lone point before three digits is
// the thousands mark ("1.234" gives "1234"). Anything else (letters, a minus
// sign, marks out of place) gives nothing.
std::optional<QString> numeroColado(const QString& texto);

// Whether the text of a quantity or value box converts to a number.
bool numeroValido(const QString& texto);
