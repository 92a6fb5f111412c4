#pragma once

#include <QString>

class QLocale;

// Numbers as the quotes show them and hand them on, with the system's decimal
// separator and no thousands separator.

// Money: the pattern "0.00" (12.5 gives "12,50" on a comma system).
QString formataValor(double valor);

// Quantities: the shortest decimal text that reads back as the same number
// (2 gives "2", 2.5 gives "2,5"), never in exponent form (100000 gives "100000").
QString formataQuantidade(double quantidade);

// The same rules with a locale of the caller's (the report generator prints in
// pt_BR whatever the system's locale).
QString formataQuantidade(double quantidade, const QLocale& localidade);
