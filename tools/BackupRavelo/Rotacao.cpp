#include "Rotacao.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

namespace backupravelo {

QString nomeCopia(const QDateTime& momento) {
    return QStringLiteral("Ravelo-") + momento.toString(QStringLiteral("yyyy-MM-dd-HHmmss")) +
           QLatin1String(kExtensaoCopia);
}

bool ehNomeCopia(const QString& nome) {
    static const QRegularExpression padrao(
        QStringLiteral("^Ravelo-\\d{4}-\\d{2}-\\d{2}-\\d{6}\\.sqlite\\.zst$"));
    return padrao.match(nome).hasMatch();
}

QStringList copiasNaPasta(const QString& pasta) {
    QStringList nomes;
    const QStringList todos = QDir(pasta).entryList(QDir::Files, QDir::Name);
    for (const QString& nome : todos)
        if (ehNomeCopia(nome))
            nomes << nome;
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

QStringList removeCopiasAntigas(const QString& pasta, int manter) {
    manter = std::max(1, manter);
    QStringList nomes = copiasNaPasta(pasta);
    QStringList removidos;
    while (nomes.size() > manter) {
        const QString nome = nomes.takeFirst();
        if (QFile::remove(QDir(pasta).filePath(nome)))
            removidos << nome;
    }
    return removidos;
}

} // namespace backupravelo
