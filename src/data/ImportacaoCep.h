#pragma once

#include <QString>

// Creates or replaces the postal-code table "Cep_" + UF of the open database
// from a CSV file (postal code; street; district; city), in one transaction:
// a malformed line stops the import with its line number and nothing changes.
// Returns the number of rows imported.
int importaCep(const QString& uf, const QString& arquivoCsv);
