/*
 * Downloads one file over HTTP or HTTPS on a worker thread owned by the component. Starting queues
 * a call holding copies of the source, target and time limit, so later changes to them do not
 * touch a running transfer. libcurl's callbacks feed an atomic file, which is confirmed only after
 * the result, the status and the length have passed. The end travels back queued to the
 * component's thread, which clears the busy flag and then notifies. The cancel flag belongs to the
 * component and is polled by the worker.
 */
#include "shell/Download.h"

#include "Erro.h"
#include "data/GravacaoAtomica.h"

#include <QDeadlineTimer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

// Lives on the worker thread: the network transfer and the file writing.
// libcurl does the HTTP: it checks the bytes received against the declared
// Content-Length and requires a chunked body to end with its last chunk, so a
// cut transfer is never taken as a whole file.
class TrabalhadorDownload : public QObject {
    Q_OBJECT
public:
    // Keeps a reference to the component's flag, so the component must outlive the worker's
    // thread; its destructor waits for that.
    explicit TrabalhadorDownload(const std::atomic_bool& cancelado) : m_cancelado(cancelado) {}
    void baixa(const QUrl& origem, const QString& destino, int tempoLimiteMs);

signals:
    void erro(const QString& mensagem);
    void fim(bool sucesso);

private:
    // State of one transfer, handed to the callbacks as their void pointer. It lives on the stack
    // of baixa, which is enough because they run inside curl_easy_perform.
    struct Transferencia {
        TrabalhadorDownload* eu = nullptr;
        CURL* curl = nullptr;
        ArquivoAtomico* arquivo = nullptr;
        qint64 gravados = 0;
        // Kept apart because libcurl's code would say only that writing failed, not why.
        QString falhaGravacao;
        QDeadlineTimer silencio; // ends when no data has arrived for the limit
        int limiteMs = 0;
        // Tells a stall from a cancellation, as both abort through the same return value.
        bool tempoEsgotado = false;
    };
    static size_t recebe(char* dados, size_t, size_t n, void* t);
    static size_t cabecalho(char*, size_t, size_t n, void* t);
    static int progresso(void* t, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    static CURLcode contextoTls(CURL*, void* ctx, void*);
    void falha(const QString& mensagem);

    const std::atomic_bool& m_cancelado;
};

namespace {
bool respostaDeErro(long status) {
    return status < 200 || status >= 300;
}

QString textoCurl(CURLcode codigo, const char* detalhe) {
    return QString::fromUtf8(*detalhe ? detalhe : curl_easy_strerror(codigo));
}
} // namespace

// libcurl passes 1 as the element size, so n is the byte count. Returning any other count than n
// would abort the transfer.
size_t TrabalhadorDownload::recebe(char* dados, size_t, size_t n, void* p) {
    auto* t = static_cast<Transferencia*>(p);
    t->silencio.setRemainingTime(t->limiteMs);
    long status = 0;
    curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
    if (respostaDeErro(status))
        return n; // an error page is not the file
    if (!t->arquivo->escreve(dados, qint64(n))) {
        t->falhaGravacao = t->arquivo->erro();
        return CURL_WRITEFUNC_ERROR;
    }
    t->gravados += qint64(n);
    return n;
}

// Headers count as activity too, so a server that sends them slowly does not run into the silence
// limit.
size_t TrabalhadorDownload::cabecalho(char*, size_t, size_t n, void* p) {
    static_cast<Transferencia*>(p)->silencio.setRemainingTime(
        static_cast<Transferencia*>(p)->limiteMs);
    return n;
}

// libcurl calls this during idle periods as well, roughly once a second, which is what lets a
// silent transfer end. With a limit of 120000 ms and the last data at second 10, the first call
// after second 130 aborts.
int TrabalhadorDownload::progresso(void* p, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transferencia*>(p);
    if (t->eu->m_cancelado)
        return 1;
    if (t->silencio.hasExpired()) {
        t->tempoEsgotado = true;
        return 1;
    }
    return 0;
}

// Adds the roots of the application's TLS configuration to the system's
// (an administrator, or a test, may trust a root of its own there).
CURLcode TrabalhadorDownload::contextoTls(CURL*, void* ctx, void*) {
    // Borrowed from the TLS context, so it is not freed here.
    X509_STORE* raizes = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ctx));
    for (const QSslCertificate& c : QSslConfiguration::defaultConfiguration().caCertificates()) {
        const QByteArray pem = c.toPem();
        // The BIO reads straight from the array's memory, so pem has to live until BIO_free.
        BIO* bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
        if (X509* x = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
            X509_STORE_add_cert(raizes, x); // a root already there is no error
            // The store holds its own reference to the certificate; this releases only ours.
            X509_free(x);
        }
        BIO_free(bio);
    }
    return CURLE_OK;
}

void TrabalhadorDownload::baixa(const QUrl& origem, const QString& destino, int tempoLimiteMs) {
    const bool https = origem.scheme() == QLatin1String("https");
    if (!origem.isValid() || (!https && origem.scheme() != QLatin1String("http"))) {
        falha(QStringLiteral("Endereço de download inválido: %1").arg(origem.toString()));
        return;
    }
    // Written through the checked helper: the old file stays unless the new
    // one is whole and on the disk.
    ArquivoAtomico arquivo(destino);
    try {
        arquivo.abre();
    } catch (const Erro& e) {
        falha(e.mensagem());
        return;
    }

    static std::once_flag iniciado;
    // The global set-up must run once per process, even when several components start their
    // workers together.
    std::call_once(iniciado, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    Transferencia t;
    t.eu = this;
    t.curl = curl.get();
    t.arquivo = &arquivo;
    t.limiteMs = tempoLimiteMs;
    t.silencio.setRemainingTime(tempoLimiteMs);
    // Starts zeroed because textoCurl looks at the first character to choose between this detail
    // and the generic text.
    char detalhe[CURL_ERROR_SIZE] = {};
    const QByteArray url = origem.toEncoded();
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed, but never from https down to http.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 20L);
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https");
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, &TrabalhadorDownload::contextoTls);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(tempoLimiteMs));
    // Keeps libcurl from using signals for its timeouts, which do not mix with threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detalhe);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &TrabalhadorDownload::recebe);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &TrabalhadorDownload::cabecalho);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    // Without this the progress callback is not called, and neither cancelling nor the silence
    // limit would work.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &TrabalhadorDownload::progresso);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    const CURLcode codigo = curl_easy_perform(c);

    long status = 0;
    // Stays at -1 when the server declares no length, which skips the comparison below. Declared
    // 1000 with 600 written is a failure; declared -1 with 600 written is not.
    curl_off_t declarado = -1;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declarado);
    const QString endereco = origem.toString();
    // The first cause that matches gives the message. A stall, a cancellation and a write failure
    // come before libcurl's code, which shows them only as an abort or a write error. An empty
    // message at the end means success.
    QString msg;
    if (t.tempoEsgotado)
        msg = QStringLiteral("Tempo esgotado sem receber dados de %1").arg(endereco);
    else if (m_cancelado)
        msg = QStringLiteral("Download de %1 cancelado.").arg(endereco);
    else if (!t.falhaGravacao.isEmpty())
        msg = t.falhaGravacao;
    else if (codigo == CURLE_PARTIAL_FILE)
        msg = QStringLiteral("A conexão com %1 terminou antes do fim do arquivo (%2): o "
                             "arquivo anterior foi mantido.")
                  .arg(endereco, textoCurl(codigo, detalhe));
    else if (codigo == CURLE_OPERATION_TIMEDOUT)
        msg = QStringLiteral("Tempo esgotado ao conectar a %1").arg(endereco);
    else if (codigo == CURLE_PEER_FAILED_VERIFICATION || codigo == CURLE_SSL_CACERT_BADFILE)
        msg = QStringLiteral("O certificado do servidor de %1 não foi aceito: %2")
                  .arg(endereco, textoCurl(codigo, detalhe));
    else if (codigo != CURLE_OK)
        msg = QStringLiteral("Falha ao baixar %1: %2").arg(endereco, textoCurl(codigo, detalhe));
    else if (respostaDeErro(status))
        msg = QStringLiteral("O servidor respondeu %1 para %2").arg(status).arg(endereco);
    else if (declarado >= 0 && declarado != t.gravados)
        msg = QStringLiteral("A conexão com %1 terminou antes do fim do arquivo (%2 de %3 "
                             "bytes): o arquivo anterior foi mantido.")
                  .arg(endereco)
                  .arg(t.gravados)
                  .arg(declarado);
    else {
        try {
            // An error while confirming fills the message and so takes the failure path below.
            arquivo.confirma();
        } catch (const Erro& e) {
            msg = e.mensagem();
        }
    }
    if (!msg.isEmpty()) {
        arquivo.descarta(); // the temporary file goes, the old target stays
        falha(msg);
        return;
    }
    emit fim(true);
}

// The order matters: the error text has to go out before the end notification.
void TrabalhadorDownload::falha(const QString& mensagem) {
    emit erro(mensagem);
    emit fim(false);
}

ComponenteDownload::ComponenteDownload(QObject* parent) : QObject(parent) {
    // Created without a parent, because Qt does not move an object that has one to another thread.
    m_trabalhador = new TrabalhadorDownload(m_cancelado);
    m_trabalhador->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_trabalhador, &QObject::deleteLater);
    // Direct, so the error is passed on from the worker thread itself, before the queued end is
    // handled.
    connect(m_trabalhador, &TrabalhadorDownload::erro, this, &ComponenteDownload::falhou,
            Qt::DirectConnection);
    connect(m_trabalhador, &TrabalhadorDownload::fim, this, &ComponenteDownload::terminou,
            Qt::QueuedConnection);
    m_thread.setObjectName(QStringLiteral("Download"));
    m_thread.start();
}

ComponenteDownload::~ComponenteDownload() {
    m_cancelado = true; // a running transfer stops at its next progress check
    // quit takes effect only once a running baixa has returned to the event loop, so the flag has
    // to be set first. The wait keeps the members alive while the worker may still use them.
    m_thread.quit();
    m_thread.wait();
}

bool ComponenteDownload::inicia() {
    bool livre = false;
    // Test and set in one atomic step, so of two simultaneous calls only one starts a transfer.
    if (!m_ocupado.compare_exchange_strong(livre, true))
        return false;
    QMetaObject::invokeMethod(
        m_trabalhador,
        [t = m_trabalhador, origem = m_origem, destino = m_destino, ms = m_tempoLimiteMs] {
            t->baixa(origem, destino, ms);
        },
        Qt::QueuedConnection);
    return true;
}

void ComponenteDownload::terminou(bool sucesso) {
    // Cleared before the signal, so that a slot connected to it can start the next transfer at
    // once.
    m_ocupado = false;
    emit terminado(sucesso);
}

#include "Download.moc"
