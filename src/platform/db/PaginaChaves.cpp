/*
 * Builds the SQL text for reading an ordered set page by page from a known row. ordem() and
 * depoisDe() turn directions by the same rule and both end with the row key, which breaks ties
 * between equal columns, so the two texts must be used with the same `paraTras`.
 */
#include "db/PaginaChaves.h"

#include "db/Connection.h"

namespace db {

QString OrdemChaves::ordem(bool paraTras) const {
    QStringList order;
    for (int i = 0; i < colunas.size(); ++i)
        order << colunas[i] + ((descendente[i] != paraTras) ? QStringLiteral(" DESC")
                                                            : QStringLiteral(" ASC"));
    order << QLatin1String(kRowKey) + (paraTras ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    return order.join(QLatin1String(", "));
}

// With one ascending column A, value 5, key 9 and empty `vinculos`, the result is (A > :k0) OR (A
// = :k1 AND key > :k2), bound to 5, 5, 9. The terms are joined by a bare OR, so a caller adding
// other conditions must put parentheses around the whole.
QString OrdemChaves::depoisDe(const QVariantList& valores, qint64 chave, bool paraTras,
                              QVariantList& vinculos) const {
    // (c1 after v1) OR (c1 = v1 AND c2 after v2) OR ... ending with the identity
    // key, with NULL where the engine sorts it.
    const auto nextName = [&vinculos](const QVariant& v) {
        // A value used in both "after" and "equal" is appended twice, which keeps each name's
        // number equal to its place in the list.
        vinculos << v;
        return QStringLiteral(":k%1").arg(vinculos.size() - 1);
    };
    QStringList terms;
    QStringList equal;
    for (int i = 0; i <= colunas.size(); ++i) {
        const bool isKey = i == colunas.size();
        const QString col = isKey ? QString::fromLatin1(kRowKey) : colunas[i];
        const QVariant v = isKey ? QVariant(chave) : valores[i];
        const bool down = (isKey ? false : descendente[i]) != paraTras;
        QString after;
        if (v.isNull()) {
            // From a NULL, either nothing follows or every non-NULL value does. With NULLs first,
            // ascending gives IS NOT NULL and descending gives 1 = 0.
            after = (down == nulosPrimeiro) ? QStringLiteral("1 = 0")
                                            : QStringLiteral("%1 IS NOT NULL").arg(col);
        } else {
            after = QStringLiteral("%1 %2 %3")
                        .arg(col, down ? QStringLiteral("<") : QStringLiteral(">"), nextName(v));
            if (down == nulosPrimeiro)
                after = QStringLiteral("(%1 OR %2 IS NULL)").arg(after, col);
        }
        QStringList term = equal;
        term << after;
        terms << QStringLiteral("(%1)").arg(term.join(QLatin1String(" AND ")));
        if (!isKey) {
            if (v.isNull())
                equal << QStringLiteral("%1 IS NULL").arg(col);
            else
                equal << QStringLiteral("%1 = %2").arg(col, nextName(v));
        }
    }
    return terms.join(QLatin1String(" OR "));
}

} // namespace db
