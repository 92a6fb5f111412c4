/*
 * Finds backup copies by their file names alone, without opening them, and takes each one's moment
 * from the digits in its name.
 */
#include "backup/CopiasLocais.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

namespace copiaslocais {

QVector<Copia> naPasta(const QString& pasta) {
    static const QRegularExpression nome(
        QStringLiteral("^Ravelo-(\\d{4}-\\d{2}-\\d{2}-\\d{6})\\.sqlite\\.zst$"));
    QVector<Copia> copias;
    for (const QString& arquivo : QDir(pasta).entryList(QDir::Files)) {
        const QRegularExpressionMatch m = nome.match(arquivo);
        if (!m.hasMatch())
            continue;
        const QDateTime momento =
            QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd-HHmmss"));
        // The pattern checks only the shape: "Ravelo-2026-02-30-101500.sqlite.zst" matches, but
        // there is no 30 February, so the file is left out.
        if (momento.isValid())
            copias.append({arquivo, momento});
    }
    std::sort(copias.begin(), copias.end(), [](const Copia& a, const Copia& b) {
        return a.momento > b.momento || (a.momento == b.momento && a.arquivo > b.arquivo);
    });
    return copias;
}

QString descricao(const Copia& copia) {
    return copia.momento.toString(QStringLiteral("dd/MM/yyyy 'às' HH:mm:ss"));
}

} // namespace copiaslocais
