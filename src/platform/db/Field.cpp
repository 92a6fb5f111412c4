/*
 * Converts column values between the form kept in the database, the typed form used by code and
 * the text shown to the user, and implements the field accessors on top of these conversions. A
 * field holds no value of its own: it keeps a data set and a column index, so what it returns
 * follows that data set's current state. Reads take the stored value through fromStored, with
 * displayText formatting it for the user. Writes go through toStored and then setStoredValue, and
 * a value that does not convert throws before the data set is touched.
 */
#include "db/Field.h"

#include "Erro.h"
#include "db/DataSet.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

namespace db {

namespace {

// These are both what toStored writes and what fromStored expects, so a changed format would make
// rows already saved unreadable. Year first and padded to fixed width, the texts also sort in date
// order.
const QString kIsoDate = QStringLiteral("yyyy-MM-dd");
const QString kIsoTime = QStringLiteral("HH:mm:ss");

// The user's decimal sign without thousands separators: with a decimal comma, 1234.5 gives
// "1234,5" and not "1.234,5".
QLocale numberLocale() {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

// The whole trimmed text has to be a number that fits 64 bits: " 42 " gives 42, while an empty
// text, "4,0" or "12a" throws. Callers that accept empty text test for it first.
qint64 parseInteger(const QString& text) {
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw ErroConversao(QStringLiteral("'%1' não é um valor inteiro válido").arg(text));
    return v;
}

double parseFloat(const QString& text) {
    bool ok = false;
    // Reads what a user types, so the decimal sign is the locale's: "12,5" is 12.5 where the comma
    // is decimal. The finite check keeps infinities and NaN out whatever the parser accepts.
    const double v = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        throw ErroConversao(QStringLiteral("'%1' não é um valor numérico válido").arg(text));
    return v;
}

QDate parseDate(const QString& text) {
    const QString t = text.trimmed();
    // Tried in order whatever the locale, with the day before the month in both slashed forms:
    // "5/3/2024" is 5 March. An impossible day such as "31/02/2024" matches none and throws.
    for (const char* format : {"dd/MM/yyyy", "d/M/yyyy", "yyyy-MM-dd"}) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(format));
        if (d.isValid())
            return d;
    }
    throw ErroConversao(QStringLiteral("'%1' não é uma data válida").arg(text));
}

QTime parseTime(const QString& text) {
    const QString t = text.trimmed();
    // Seconds may be left out and count as zero: "8:30" gives 08:30:00, while "24:00" matches no
    // format and throws.
    for (const char* format : {"HH:mm:ss", "H:mm:ss", "HH:mm", "H:mm"}) {
        const QTime v = QTime::fromString(t, QString::fromLatin1(format));
        if (v.isValid())
            return v;
    }
    throw ErroConversao(QStringLiteral("'%1' não é uma hora válida").arg(text));
}

// A text of spaces is not blank: toStored passes it on to the parser of a numeric, date or time
// field, which refuses it.
bool isBlank(const QVariant& v) {
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

} // namespace

// Tests run in order and the first match wins: "BIGINT" is Integer, "NUMERIC(10,2)" is Float with
// size 0. An empty or unrecognised declaration falls through to Text. `size` may be null when the
// caller needs only the type.
FieldType typeFromDeclaration(const QString& declared, int* size) {
    const QString d = declared.trimmed().toUpper();
    if (size) {
        // "VARCHAR(40)": the number in parentheses, none for "NUMERIC(10,2)".
        // Asked for every column at every opening of a set: no pattern matching.
        *size = 0;
        const qsizetype abre = d.indexOf(QLatin1Char('('));
        const qsizetype fecha = abre < 0 ? -1 : d.indexOf(QLatin1Char(')'), abre);
        // For "VARCHAR(40)" the parentheses are at 7 and 10, so this takes 2 characters from 8:
        // "40". A missing parenthesis leaves the view empty and the size 0.
        const QStringView numero =
            fecha < 0 ? QStringView() : QStringView(d).mid(abre + 1, fecha - abre - 1);
        if (!numero.isEmpty() &&
            std::all_of(numero.begin(), numero.end(), [](QChar c) { return c.isDigit(); }))
            *size = numero.toInt();
    }
    if (d.startsWith(QLatin1String("DATE")))
        return FieldType::Date;
    if (d.startsWith(QLatin1String("TIME")))
        return FieldType::Time;
    if (d.contains(QLatin1String("INT")))
        return FieldType::Integer;
    if (d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("FLOA")) ||
        d.contains(QLatin1String("DOUB")) || d.contains(QLatin1String("NUM")))
        return FieldType::Float;
    return FieldType::Text;
}

// Null comes back as an invalid variant for each type, so callers test isNull before converting
// further.
QVariant fromStored(FieldType type, const QVariant& stored) {
    if (stored.isNull())
        return {};
    switch (type) {
    case FieldType::Integer:
        // The engine may hand back text even for a column declared as a number, so the variant's
        // actual type decides the path.
        return stored.typeId() == QMetaType::QString ? QVariant(parseInteger(stored.toString()))
                                                     : QVariant(stored.toLongLong());
    case FieldType::Float:
        // Stored text has a decimal point whatever the locale, hence not parseFloat, which reads
        // the user's decimal sign.
        return stored.typeId() == QMetaType::QString ? QVariant(stored.toString().toDouble())
                                                     : QVariant(stored.toDouble());
    case FieldType::Date: {
        if (stored.typeId() == QMetaType::QDate) // a server's date column
            return stored.toDate();
        const QDate d = QDate::fromString(stored.toString(), kIsoDate);
        if (!d.isValid())
            throw ErroConversao(
                QStringLiteral("'%1' não é uma data válida").arg(stored.toString()));
        return d;
    }
    case FieldType::Time: {
        if (stored.typeId() == QMetaType::QTime)
            return stored.toTime();
        const QString t = stored.toString();
        QTime v = QTime::fromString(t, kIsoTime);
        // A stored time without seconds is accepted too; toStored writes them back as ":00".
        if (!v.isValid())
            v = QTime::fromString(t, QStringLiteral("HH:mm"));
        if (!v.isValid())
            throw ErroConversao(QStringLiteral("'%1' não é uma hora válida").arg(t));
        return v;
    }
    case FieldType::Text:
        return stored.toString();
    }
    return stored;
}

// Null shows as empty text. A stored value that fromStored refuses throws here too, so drawing a
// cell can raise ErroConversao.
QString displayText(FieldType type, const QVariant& stored) {
    const QVariant v = fromStored(type, stored);
    if (v.isNull())
        return {};
    switch (type) {
    case FieldType::Integer:
        return QString::number(v.toLongLong());
    case FieldType::Float:
        // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 shows as 0.3, with the
        // locale's decimal sign, instead of 0.30000000000000004.
        return numberLocale().toString(v.toDouble(), 'g', 15);
    case FieldType::Date:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case FieldType::Time:
        return v.toTime().toString(kIsoTime);
    case FieldType::Text:
        return v.toString();
    }
    return v.toString();
}

QVariant toStored(FieldType type, int size, const QVariant& value) {
    // Clearing an input box stores NULL in a number, date or time field, but in a Text field an
    // empty text stays an empty text; there only null gives NULL.
    if (isBlank(value) && type != FieldType::Text)
        return {};
    if (value.isNull())
        return {};
    const bool isText = value.typeId() == QMetaType::QString;
    switch (type) {
    case FieldType::Integer:
        if (isText)
            return parseInteger(value.toString());
        // A double is taken only when it is whole: 3.0 is stored as 3, while 3.5 throws instead of
        // losing its fraction silently.
        if (value.typeId() == QMetaType::Double) {
            const double d = value.toDouble();
            if (d != std::floor(d))
                throw ErroConversao(QStringLiteral("'%1' não é um valor inteiro válido")
                                        .arg(numberLocale().toString(d, 'g', 15)));
        }
        return value.toLongLong();
    case FieldType::Float:
        return isText ? parseFloat(value.toString()) : value.toDouble();
    case FieldType::Date: {
        // A date with a time keeps only its date. Any type other than these two goes through its
        // text form and must match one of parseDate's formats.
        const QDate d = value.typeId() == QMetaType::QDate       ? value.toDate()
                        : value.typeId() == QMetaType::QDateTime ? value.toDateTime().date()
                                                                 : parseDate(value.toString());
        if (!d.isValid())
            throw ErroConversao(QStringLiteral("'%1' não é uma data válida").arg(value.toString()));
        return d.toString(kIsoDate);
    }
    case FieldType::Time: {
        // The date part of a QDateTime is dropped, and the stored format drops milliseconds.
        const QTime t = value.typeId() == QMetaType::QTime       ? value.toTime()
                        : value.typeId() == QMetaType::QDateTime ? value.toDateTime().time()
                                                                 : parseTime(value.toString());
        if (!t.isValid())
            throw ErroConversao(QStringLiteral("'%1' não é uma hora válida").arg(value.toString()));
        return t.toString(kIsoTime);
    }
    case FieldType::Text: {
        // A number put in a Text field takes the same form displayText gives a Float, so 2.5
        // becomes "2,5" where the comma is decimal.
        QString text = value.typeId() == QMetaType::Double
                           ? numberLocale().toString(value.toDouble(), 'g', 15)
                           : value.toString();
        // Like a fixed-width column, a text longer than its field keeps what fits.
        if (size > 0 && text.size() > size)
            text.truncate(size);
        return text;
    }
    }
    return value;
}

QString Field::name() const {
    return m_dataSet->columnName(m_index);
}

FieldType Field::type() const {
    return m_dataSet->columnType(m_index);
}

int Field::size() const {
    return m_dataSet->columnSize(m_index);
}

// Looks at the stored value without converting it, so it does not throw on a malformed one as
// value() does. An empty text is not null.
bool Field::isNull() const {
    return m_dataSet->storedValue(m_index).isNull();
}

QVariant Field::value() const {
    return fromStored(type(), m_dataSet->storedValue(m_index));
}

QString Field::asString() const {
    return displayText(type(), m_dataSet->storedValue(m_index));
}

// Null reads as 0 for each type, dates and times included, because that test comes before the type
// is looked at.
int Field::asInteger() const {
    const QVariant v = value();
    if (v.isNull())
        return 0;
    // A value that does not fit is a conversion error, never a wrapped number.
    const auto fits = [](qint64 n, const QString& text) {
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            throw ErroConversao(QStringLiteral("'%1' não é um valor inteiro válido").arg(text));
        return static_cast<int>(n);
    };
    switch (type()) {
    case FieldType::Integer:
        return fits(v.toLongLong(), QString::number(v.toLongLong()));
    case FieldType::Float: {
        // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
        const double d = std::round(v.toDouble());
        const QString text = numberLocale().toString(v.toDouble(), 'g', 15);
        // Written as a negated range so that NaN, for which both comparisons are false, is refused
        // too. The cast below is defined only for values inside the range.
        if (!(d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max()))
            throw ErroConversao(QStringLiteral("'%1' não é um valor inteiro válido").arg(text));
        return static_cast<int>(d);
    }
    case FieldType::Text:
        // Empty text counts as 0; other text must be a whole number, so "2,5" throws here although
        // a Float field holding 2.5 is rounded.
        return v.toString().isEmpty() ? 0 : fits(parseInteger(v.toString()), v.toString());
    default:
        throw ErroConversao(
            QStringLiteral("O campo %1 não pode ser lido como inteiro").arg(name()));
    }
}

double Field::asFloat() const {
    const QVariant v = value();
    if (v.isNull())
        return 0.0;
    switch (type()) {
    case FieldType::Integer:
    case FieldType::Float:
        return v.toDouble();
    case FieldType::Text:
        // Text is read with the locale's decimal sign, the form toStored gives a double written to
        // a Text field.
        return v.toString().isEmpty() ? 0.0 : parseFloat(v.toString());
    default:
        throw ErroConversao(QStringLiteral("O campo %1 não pode ser lido como número").arg(name()));
    }
}

// Null and empty text both give an invalid QDate, so the caller checks isValid before using it.
QDate Field::asDate() const {
    const QVariant v = value();
    if (v.isNull())
        return {};
    if (type() == FieldType::Date)
        return v.toDate();
    if (type() == FieldType::Text)
        return v.toString().isEmpty() ? QDate() : parseDate(v.toString());
    throw ErroConversao(QStringLiteral("O campo %1 não pode ser lido como data").arg(name()));
}

QTime Field::asTime() const {
    const QVariant v = value();
    if (v.isNull())
        return {};
    if (type() == FieldType::Time)
        return v.toTime();
    // Empty text reads as midnight, a valid time, while null gives an invalid one.
    if (type() == FieldType::Text)
        return v.toString().isEmpty() ? QTime(0, 0) : parseTime(v.toString());
    throw ErroConversao(QStringLiteral("O campo %1 não pode ser lido como hora").arg(name()));
}

// The conversion finishes before setStoredValue is called, so a refused value leaves the previous
// one in place.
void Field::setValue(const QVariant& value) {
    m_dataSet->setStoredValue(m_index, toStored(type(), size(), value));
}

void Field::setString(const QString& text) {
    setValue(text);
}

void Field::setInteger(qint64 value) {
    setValue(value);
}

void Field::setFloat(double value) {
    setValue(value);
}

void Field::setDate(const QDate& value) {
    // An invalid date is turned into a null variant to store NULL; passed as a QDate it would fail
    // toStored's validity check and throw.
    setValue(value.isValid() ? QVariant(value) : QVariant());
}

void Field::setTime(const QTime& value) {
    setValue(value.isValid() ? QVariant(value) : QVariant());
}

// Stores NULL in a Text field too, where setString with an empty text would store that empty text.
void Field::clear() {
    m_dataSet->setStoredValue(m_index, {});
}

} // namespace db
