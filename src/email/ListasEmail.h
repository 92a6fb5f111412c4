#pragma once

#include <QString>
#include <QStringList>

// Rules of the send window's address lists, body and attachments.
namespace listasemail {

// The addresses of a To or copy text: entries separated by ";" or ",",
// blanks around an entry ignored, empty entries skipped.
QStringList enderecos(const QString& texto);

// Whether the list holds the address, letter case ignored.
bool contem(const QStringList& lista, const QString& endereco);

// What the send remembers, in order: parts 1-3 of the To text, of the copy
// text, then part 1 of every To list entry, part 2 of every entry, part 3 of
// every entry, and the same over the copy list. Parts split at ";" and are
// trimmed; empty parts are left out, repeats are not (the caller stores a
// candidate only when no stored row equals it exactly).
QStringList candidatosGravacao(const QString& textoPara, const QString& textoCopia,
                               const QStringList& listaPara, const QStringList& listaCopia);

// The attachment field: its first part when that file exists, its second part
// when not empty and that file exists; later parts and missing files are left
// out without a word.
QStringList anexos(const QString& campo);

// The body sent: the typed text, four empty lines and the credit line, lines
// separated by CR LF.
QString corpoComCredito(const QString& texto);

inline const QString kCredito =
    QStringLiteral("Desenvolvido por Torvane System - (0xx11) 2804-5517");

} // namespace listasemail
