/*
 * Each byte becomes one UTF-16 unit: its own value outside 0x80-0x9F, a table entry inside.
 */
#include "Windows1252.h"

#include <array>

namespace windows1252 {

namespace {
// 0x80-0x9F; 0 marks an undefined byte.
constexpr std::array<char16_t, 32> kFaixa = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
} // namespace

bool definido(uchar byte) {
    return byte < 0x80 || byte >= 0xA0 || kFaixa[byte - 0x80] != 0;
}

QString decodifica(QByteArrayView bytes) {
    // One unit per byte, so the size is known beforehand and the loop fills every position. 0x80
    // reads entry 0, U+20AC; 0x81 reads a 0 and becomes U+FFFD.
    QString s(bytes.size(), Qt::Uninitialized);
    QChar* d = s.data();
    for (const char c : bytes) {
        const uchar b = uchar(c);
        if (b < 0x80 || b >= 0xA0)
            *d++ = QChar(b);
        else
            *d++ = kFaixa[b - 0x80] ? QChar(kFaixa[b - 0x80]) : QChar(QChar::ReplacementCharacter);
    }
    return s;
}

} // namespace windows1252
