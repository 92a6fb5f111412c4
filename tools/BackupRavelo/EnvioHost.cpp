/*
 * Sends one local file to a backup host over FTP, FTPS or SFTP with libcurl, and deletes one there
 * by name. Both operations build their address with the same function, so they agree on where a
 * file lives, and both prepare each handle with the same login, timeout and verification options
 * before adding their own. An upload counts as done only after a second request finds the remote
 * size equal to the local one. A libcurl failure is thrown with two texts: a plain sentence chosen
 * by the error code, and a technical detail with the address, which carries no credentials.
 */
#include "EnvioHost.h"

#include "Erro.h"
#include "Motivo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <curl/curl.h>

#include <cstdio>
#include <memory>

namespace backupravelo {

namespace {

// Owns one easy handle. libcurl keeps the address of `erro` and writes into it during transfers,
// so the object cannot be copied.
struct Curl {
    Curl() {
        // The static runs the global setup once per process and remembers its result, so a failed
        // setup makes later handles throw as well.
        static const bool iniciado = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        if (!iniciado || !(h = curl_easy_init()))
            throw Erro(QStringLiteral("libcurl não pôde ser iniciada."));
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, erro);
    }
    ~Curl() { curl_easy_cleanup(h); }
    Curl(const Curl&) = delete;
    Curl& operator=(const Curl&) = delete;

    // libcurl does not fill the buffer for every error, so an empty one falls back to the generic
    // text of the code. Call it while the handle's object is still alive.
    QString motivo(CURLcode rc) const {
        const QString detalhe = QString::fromUtf8(erro).trimmed();
        return detalhe.isEmpty() ? QString::fromUtf8(curl_easy_strerror(rc)) : detalhe;
    }

    CURL* h = nullptr;
    char erro[CURL_ERROR_SIZE] = {};
};

// What a libcurl failure means to the clerk who pressed "Fazer Backup".
QString palavrasSimples(CURLcode rc) {
    // Codes that call for the same action by the user share one sentence, and an unlisted code
    // gets the general one. The callers pass libcurl's own text separately as the detail.
    switch (rc) {
    case CURLE_SSL_CACERT_BADFILE:
        return QStringLiteral("O arquivo de certificados indicado nas configurações "
                              "(Backup/CertificadosCA) não foi encontrado ou não pôde ser lido.");
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("O servidor de cópias recusou o usuário ou a senha; confira-os na "
                              "configuração do backup.");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("O servidor de cópias não atendeu: ele pode estar desligado, ou "
                              "este computador está sem rede.");
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("O endereço do servidor de cópias não foi encontrado; confira o "
                              "host na configuração do backup e a conexão com a Internet.");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("O servidor de cópias parou de responder (tempo esgotado).");
    case CURLE_PEER_FAILED_VERIFICATION:
        return QStringLiteral("O certificado do servidor de cópias não é confiável; a cópia não "
                              "foi enviada, para proteger a senha.");
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("O servidor de cópias não aceita conexão segura (TLS); a cópia não "
                              "foi enviada, para proteger a senha.");
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_FTP_COULDNT_RETR_FILE:
        return QStringLiteral("O servidor de cópias não deixou gravar na pasta indicada.");
    case CURLE_REMOTE_DISK_FULL:
        return QStringLiteral("O servidor de cópias está sem espaço.");
    case CURLE_SSH:
    case CURLE_SSL_CONNECT_ERROR:
        return QStringLiteral("Não foi possível estabelecer uma conexão segura com o servidor de "
                              "cópias.");
    default:
        return QStringLiteral("O envio da cópia ao servidor de cópias falhou.");
    }
}

// fread returns 0 at the end of the file, which tells libcurl that there is nothing more to send.
size_t le(char* buffer, size_t tamanho, size_t n, void* arquivo) {
    return std::fread(buffer, tamanho, n, static_cast<std::FILE*>(arquivo));
}

// Reports the whole block as consumed, because a smaller count would make libcurl abort the
// transfer with a write error.
size_t descarta(char*, size_t tamanho, size_t n, void*) {
    return tamanho * n;
}

// libcurl copies string options, so the local byte arrays may go away when this returns. Callers
// set their own options afterwards, and a later value replaces the one given here.
void comum(Curl& c, const QByteArray& url, const DestinoHost& destino, const OpcoesEnvio& opcoes) {
    curl_easy_setopt(c.h, CURLOPT_URL, url.constData());
    // Credentials apart from the address: any character is allowed in them.
    const QByteArray usuario = destino.usuario.toUtf8();
    const QByteArray senha = destino.senha.toUtf8();
    curl_easy_setopt(c.h, CURLOPT_USERNAME, usuario.constData());
    curl_easy_setopt(c.h, CURLOPT_PASSWORD, senha.constData());
    curl_easy_setopt(c.h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c.h, CURLOPT_CONNECTTIMEOUT, opcoes.tempoConexaoSeg);
    // Together with the next option, this aborts a transfer that stays below 1 byte per second for
    // the given time. There is no limit on the total time, so a large copy on a slow line can
    // finish.
    curl_easy_setopt(c.h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c.h, CURLOPT_LOW_SPEED_TIME, opcoes.tempoSemDadosSeg);
    // A server that accepts the connection and then says nothing.
    curl_easy_setopt(c.h, CURLOPT_SERVER_RESPONSE_TIMEOUT, opcoes.tempoSemDadosSeg);
    curl_easy_setopt(c.h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c.h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!opcoes.certificadosCA.isEmpty())
        curl_easy_setopt(c.h, CURLOPT_CAINFO, QFile::encodeName(opcoes.certificadosCA).constData());
    // SFTP identifies the server by its key in known_hosts rather than by a certificate, and only
    // password login is tried, not key files or an agent.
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
    // When entering a folder fails, libcurl tries to create it and then enters it again. That
    // suits an upload; the deletion turns it off.
    curl_easy_setopt(c.h, CURLOPT_FTP_CREATE_MISSING_DIRS,
                     static_cast<long>(CURLFTP_CREATE_DIR_RETRY));
    curl_easy_setopt(c.h, CURLOPT_NEW_DIRECTORY_PERMS, 0750L);
    curl_easy_setopt(c.h, CURLOPT_NEW_FILE_PERMS, 0640L);
}

} // namespace

// Joins the path inside `host`, `diretorio` and the file name into one encoded address. For a
// folder "/a b" and a file "x.gz", the path is "/%2F/a%20b/x.gz" over FTP and "/a%20b/x.gz" over
// SFTP; for a folder "a b" it is "/a%20b/x.gz" over FTP and "/~/a%20b/x.gz" over SFTP.
QByteArray urlDestino(const DestinoHost& destino, const QString& nomeArquivo) {
    const QString host = destino.host.trimmed();
    if (host.isEmpty())
        throw falha(QStringLiteral("O servidor de cópias não foi informado na configuração do "
                                   "backup."));
    const QUrl url(host.contains(QLatin1String("://")) ? host : QStringLiteral("ftp://") + host,
                   QUrl::StrictMode);
    const QString esquema = url.scheme().toLower();
    // Credentials inside the address are refused: they have their own fields, and the finished
    // address appears in error texts.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() ||
        (esquema != QLatin1String("ftp") && esquema != QLatin1String("ftps") &&
         esquema != QLatin1String("sftp")))
        throw falha(QStringLiteral("O endereço do servidor de cópias na configuração do backup "
                                   "não é válido."),
                    QStringLiteral("Host inválido: %1").arg(host));

    QString pasta = url.path() + QLatin1Char('/') + destino.diretorio.trimmed();
    pasta.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Only `diretorio` decides this. A path written inside `host` does not by itself make the
    // folder absolute.
    const bool absoluto = destino.diretorio.trimmed().startsWith(QLatin1Char('/'));
    QByteArray caminho;
    // Empty parts are skipped, so doubled slashes collapse. Each part is encoded alone, which
    // keeps the separators as slashes while spaces, "#" or "?" inside a name cannot change the
    // meaning of the address.
    for (const QString& p : pasta.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (p == QLatin1String(".") || p == QLatin1String(".."))
            throw falha(QStringLiteral("A pasta do servidor de cópias na configuração do "
                                       "backup não é válida."),
                        QStringLiteral("Diretório inválido no host: %1").arg(destino.diretorio));
        caminho += '/' + QUrl::toPercentEncoding(p);
    }
    caminho += '/' + QUrl::toPercentEncoding(nomeArquivo);
    // FTP paths start in the login folder ("%2F" reaches the root); SFTP paths
    // start at the root ("~" is the home folder).
    if (esquema == QLatin1String("sftp"))
        caminho.prepend(absoluto ? "" : "/~");
    else if (absoluto)
        caminho.prepend("/%2F");
    // An IPv6 address contains colons and needs brackets, or its last group would read as a port.
    QByteArray autoridade = QUrl::toAce(url.host());
    if (autoridade.isEmpty() || url.host().contains(QLatin1Char(':')))
        autoridade = '[' + url.host().toUtf8() + ']';
    // QUrl gives -1 when no port was written, and libcurl then uses the default of the protocol.
    if (url.port() > 0)
        autoridade += ':' + QByteArray::number(url.port());
    return esquema.toLatin1() + "://" + autoridade + caminho;
}

// The remote file takes the local file's name. The local file must not change during the call,
// because its size is read once, announced to the host and then compared with what was stored.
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
        // The inner block destroys this handle, and with it the connection, before the check
        // starts on a fresh one.
        Curl c;
        comum(c, url, destino, opcoes);
        curl_easy_setopt(c.h, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(c.h, CURLOPT_READFUNCTION, &le);
        curl_easy_setopt(c.h, CURLOPT_READDATA, arquivo.get());
        curl_easy_setopt(c.h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(tamanho));
        const CURLcode rc = curl_easy_perform(c.h);
        if (rc != CURLE_OK)
            throw falha(palavrasSimples(rc),
                        QStringLiteral("Envio para %1 falhou: %2").arg(onde, c.motivo(rc)));
    }
    {
        // The host's own account of what it stored.
        Curl c;
        comum(c, url, destino, opcoes);
        // Asks about the file without fetching its content. For FTP libcurl may still produce
        // lines such as Content-Length, and the two callbacks below keep them off standard output.
        curl_easy_setopt(c.h, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(c.h, CURLOPT_WRITEFUNCTION, &descarta);
        curl_easy_setopt(c.h, CURLOPT_HEADERFUNCTION, &descarta);
        const CURLcode rc = curl_easy_perform(c.h);
        if (rc != CURLE_OK)
            throw falha(
                palavrasSimples(rc),
                QStringLiteral("Conferência do envio para %1 falhou: %2").arg(onde, c.motivo(rc)));
        // libcurl also gives -1 when the size is unknown, so a host that reports no size fails the
        // comparison, as does one holding more bytes than were sent.
        curl_off_t remoto = -1;
        curl_easy_getinfo(c.h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &remoto);
        if (remoto != tamanho)
            throw falha(QStringLiteral("O servidor de cópias guardou a cópia incompleta."),
                        QStringLiteral("O host guardou %1 bytes de %2 enviados (%3).")
                            .arg(remoto)
                            .arg(tamanho)
                            .arg(onde));
    }
}

} // namespace backupravelo

namespace backupravelo {

void apagaNoHost(const DestinoHost& destino, const QString& nome, const OpcoesEnvio& opcoes) {
    const QByteArray url = urlDestino(destino, nome);
    // Decides both the form of the delete command and whether an FTP reply code can be consulted
    // afterwards.
    const bool sftp = url.startsWith("sftp:");
    // The command runs on the folder's address; nothing is listed or fetched.
    const QByteArray pasta = url.left(url.lastIndexOf('/') + 1);
    Curl c;
    comum(c, pasta, destino, opcoes);
    curl_easy_setopt(c.h, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(c.h, CURLOPT_WRITEFUNCTION, &descarta);
    curl_easy_setopt(c.h, CURLOPT_HEADERFUNCTION, &descarta);
    // Has to come after comum, which enables folder creation; a deletion should not leave new
    // folders on the host.
    curl_easy_setopt(c.h, CURLOPT_FTP_CREATE_MISSING_DIRS,
                     static_cast<long>(CURLFTP_CREATE_DIR_NONE));
    QByteArray comando;
    if (sftp) {
        // SFTP commands take the path itself ("~" stays the home folder).
        QByteArray caminho = QUrl::fromPercentEncoding(url.mid(url.indexOf('/', 7))).toUtf8();
        if (caminho.startsWith("/~/"))
            caminho = caminho.mid(1);
        comando = "rm \"" + caminho + "\"";
    } else {
        // The bare name is enough for FTP, since a command in POSTQUOTE runs after libcurl has
        // entered the folder of the address.
        comando = "DELE " + nome.toUtf8();
    }
    // libcurl stores only the pointer to the list, which must stay alive through
    // curl_easy_perform. The destructor frees it on each way out, including the throw.
    struct Lista {
        curl_slist* l = nullptr;
        ~Lista() { curl_slist_free_all(l); }
    } lista;
    lista.l = curl_slist_append(nullptr, comando.constData());
    curl_easy_setopt(c.h, CURLOPT_POSTQUOTE, lista.l);
    const CURLcode rc = curl_easy_perform(c.h);
    if (rc == CURLE_OK)
        return;
    // Reads the last FTP reply to recognise a file that is not there. SFTP has no such code, so
    // its failed "rm" goes on to the throw.
    long resposta = 0;
    curl_easy_getinfo(c.h, CURLINFO_RESPONSE_CODE, &resposta);
    // Already gone from the host: nothing left to delete.
    if (rc == CURLE_QUOTE_ERROR && !sftp && resposta == 550)
        return;
    throw falha(palavrasSimples(rc), QStringLiteral("Exclusão de %1 no host falhou: %2")
                                         .arg(QString::fromUtf8(url), c.motivo(rc)));
}

} // namespace backupravelo
