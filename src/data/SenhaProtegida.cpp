/*
 * Encrypts passwords for storage with AES-256-GCM and turns them back into clear text. The key
 * comes from the system's secret store or from a key file beside the settings file, and is loaded
 * once per settings file and mode. protege encrypts with the principal key; revela tries that key
 * and then the alternative one. Text that is not in the protected format passes through revela
 * unchanged. Key loading refuses a damaged key instead of replacing it, because a new key could
 * not open values already saved.
 */
#include "data/SenhaProtegida.h"

#include <algorithm>

#include "Erro.h"
#include "data/Configuracao.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <QTimer>

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <qt6keychain/keychain.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace senhaprotegida {

namespace {

// These sizes and the prefix define the stored format: "ENC1:" followed by the Base64 of nonce,
// encrypted text and tag. Changing one makes saved values unreadable.
constexpr int kTamanhoChave = 32;
constexpr int kTamanhoNonce = 12;
constexpr int kTamanhoTag = 16;
const QString kPrefixo = QStringLiteral("ENC1:");
// Authenticated together with each value but not stored in it, so decryption must supply exactly
// these bytes.
const QByteArray kDadosAssociados = QByteArrayLiteral("Ravelo/ENC1");
const QString kServicoChaveiro = QStringLiteral("Ravelo");
const QString kItemChaveiro = QStringLiteral("ChaveSenhas");
// A secret store that has not answered by then is taken as absent.
constexpr int kEsperaChaveiroMs = 10000;

struct Chaves {
    QByteArray principal;   // encrypts; tried first when decrypting
    QByteArray alternativa; // the key file's key when the principal came from the store
};

// The environment variable is looked at first, but it can only force the file: with another value
// the setting still decides.
bool usaSoArquivo() {
    if (qEnvironmentVariable("RAVELO_COFRE_SENHAS") == QLatin1String("arquivo"))
        return true;
    return configuracao::abre()->value(QStringLiteral("Senhas/Cofre")).toString() ==
           QLatin1String("arquivo");
}

QByteArray aleatorio(int tamanho) {
    QByteArray bytes(tamanho, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), tamanho) != 1)
        throw Erro(QStringLiteral("Não foi possível gerar números aleatórios para a senha."));
    return bytes;
}

// --- Secret store -----------------------------------------------------------

enum class Resposta { Achou, NaoTem, SemCofre };

// Runs an asynchronous job as if it were a blocking call and returns false when the time limit
// passes. The connection and the timer both hang on the local event loop, so a late answer cannot
// touch these local variables after the return.
template <class Job> bool aguarda(Job& job) {
    QEventLoop laco;
    bool terminou = false;
    QObject::connect(&job, &QKeychain::Job::finished, &laco, [&] {
        terminou = true;
        laco.quit();
    });
    QTimer::singleShot(kEsperaChaveiroMs, &laco, &QEventLoop::quit);
    job.start();
    // The job may finish inside start(); entering the loop then would wait for a quit that has
    // already happened.
    if (!terminou)
        laco.exec(QEventLoop::ExcludeUserInputEvents);
    return terminou;
}

// Keeps "no entry" apart from "no usable store", since only the first lets carregaChaves create a
// key and write it to the store.
Resposta leChaveiro(QByteArray& chave) {
    if (!QCoreApplication::instance())
        return Resposta::SemCofre;
    auto* job = new QKeychain::ReadPasswordJob(kServicoChaveiro);
    // Automatic deletion is off because the error and the text are read after the job has
    // finished.
    job->setAutoDelete(false);
    // Without this fallback the library reports an error when no secret store is available,
    // instead of keeping the key in plain text.
    job->setInsecureFallback(false);
    job->setKey(kItemChaveiro);
    if (!aguarda(*job)) {
        // The job may still answer later; it deletes itself then.
        QObject::connect(job, &QKeychain::Job::finished, job, &QObject::deleteLater);
        return Resposta::SemCofre;
    }
    std::unique_ptr<QKeychain::ReadPasswordJob> dono(job);
    if (job->error() == QKeychain::EntryNotFound)
        return Resposta::NaoTem;
    if (job->error() != QKeychain::NoError)
        return Resposta::SemCofre;
    chave = QByteArray::fromBase64(job->textData().toLatin1());
    if (chave.size() != kTamanhoChave)
        throw Erro(
            QStringLiteral("A chave das senhas guardada no chaveiro do sistema está danificada."));
    return Resposta::Achou;
}

// False after a timeout does not prove that nothing was stored, as the job may still complete. A
// later run would then find the store's key as principal and the key file's as alternative, so
// values written with either stay readable.
bool gravaChaveiro(const QByteArray& chave) {
    auto* job = new QKeychain::WritePasswordJob(kServicoChaveiro);
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(kItemChaveiro);
    job->setTextData(QString::fromLatin1(chave.toBase64()));
    if (!aguarda(*job)) {
        QObject::connect(job, &QKeychain::Job::finished, job, &QObject::deleteLater);
        return false;
    }
    std::unique_ptr<QKeychain::WritePasswordJob> dono(job);
    return job->error() == QKeychain::NoError;
}

// --- Key file ---------------------------------------------------------------

QByteArray leArquivoChave(const QString& caminho) {
    const QByteArray nome = QFile::encodeName(caminho);
    struct stat st {};
    // An empty result stands for no key file and lets callers create one. A file that is found but
    // cannot be opened or decoded throws instead, which keeps it from being passed over for a new
    // key.
    if (::stat(nome.constData(), &st) != 0)
        return {};
    // Readable by the owner only, whatever made it broader.
    if ((st.st_mode & 077) != 0)
        ::chmod(nome.constData(), S_IRUSR | S_IWUSR);
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw Erro(QStringLiteral("Não foi possível ler o arquivo de chave das senhas \"%1\": %2")
                       .arg(caminho, f.errorString()));
    const QByteArray chave = QByteArray::fromBase64(f.readAll().trimmed());
    if (chave.size() != kTamanhoChave)
        throw Erro(
            QStringLiteral("O arquivo de chave das senhas \"%1\" está danificado.").arg(caminho));
    return chave;
}

// Creates the key file with a new key, or reads the one another process made
// first: the key is written whole to a private temporary file and linked to
// its name, which fails when the name already exists.
QByteArray criaArquivoChave(const QString& caminho) {
    const QString pasta = QFileInfo(caminho).absolutePath();
    if (!QDir().mkpath(pasta))
        throw Erro(QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(pasta));
    const QByteArray chave = aleatorio(kTamanhoChave);
    const QByteArray conteudo = chave.toBase64() + '\n';
    // The temporary file sits in the same folder because a hard link cannot cross file systems.
    QByteArray temporario = QFile::encodeName(caminho) + ".XXXXXX";
    const int fd = ::mkstemp(temporario.data()); // created with mode 0600
    if (fd < 0)
        throw Erro(QStringLiteral("Não foi possível criar o arquivo de chave das senhas \"%1\".")
                       .arg(caminho));
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    // Flushed to disk before the link is made, so the final name does not appear ahead of its
    // content.
    const bool gravou =
        ::write(fd, conteudo.constData(), size_t(conteudo.size())) == ssize_t(conteudo.size()) &&
        ::fsync(fd) == 0;
    ::close(fd);
    if (!gravou) {
        ::unlink(temporario.constData());
        throw Erro(QStringLiteral("Não foi possível gravar o arquivo de chave das senhas \"%1\".")
                       .arg(caminho));
    }
    const int ligou = ::link(temporario.constData(), QFile::encodeName(caminho).constData());
    // Saved at once, because the unlink below may change errno.
    const int erroLigacao = errno;
    ::unlink(temporario.constData());
    if (ligou == 0)
        return chave;
    // Another process won the race; its key is the one to use, and the key generated here is
    // dropped.
    if (erroLigacao == EEXIST)
        return leArquivoChave(caminho);
    throw Erro(QStringLiteral("Não foi possível gravar o arquivo de chave das senhas \"%1\".")
                   .arg(caminho));
}

QByteArray chaveDoArquivo() {
    const QString caminho = arquivoChave();
    QByteArray chave = leArquivoChave(caminho);
    return chave.isEmpty() ? criaArquivoChave(caminho) : chave;
}

// --- Which key --------------------------------------------------------------

Chaves carregaChaves() {
    // Order of choice: the file alone when so configured, else the store's key, else an existing
    // key file, else a new key. A new key goes to the store if it accepts one, and otherwise a key
    // file is created.
    Chaves c;
    if (usaSoArquivo()) {
        c.principal = chaveDoArquivo();
        return c;
    }
    QByteArray chave;
    switch (leChaveiro(chave)) {
    case Resposta::Achou:
        c.principal = chave;
        // Values written while the store did not answer used the key file.
        c.alternativa = leArquivoChave(arquivoChave());
        return c;
    case Resposta::NaoTem: {
        // A key file made earlier keeps its values readable: it stays the key.
        const QByteArray doArquivo = leArquivoChave(arquivoChave());
        if (!doArquivo.isEmpty()) {
            c.principal = doArquivo;
            return c;
        }
        // Used only once the store has confirmed it. On failure this key is discarded and
        // criaArquivoChave generates its own or reads one made meanwhile.
        chave = aleatorio(kTamanhoChave);
        if (gravaChaveiro(chave)) {
            c.principal = chave;
            return c;
        }
        c.principal = criaArquivoChave(arquivoChave());
        return c;
    }
    case Resposta::SemCofre:
        break;
    }
    c.principal = chaveDoArquivo();
    return c;
}

// One load per settings file: the key does not change while the program runs.
const Chaves& chaves() {
    static QHash<QString, Chaves> cache;
    // The mode is part of the cache key, so switching between file and automatic loads again. If
    // loading throws, nothing is inserted and the next call retries.
    const QString id = configuracao::arquivo() +
                       (usaSoArquivo() ? QStringLiteral("|arquivo") : QStringLiteral("|auto"));
    auto it = cache.find(id);
    if (it == cache.end())
        it = cache.insert(id, carregaChaves());
    // The reference points into the hash, where a later insertion may move the entries, so use it
    // before the settings file or mode changes.
    return *it;
}

// --- AES-256-GCM ------------------------------------------------------------

struct LiberaContexto {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Contexto = std::unique_ptr<EVP_CIPHER_CTX, LiberaContexto>;

const unsigned char* u(const QByteArray& b) {
    return reinterpret_cast<const unsigned char*>(b.constData());
}
unsigned char* u(QByteArray& b) {
    return reinterpret_cast<unsigned char*>(b.data());
}

// Returns nonce, encrypted text and tag in one block: 10 bytes of clear text give 12 + 10 + 16 =
// 38 bytes.
QByteArray cifra(const QByteArray& chave, const QByteArray& clara) {
    // A new nonce for each call, because GCM loses its protection when one repeats under the same
    // key. It also makes equal passwords encrypt differently.
    const QByteArray nonce = aleatorio(kTamanhoNonce);
    QByteArray saida(clara.size(), Qt::Uninitialized);
    QByteArray tag(kTamanhoTag, Qt::Uninitialized);
    Contexto ctx(EVP_CIPHER_CTX_new());
    int n = 0, fim = 0;
    // The chain stops at the first failing call, and its order matters: the nonce length is set
    // before key and nonce, the associated data goes in before the text (a null output marks it),
    // and the tag exists only after the final step. The second update overwrites n, which then
    // counts only text bytes.
    const bool ok =
        ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kTamanhoNonce, nullptr) == 1 &&
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, u(chave), u(nonce)) == 1 &&
        EVP_EncryptUpdate(ctx.get(), nullptr, &n, u(kDadosAssociados),
                          int(kDadosAssociados.size())) == 1 &&
        EVP_EncryptUpdate(ctx.get(), u(saida), &n, u(clara), int(clara.size())) == 1 &&
        EVP_EncryptFinal_ex(ctx.get(), u(saida) + n, &fim) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTamanhoTag, tag.data()) == 1;
    if (!ok)
        throw Erro(QStringLiteral("Não foi possível cifrar a senha."));
    saida.resize(n + fim);
    return nonce + saida + tag;
}

// False on a failed authentication (wrong key or damaged value).
bool decifra(const QByteArray& chave, const QByteArray& bruto, QByteArray& clara) {
    const QByteArray nonce = bruto.left(kTamanhoNonce);
    const QByteArray cifrada = bruto.mid(kTamanhoNonce, bruto.size() - kTamanhoNonce - kTamanhoTag);
    QByteArray tag = bruto.right(kTamanhoTag);
    QByteArray saida(cifrada.size(), Qt::Uninitialized);
    Contexto ctx(EVP_CIPHER_CTX_new());
    int n = 0, fim = 0;
    // Mirrors the steps of cifra, but the expected tag is handed over before the final call, which
    // is where it is compared.
    const bool ok =
        ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kTamanhoNonce, nullptr) == 1 &&
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, u(chave), u(nonce)) == 1 &&
        EVP_DecryptUpdate(ctx.get(), nullptr, &n, u(kDadosAssociados),
                          int(kDadosAssociados.size())) == 1 &&
        EVP_DecryptUpdate(ctx.get(), u(saida), &n, u(cifrada), int(cifrada.size())) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTamanhoTag, tag.data()) == 1 &&
        EVP_DecryptFinal_ex(ctx.get(), u(saida) + n, &fim) == 1;
    if (!ok)
        return false;
    saida.resize(n + fim);
    // Assigned only after the tag has matched, so the caller's variable stays untouched on
    // failure.
    clara = saida;
    return true;
}

// Decides whether a text is a protected value: it needs the prefix, strict Base64 and at least 28
// bytes, the nonce and tag around an empty text. A password that merely begins with the prefix
// normally fails the later checks and counts as clear text.
bool decodifica(const QString& armazenada, QByteArray& bruto) {
    if (!armazenada.startsWith(kPrefixo))
        return false;
    const auto r = QByteArray::fromBase64Encoding(armazenada.mid(kPrefixo.size()).toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!r || r.decoded.size() < kTamanhoNonce + kTamanhoTag)
        return false;
    bruto = r.decoded;
    return true;
}

} // namespace

QString arquivoChave() {
    return QFileInfo(configuracao::arquivo()).absolutePath() + QStringLiteral("/chave-senhas");
}

// Looks at the format only; no key is loaded, so true does not mean that revela will succeed.
bool protegida(const QString& armazenada) {
    QByteArray bruto;
    return decodifica(armazenada, bruto);
}

QString protege(const QString& clara) {
    // Empty stays empty, so a field without a password can still be recognised as such.
    if (clara.isEmpty())
        return {};
    return kPrefixo + QString::fromLatin1(cifra(chaves().principal, clara.toUtf8()).toBase64());
}

// Longest clear text whose protected form still fits the field. For 100 characters: 95 / 4 = 23
// groups, 69 bytes, less 28 is 41, so 13 characters. For 40 the bytes come to -4 and the result is
// 0.
int tamanhoMaximoClara(int tamanhoCampo) {
    if (tamanhoCampo <= 0)
        return 0;
    // Base64 gives 4 characters per 3 bytes; a character takes at most 3
    // bytes of UTF-8 (a surrogate pair, two characters, takes 4).
    const int bytes = (tamanhoCampo - int(kPrefixo.size())) / 4 * 3 - kTamanhoNonce - kTamanhoTag;
    return std::max(0, bytes / 3);
}

QString revela(const QString& armazenada) {
    QByteArray bruto;
    if (!decodifica(armazenada, bruto))
        return armazenada;
    const Chaves& c = chaves();
    QByteArray clara;
    // An empty alternative means there is no second key and is skipped. The authentication tag is
    // what tells a wrong key from the right one, so trying both cannot return garbled text as a
    // password.
    if (decifra(c.principal, bruto, clara) ||
        (!c.alternativa.isEmpty() && decifra(c.alternativa, bruto, clara)))
        return QString::fromUtf8(clara);
    throw Erro(QStringLiteral("A senha gravada não pode ser decifrada com a chave deste usuário. "
                              "Grave a senha novamente."));
}

} // namespace senhaprotegida
