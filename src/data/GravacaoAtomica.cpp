/*
 * Creates the target's folder if needed, then writes through QSaveFile, which replaces the old
 * file only at commit; a failure before that leaves it untouched.
 */
#include "data/GravacaoAtomica.h"

#include "Erro.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

void gravaArquivoAtomico(const QString& caminho, const QByteArray& dados) {
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QSaveFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(dados) != dados.size() ||
        !arquivo.commit())
        throw Erro(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                       .arg(caminho, arquivo.errorString()));
}
