#pragma once

#include <QString>

// Creates or replaces the postal-code table "Cep_" + UF of the open database
// from a CSV file (postal code; street; district; city), in one transaction:
// a malformed line stops the import with its line number and nothing changes.
// The file is read as a stream (memory does not grow with its size). Its
// encoding is decided from its bytes: valid UTF-8 is UTF-8; otherwise it is
// read as Windows-1252 only when that is unambiguous (no UTF-8 sequences
// anywhere, no byte that code page leaves undefined), else it is refused
// naming the first line that is not UTF-8. A file without a single postal code
// is refused and the old table stays. Returns the number of rows imported.
int importaCep(const QString& uf, const QString& arquivoCsv);
