#include "Restauracao.h"

#include "Compressao.h"
#include "CopiaBanco.h"
#include "Erro.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace backupravelo {

namespace {

const QStringList kCompanheiros = {QStringLiteral("-wal"), QStringLiteral("-shm"),
                                   QStringLiteral("-journal")};

void renomeia(const QString& de, const QString& para) {
    if (!QFile::rename(de, para))
        throw Erro(QStringLiteral("Não foi possível renomear %1 para %2.").arg(de, para));
}

} // namespace

QString restauraCopia(const QString& copia, const QString& pastaBanco, const QDateTime& momento) {
    if (!QFileInfo(copia).isFile())
        throw Erro(QStringLiteral("A cópia %1 não existe.").arg(copia));
    QDir pasta(pastaBanco);
    if (!pasta.exists() && !QDir().mkpath(pastaBanco))
        throw Erro(QStringLiteral("Não foi possível criar a pasta %1.").arg(pastaBanco));
    const QString banco = pasta.filePath(QStringLiteral("Ravelo.sqlite"));
    const QString novo = banco + QStringLiteral(".restaurando");

    // The copy is expanded beside the database (same file system: the swap is a rename).
    QFile::remove(novo);
    if (copia.endsWith(QLatin1String(".zst"), Qt::CaseInsensitive))
        descomprime(copia, novo);
    else if (!QFile::copy(copia, novo))
        throw Erro(QStringLiteral("Não foi possível ler a cópia %1.").arg(copia));
    const QString problema = problemaIntegridade(novo);
    if (!problema.isEmpty()) {
        QFile::remove(novo);
        throw Erro(QStringLiteral("A cópia %1 está danificada: %2").arg(copia, problema));
    }

    QString deLado;
    if (QFile::exists(banco)) {
        if (bancoEmUso(banco)) {
            QFile::remove(novo);
            throw Erro(QStringLiteral("O banco de dados está em uso. Feche o Ravelo e tente de "
                                      "novo."));
        }
        deLado = pasta.filePath(QStringLiteral("Ravelo-anterior-") +
                                momento.toString(QStringLiteral("yyyy-MM-dd-HHmmss")) +
                                QStringLiteral(".sqlite"));
        for (int n = 2; QFile::exists(deLado); ++n)
            deLado = pasta.filePath(QStringLiteral("Ravelo-anterior-") +
                                    momento.toString(QStringLiteral("yyyy-MM-dd-HHmmss")) +
                                    QStringLiteral("-%1.sqlite").arg(n));
        // A WAL left beside the restored file would be replayed into it.
        renomeia(banco, deLado);
        for (const QString& s : kCompanheiros)
            if (QFile::exists(banco + s))
                renomeia(banco + s, deLado + s);
    }
    try {
        renomeia(novo, banco);
        const QString aberto = problemaIntegridade(banco);
        if (!aberto.isEmpty())
            throw Erro(QStringLiteral("O banco restaurado não abre: %1").arg(aberto));
    } catch (...) {
        QFile::remove(banco);
        QFile::remove(novo);
        if (!deLado.isEmpty()) {
            QFile::rename(deLado, banco);
            for (const QString& s : kCompanheiros)
                QFile::rename(deLado + s, banco + s);
        }
        throw;
    }
    return deLado;
}

} // namespace backupravelo
