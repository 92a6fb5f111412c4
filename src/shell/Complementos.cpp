#include "shell/Complementos.h"

#include "data/Caminhos.h"
#include "data/Configuracao.h"
#include "data/Rotinas.h"
#include "shell/BaixaEEspera.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <openssl/evp.h>

#include <memory>

QString nomeComplemento(Complemento c) {
    switch (c) {
    case Complemento::Orcamento:
        return QStringLiteral("OrcamentoRavelo");
    case Complemento::Backup:
        return QStringLiteral("BackupRavelo");
    case Complemento::TeamViewer:
        return QStringLiteral("TeamViewer_Setup");
    }
    return {};
}

QString arquivoComplemento(Complemento c) {
    return caminhos::programa(nomeComplemento(c));
}

QString caminhoDownloadComplemento(Complemento c) {
    return QStringLiteral("/Complementos/Aplicativos/") + nomeComplemento(c);
}

QString digestSha256(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
        return {};
    QByteArray bloco(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 n = f.read(bloco.data(), bloco.size());
        if (n < 0)
            return {};
        if (n == 0)
            break;
        if (EVP_DigestUpdate(ctx.get(), bloco.constData(), static_cast<size_t>(n)) != 1)
            return {};
    }
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int tamanho = 0;
    if (EVP_DigestFinal_ex(ctx.get(), md, &tamanho) != 1)
        return {};
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(md), static_cast<int>(tamanho)).toHex());
}

bool complementoIntegro(Complemento c) {
    const QString esperado = configuracao::digestPrograma(nomeComplemento(c));
    if (esperado.isEmpty())
        return false;
    const QString digest = digestSha256(arquivoComplemento(c));
    return !digest.isEmpty() && digest == esperado;
}

void BaixaComplemento(Complemento c) {
    const QString arquivo = arquivoComplemento(c);
    BaixaEEspera(caminhoDownloadComplemento(c), arquivo);
    // A fetched program arrives as plain data; the digest check guards its start.
    QFile f(arquivo);
    if (f.exists())
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

bool ExecutaComplemento(Complemento c) {
    const QString arquivo = arquivoComplemento(c);
    if (!complementoIntegro(c)) {
        QFile::remove(arquivo);
        return false;
    }
    if (c == Complemento::TeamViewer) {
        const QFileInfo info(arquivo);
        return QProcess::startDetached(info.absoluteFilePath(), {}, info.absolutePath());
    }
    return ExecutaEEspera(arquivo, QString(), ModoJanela::Normal);
}
