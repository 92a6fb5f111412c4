#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace db {

// The text of keyset pages: a set's ordering (its ORDER BY columns, then the
// identity key) and the condition that gives the rows after a row in it, so a
// page is read without an OFFSET however far into the set it lies.
struct OrdemChaves {
    QStringList colunas;
    QVector<bool> descendente;
    bool nulosPrimeiro = true; // where the engine sorts NULL (Dialeto::nullsFirst)

    // "c1 DESC, c2 ASC, <key> ASC", every direction turned when `paraTras`.
    QString ordem(bool paraTras) const;
    // Rows after (before, when `paraTras`) the row whose order columns hold
    // `valores` and whose key is `chave`. The values are appended to
    // `vinculos` and named :k<n> by their place there.
    QString depoisDe(const QVariantList& valores, qint64 chave, bool paraTras,
                     QVariantList& vinculos) const;
};

} // namespace db
