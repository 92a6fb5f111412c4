/*
 * Converts between a masked box's edit text, with "_" for a blank, and the stored form, with a
 * space there. Both directions use the box's blank text as the layout, so its length and
 * punctuation define the positions.
 */
#include "clients/DocumentoMascarado.h"

namespace {

// Positions of a blank mask text that hold punctuation rather than a character.
bool literal(const QString& emBranco, int i) {
    return emBranco.at(i) != QLatin1Char('_');
}

} // namespace

bool mascaraEmBranco(const QString& textoEdicao, const QString& emBranco) {
    return textoEdicao.isEmpty() || textoEdicao == emBranco;
}

QString formaGravada(const QString& textoEdicao, const QString& emBranco) {
    if (mascaraEmBranco(textoEdicao, emBranco))
        return {};
    QString r = textoEdicao;
    r.replace(QLatin1Char('_'), QLatin1Char(' '));
    return r;
}

QString textoEdicao(const QString& gravado, const QString& emBranco) {
    if (gravado.trimmed().isEmpty())
        return emBranco;
    if (gravado.size() != emBranco.size())
        return gravado;
    for (int i = 0; i < emBranco.size(); ++i)
        if (literal(emBranco, i) && gravado.at(i) != emBranco.at(i))
            return gravado;
    QString r = gravado;
    // Only spaces at typing positions turn into blanks: "123.4  .   -  " gives "123.4__.___-__".
    for (int i = 0; i < r.size(); ++i)
        if (!literal(emBranco, i) && r.at(i) == QLatin1Char(' '))
            r[i] = QLatin1Char('_');
    return r;
}

bool cnpjAceitavel(const QString& textoEdicao) {
    // Lower-case letters fail here, so the mask's upper-casing has to come first; an empty text
    // passes.
    for (const QChar c : textoEdicao) {
        const bool ok = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                        (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                        QStringLiteral("_./- ").contains(c);
        if (!ok)
            return false;
    }
    return true;
}
