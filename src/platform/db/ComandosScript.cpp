/*
 * Cuts a script into statements at the semicolons that lie outside strings, comments and
 * dollar-quoted bodies, in one pass from left to right. Such stretches are copied whole into the
 * current statement, and one left unclosed runs to the script's end.
 */
#include "db/ComandosScript.h"

namespace db {

QStringList comandosDoScript(const QString& script) {
    QStringList comandos;
    QString atual;
    bool temCodigo = false; // something besides blanks and comments
    const qsizetype n = script.size();
    qsizetype i = 0;
    // Copies from `i` and moves it there, so `fim` must lie beyond `i` for the loop to advance.
    auto copiaAte = [&](qsizetype fim) {
        atual += script.mid(i, fim - i);
        i = fim;
    };
    while (i < n) {
        const QChar c = script[i];
        if (c == u'-' && i + 1 < n && script[i + 1] == u'-') {
            const qsizetype fim = script.indexOf(u'\n', i);
            copiaAte(fim < 0 ? n : fim);
        } else if (c == u'/' && i + 1 < n && script[i + 1] == u'*') {
            const qsizetype fim = script.indexOf(QStringLiteral("*/"), i + 2);
            copiaAte(fim < 0 ? n : fim + 2);
        } else if (c == u'\'' || c == u'"') {
            // A doubled quote inside is two strings back to back: same result.
            const qsizetype fim = script.indexOf(c, i + 1);
            copiaAte(fim < 0 ? n : fim + 1);
            temCodigo = true;
        } else if (c == u'$' &&
                   !(i > 0 && (script[i - 1].isLetterOrNumber() || script[i - 1] == u'_'))) {
            qsizetype j = i + 1;
            while (j < n && (script[j].isLetterOrNumber() || script[j] == u'_'))
                ++j;
            // The tag between the dollar signs may be empty or a word, as in $$ or $corpo$, but
            // may not start with a digit. The same delimiter must close the body, so semicolons
            // inside $corpo$ do not split it.
            const bool marca =
                j < n && script[j] == u'$' && !(j > i + 1 && script[i + 1].isDigit());
            if (marca) {
                const QString delimitador = script.mid(i, j + 1 - i);
                const qsizetype fim = script.indexOf(delimitador, j + 1);
                copiaAte(fim < 0 ? n : fim + delimitador.size());
            } else {
                copiaAte(i + 1); // a parameter such as $1
            }
            temCodigo = true;
        } else if (c == u';') {
            // A piece of blanks or comments alone is dropped: "a;; -- fim" gives just "a".
            if (temCodigo)
                comandos << atual.trimmed();
            atual.clear();
            temCodigo = false;
            ++i;
        } else {
            if (!c.isSpace())
                temCodigo = true;
            copiaAte(i + 1);
        }
    }
    if (temCodigo)
        comandos << atual.trimmed();
    return comandos;
}

} // namespace db
