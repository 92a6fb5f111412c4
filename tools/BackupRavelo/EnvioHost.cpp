#include "EnvioHost.h"

#include "Erro.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <curl/curl.h>

#include <cstdio>
#include <memory>

namespace backupravelo {

namespace {

struct Curl {
    Curl() {
        static const bool iniciado = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        if (!iniciado || !(h = curl_easy_init()))
            throw Erro(QStringLiteral("libcurl não pôde ser iniciada."));
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, erro);
    }
    ~Curl() { curl_easy_cleanup(h); }
    Curl(const Curl&) = delete;
    Curl& operator=(const Curl&) = delete;

    QString motivo(CURLcode rc) const {
        const QString detalhe = QString::fromUtf8(erro).trimmed();
        return detalhe.isEmpty() ? QString::fromUtf8(curl_easy_strerror(rc)) : detalhe;
    }

    CURL* h = nullptr;
    char erro[CURL_ERROR_SIZE] = {};
};

size_t le(char* buffer, size_t tamanho, size_t n, void* arquivo) {
    return std::fread(buffer, tamanho, n, static_cast<std::FILE*>(arquivo));
}

size_t descarta(char*, size_t tamanho, size_t n, void*) {
    return tamanho * n;
}

void comum(Curl& c, const QByteArray& url, const DestinoHost& destino, const OpcoesEnvio& opcoes) {
    curl_easy_setopt(c.h, CURLOPT_URL, url.constData());
    // Credentials apart from the address: any character is allowed in them.
    const QByteArray usuario = destino.usuario.toUtf8();
    const QByteArray senha = destino.senha.toUtf8();
    curl_easy_setopt(c.h, CURLOPT_USERNAME, usuario.constData());
    curl_easy_setopt(c.h, CURLOPT_PASSWORD, senha.constData());
    curl_easy_setopt(c.h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c.h, CURLOPT_CONNECTTIMEOUT, opcoes.tempoConexaoSeg);
    curl_easy_setopt(c.h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c.h, CURLOPT_LOW_SPEED_TIME, opcoes.tempoSemDadosSeg);
    curl_easy_setopt(c.h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c.h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!opcoes.certificadosCA.isEmpty())
        curl_easy_setopt(c.h, CURLOPT_CAINFO, QFile::encodeName(opcoes.certificadosCA).constData());
    if (url.startsWith("sftp:")) {
        const QString knownHosts = opcoes.knownHosts.isEmpty()
                                       ? QDir::homePath() + QStringLiteral("/.ssh/known_hosts")
                                       : opcoes.knownHosts;
        curl_easy_setopt(c.h, CURLOPT_SSH_KNOWNHOSTS, QFile::encodeName(knownHosts).constData());
        curl_easy_setopt(c.h, CURLOPT_SSH_AUTH_TYPES, CURLSSH_AUTH_PASSWORD);
    } else if (!destino.host.contains(QLatin1String("://"))) {
        // No scheme given: the password never travels in clear.
        curl_easy_setopt(c.h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    }
    curl_easy_setopt(c.h, CURLOPT_FTP_CREATE_MISSING_DIRS,
                     static_cast<long>(CURLFTP_CREATE_DIR_RETRY));
    curl_easy_setopt(c.h, CURLOPT_NEW_DIRECTORY_PERMS, 0750L);
    curl_easy_setopt(c.h, CURLOPT_NEW_FILE_PERMS, 0640L);
}

} // namespace

QByteArray urlDestino(const DestinoHost& destino, const QString& nomeArquivo) {
    const QString host = destino.host.trimmed();
    if (host.isEmpty())
        throw Erro(QStringLiteral("Host não informado."));
    const QUrl url(host.contains(QLatin1String("://")) ? host : QStringLiteral("ftp://") + host,
                   QUrl::StrictMode);
    const QString esquema = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() ||
        (esquema != QLatin1String("ftp") && esquema != QLatin1String("ftps") &&
         esquema != QLatin1String("sftp")))
        throw Erro(QStringLiteral("Host inválido: %1").arg(host));

    QString pasta = url.path() + QLatin1Char('/') + destino.diretorio.trimmed();
    pasta.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const bool absoluto = destino.diretorio.trimmed().startsWith(QLatin1Char('/'));
    QByteArray caminho;
    for (const QString& p : pasta.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (p == QLatin1String(".") || p == QLatin1String(".."))
            throw Erro(QStringLiteral("Diretório inválido no host: %1").arg(destino.diretorio));
        caminho += '/' + QUrl::toPercentEncoding(p);
    }
    caminho += '/' + QUrl::toPercentEncoding(nomeArquivo);
    // FTP paths start in the login folder ("%2F" reaches the root); SFTP paths
    // start at the root ("~" is the home folder).
    if (esquema == QLatin1String("sftp"))
        caminho.prepend(absoluto ? "" : "/~");
    else if (absoluto)
        caminho.prepend("/%2F");
    QByteArray autoridade = QUrl::toAce(url.host());
    if (autoridade.isEmpty() || url.host().contains(QLatin1Char(':')))
        autoridade = '[' + url.host().toUtf8() + ']';
    if (url.port() > 0)
        autoridade += ':' + QByteArray::number(url.port());
    return esquema.toLatin1() + "://" + autoridade + caminho;
}

void enviaArquivo(const DestinoHost& destino, const QString& arquivoLocal,
                  const OpcoesEnvio& opcoes) {
    const QString nome = QFileInfo(arquivoLocal).fileName();
    const QByteArray url = urlDestino(destino, nome);
    const qint64 tamanho = QFileInfo(arquivoLocal).size();
    std::unique_ptr<std::FILE, decltype(&std::fclose)> arquivo(
        std::fopen(QFile::encodeName(arquivoLocal).constData(), "rb"), &std::fclose);
    if (!arquivo)
        throw Erro(QStringLiteral("Não foi possível ler %1.").arg(arquivoLocal));

    const QString onde = QString::fromUtf8(url);
    {
        Curl c;
        comum(c, url, destino, opcoes);
        curl_easy_setopt(c.h, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(c.h, CURLOPT_READFUNCTION, &le);
        curl_easy_setopt(c.h, CURLOPT_READDATA, arquivo.get());
        curl_easy_setopt(c.h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(tamanho));
        const CURLcode rc = curl_easy_perform(c.h);
        if (rc != CURLE_OK)
            throw Erro(QStringLiteral("Envio para %1 falhou: %2").arg(onde, c.motivo(rc)));
    }
    {
        // The host's own account of what it stored.
        Curl c;
        comum(c, url, destino, opcoes);
        curl_easy_setopt(c.h, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(c.h, CURLOPT_WRITEFUNCTION, &descarta);
        curl_easy_setopt(c.h, CURLOPT_HEADERFUNCTION, &descarta);
        const CURLcode rc = curl_easy_perform(c.h);
        if (rc != CURLE_OK)
            throw Erro(
                QStringLiteral("Conferência do envio para %1 falhou: %2").arg(onde, c.motivo(rc)));
        curl_off_t remoto = -1;
        curl_easy_getinfo(c.h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &remoto);
        if (remoto != tamanho)
            throw Erro(QStringLiteral("O host guardou %1 bytes de %2 enviados (%3).")
                           .arg(remoto)
                           .arg(tamanho)
                           .arg(onde));
    }
}

} // namespace backupravelo
