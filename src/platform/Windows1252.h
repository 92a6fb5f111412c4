#pragma once

#include <QByteArrayView>
#include <QString>

// Windows-1252, the code page of the firm's older Portuguese text files. It
// differs from Latin-1 only in 0x80-0x9F, where it has typographic signs
// (€, curly quotes, dashes) and leaves five bytes undefined.
namespace windows1252 {

// Whether the byte has a character in the code page.
bool definido(uchar byte);
// The text of `bytes`; an undefined byte becomes U+FFFD.
QString decodifica(QByteArrayView bytes);

} // namespace windows1252
