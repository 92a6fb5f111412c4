/*
 * Turns numbers into text and text back into numbers for the quote screens, in the default
 * locale's decimal separator and without thousands marks. Formatting and checking share one locale
 * setup, so text written by formataValor or formataQuantidade passes numeroValido. numeroColado
 * stands before them for foreign text: it works on characters alone, and never goes through a
 * double, so pasted digits are not rounded.
 */
#include "quotes/FormatoNumeros.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

namespace {
// Omit acts when writing and Reject when reading: with both, "1.234" on a comma system fails to
// convert instead of silently becoming 1234.
QLocale semMilhar(QLocale l) {
    l.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return l;
}

QLocale local() {
    return semMilhar(QLocale());
}

// Compares with ASCII '0' to '9' because QChar::isDigit would also accept the digits of other
// scripts.
bool soDigitos(const QString& s) {
    if (s.isEmpty())
        return false;
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Digits grouped by threes ("1", "12.345", "1.234.567"), the first group not
// a lone zero; returns the digits without the marks.
std::optional<QString> semMilhares(const QString& parte, QChar marca) {
    const QStringList grupos = parte.split(marca);
    if (grupos.size() == 1)
        return soDigitos(parte) ? std::optional<QString>(parte) : std::nullopt;
    const QString& primeiro = grupos.first();
    // Refusing a lone zero makes "0.500" fail here, so numeroColado reads its point as a decimal
    // one.
    if (!soDigitos(primeiro) || primeiro.size() > 3 || primeiro == QLatin1String("0"))
        return std::nullopt;
    for (qsizetype i = 1; i < grupos.size(); ++i)
        if (grupos[i].size() != 3 || !soDigitos(grupos[i]))
            return std::nullopt;
    return grupos.join(QString());
}
} // namespace

QString formataValor(double valor) {
    return local().toString(valor, 'f', 2);
}

QString formataQuantidade(double quantidade) {
    return formataQuantidade(quantidade, QLocale());
}

QString formataQuantidade(double quantidade, const QLocale& localidade) {
    return semMilhar(localidade).toString(quantidade, 'f', QLocale::FloatingPointShortest);
}

std::optional<QString> numeroColado(const QString& texto) {
    QString s = texto.trimmed();
    if (s.startsWith(QLatin1String("R$")))
        s = s.mid(2).trimmed();
    const QChar ponto(QLatin1Char('.'));
    const QChar virgula(QLatin1Char(','));
    const qsizetype ultimoPonto = s.lastIndexOf(ponto);
    const qsizetype ultimaVirgula = s.lastIndexOf(virgula);
    QString inteira = s;
    QString decimais;
    bool temDecimais = false;
    QChar milhar = ponto;
    if (ultimoPonto >= 0 && ultimaVirgula >= 0) {
        // Both marks: the last one is the decimal separator.
        const qsizetype decimal = qMax(ultimoPonto, ultimaVirgula);
        // The other mark must then group the whole part. A second decimal mark, as in "1,2,345.6"
        // or "1.234.5,6", either breaks the grouping or fails the digit check below.
        milhar = decimal == ultimoPonto ? virgula : ponto;
        inteira = s.left(decimal);
        decimais = s.mid(decimal + 1);
        temDecimais = true;
    } else if (ultimaVirgula >= 0) {
        // Commas only: one is the decimal comma, several are thousands marks.
        milhar = virgula;
        if (s.count(virgula) == 1) {
            inteira = s.left(ultimaVirgula);
            decimais = s.mid(ultimaVirgula + 1);
            temDecimais = true;
        }
    } else if (ultimoPonto >= 0 && s.count(ponto) == 1) {
        // One point: the thousands mark where it groups three digits the way
        // the firm writes them, else a decimal point.
        if (!semMilhares(s, ponto)) {
            inteira = s.left(ultimoPonto);
            decimais = s.mid(ultimoPonto + 1);
            temDecimais = true;
        }
    }
    // ",5" becomes "0,5".
    if (inteira.isEmpty() && temDecimais) {
        if (decimais.isEmpty())
            return std::nullopt; // a lone mark
        inteira = QStringLiteral("0");
    }
    const std::optional<QString> digitos = semMilhares(inteira, milhar);
    if (!digitos)
        return std::nullopt;
    // A trailing mark is dropped: "5," gives "5".
    if (!temDecimais || decimais.isEmpty())
        return *digitos;
    if (!soDigitos(decimais))
        return std::nullopt;
    return *digitos + QLocale().decimalPoint() + decimais;
}

// isfinite turns away "inf" and "nan", which QLocale can convert with ok set.
bool numeroValido(const QString& texto) {
    bool ok = false;
    const double v = local().toDouble(texto.trimmed(), &ok);
    return ok && std::isfinite(v);
}
