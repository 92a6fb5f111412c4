#include "data/Acentos.h"

namespace {

// Plain letter of each character from U+00C0 to U+00FF; 0 keeps the character
// (×, ÷, Æ, Ð, Ø, Þ, ß, æ, ð, ø, þ have no plain letter of one character).
constexpr char16_t kLatin1[64] = {
    u'A', u'A', u'A', u'A', u'A', u'A', 0,    u'C', // À Á Â Ã Ä Å Æ Ç
    u'E', u'E', u'E', u'E', u'I', u'I', u'I', u'I', // È É Ê Ë Ì Í Î Ï
    0,    u'N', u'O', u'O', u'O', u'O', u'O', 0,    // Ð Ñ Ò Ó Ô Õ Ö ×
    0,    u'U', u'U', u'U', u'U', u'Y', 0,    0,    // Ø Ù Ú Û Ü Ý Þ ß
    u'a', u'a', u'a', u'a', u'a', u'a', 0,    u'c', // à á â ã ä å æ ç
    u'e', u'e', u'e', u'e', u'i', u'i', u'i', u'i', // è é ê ë ì í î ï
    0,    u'n', u'o', u'o', u'o', u'o', u'o', 0,    // ð ñ ò ó ô õ ö ÷
    0,    u'u', u'u', u'u', u'u', u'y', 0,    u'y', // ø ù ú û ü ý þ ÿ
};

} // namespace

QString semAcentos(const QString& texto) {
    QString r = texto;
    for (QChar& c : r) {
        const char16_t u = c.unicode();
        if (u >= 0xC0 && u <= 0xFF && kLatin1[u - 0xC0] != 0)
            c = QChar(kLatin1[u - 0xC0]);
    }
    return r;
}
