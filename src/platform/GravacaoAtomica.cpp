/*
 * Bytes go to a randomly named temporary file beside the target, and a rename puts it in place
 * once fsync, a size check and close have succeeded. ArquivoAtomico expects abre(), then escreve()
 * as often as needed, then confirma(); descarta() ends an attempt at any point and also runs in
 * the destructor. A failed write returns false and leaves its message in m_erro, which confirma()
 * later throws, while abre() and confirma() throw their own failures at once.
 * gravaArquivoAtomico() runs the whole sequence for data already in memory.
 */
#include "GravacaoAtomica.h"

#include "Erro.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray nativo(const QString& caminho) {
    return QFile::encodeName(caminho);
}

// Syncs the folder so that the rename itself survives a power cut. Some file
// systems cannot sync a folder; that is no reason to fail a write that is done.
void sincronizaPasta(const QString& pasta) {
    const int fd = ::open(nativo(pasta).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

} // namespace

// Codes that mean the same to the user share one text; the system's text in brackets still tells
// them apart, such as a full disk from an exhausted quota.
QString motivoFalhaArquivo(int codigo) {
    QString motivo;
    switch (codigo) {
    case ENOSPC:
    case EDQUOT:
        motivo = QStringLiteral("o disco está cheio");
        break;
    case EROFS:
        motivo = QStringLiteral("o disco está protegido contra gravação");
        break;
    case EACCES:
    case EPERM:
        motivo = QStringLiteral("não há permissão para gravar nesta pasta");
        break;
    case ENOTDIR:
    case ENOENT:
        motivo = QStringLiteral("a pasta não existe");
        break;
    case EIO:
        motivo = QStringLiteral("o disco falhou ao gravar");
        break;
    default:
        motivo = QStringLiteral("o sistema recusou a gravação");
        break;
    }
    return motivo + QStringLiteral(" (") + qt_error_string(codigo) + QLatin1Char(')');
}

ArquivoAtomico::ArquivoAtomico(QString caminho, PermissoesArquivo permissoes)
    : m_caminho(std::move(caminho)), m_permissoes(permissoes) {}

ArquivoAtomico::~ArquivoAtomico() {
    descarta();
}

// Composes m_erro and leaves cleanup and throwing to the caller. With `codigo` 0, `oque` is the
// whole reason and brings its own full stop; with any other code `oque` is ignored and the reason
// comes from errno.
void ArquivoAtomico::falha(int codigo, const QString& oque) {
    m_erro = QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(m_caminho, oque);
    if (codigo != 0)
        m_erro = QStringLiteral("Não foi possível gravar o arquivo %1: %2.")
                     .arg(m_caminho, motivoFalhaArquivo(codigo));
    if (m_existia)
        m_erro += QStringLiteral(" O arquivo anterior foi mantido.");
}

void ArquivoAtomico::abre() {
    // Ends an attempt still open, so the object can be used again; the loop below runs only while
    // m_fd is -1.
    descarta();
    m_erro.clear();
    m_escritos = 0;
    const QFileInfo info(m_caminho);
    const QString pasta = info.absolutePath();
    if (!QDir().mkpath(pasta)) {
        falha(0, QStringLiteral("não foi possível criar a pasta %1.").arg(pasta));
        throw Erro(m_erro);
    }
    // The target as it is now, without following a link.
    struct stat atual {};
    mode_t modo = 0666; // the umask applies
    m_existia = ::lstat(nativo(m_caminho).constData(), &atual) == 0;
    if (m_existia) {
        if (S_ISLNK(atual.st_mode)) {
            falha(0, QStringLiteral("o caminho é um atalho (link simbólico) e não é seguido."));
            throw Erro(m_erro);
        }
        if (!S_ISREG(atual.st_mode)) {
            falha(0, QStringLiteral("já existe ali algo que não é um arquivo comum."));
            throw Erro(m_erro);
        }
        // Keeps the permission bits and drops the file type: 0100644 becomes 0644.
        modo = atual.st_mode & 07777;
    }
    if (m_permissoes == PermissoesArquivo::SoDono)
        modo = S_IRUSR | S_IWUSR;

    // A fresh name: O_EXCL and O_NOFOLLOW, so nothing planted there is reused.
    for (int tentativa = 0; tentativa < 100 && m_fd < 0; ++tentativa) {
        // Eight hexadecimal digits padded with zeros, as in ".lista.pdf.0003fa1c.tmp". It lies in
        // the target's folder because rename() cannot cross file systems.
        m_temporario = pasta + QStringLiteral("/.") + info.fileName() +
                       QStringLiteral(".%1.tmp").arg(QRandomGenerator::system()->generate(), 8, 16,
                                                     QLatin1Char('0'));
        m_fd = ::open(nativo(m_temporario).constData(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, modo);
        // Just a name already taken is worth another try; any other error would meet the next name
        // too.
        if (m_fd < 0 && errno != EEXIST) {
            const int codigo = errno;
            // Cleared so that descarta() does not unlink a name this object did not create.
            m_temporario.clear();
            falha(codigo, {});
            throw Erro(m_erro);
        }
    }
    if (m_fd < 0) {
        m_temporario.clear();
        falha(EEXIST, {});
        throw Erro(m_erro);
    }
    // An existing file's mode, or owner-only, whatever the umask made of it.
    if (m_existia || m_permissoes == PermissoesArquivo::SoDono) {
        // open() applies the umask to the mode: 0664 under a umask of 022 creates 0644, and this
        // brings back 0664.
        if (::fchmod(m_fd, modo) != 0) {
            const int codigo = errno;
            descarta();
            falha(codigo, {});
            throw Erro(m_erro);
        }
    }
}

bool ArquivoAtomico::escreve(const char* dados, qint64 tamanho) {
    if (m_fd < 0) {
        // An earlier message is kept, since it says more than a bad descriptor does.
        if (m_erro.isEmpty())
            falha(EBADF, {});
        return false;
    }
    // write() may take fewer bytes than asked: after 4 of 10, the next turn offers the other 6. A
    // result of zero is treated as a device error, because repeating it might never end.
    while (tamanho > 0) {
        const ssize_t n = ::write(m_fd, dados, static_cast<size_t>(tamanho));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            falha(errno, {});
            return false;
        }
        if (n == 0) {
            falha(EIO, {});
            return false;
        }
        dados += n;
        tamanho -= n;
        m_escritos += n;
    }
    return true;
}

void ArquivoAtomico::confirma() {
    if (m_fd < 0) {
        if (m_erro.isEmpty())
            falha(EBADF, {});
        throw Erro(m_erro);
    }
    // m_erro is cleared only in abre(), so a caller that ignored a false from escreve() still
    // cannot put a truncated file in place.
    if (!m_erro.isEmpty()) { // a write failed before
        descarta();
        throw Erro(m_erro);
    }
    // fsync reports what a buffered write could not (a full disk on network
    // and delayed-allocation file systems); the size is the last word.
    struct stat gravado {};
    int codigo = 0;
    if (::fsync(m_fd) != 0)
        codigo = errno;
    else if (::fstat(m_fd, &gravado) != 0)
        codigo = errno;
    if (codigo != 0) {
        descarta();
        falha(codigo, {});
        throw Erro(m_erro);
    }
    if (gravado.st_size != m_escritos) {
        descarta();
        falha(0, QStringLiteral("o disco guardou %1 de %2 bytes.")
                     .arg(qint64(gravado.st_size))
                     .arg(m_escritos));
        throw Erro(m_erro);
    }
    const int fd = m_fd;
    // Given up before close(), so that descarta() does not close the number again after a failure;
    // another thread may have been handed it by then.
    m_fd = -1;
    if (::close(fd) != 0) {
        codigo = errno;
        descarta();
        falha(codigo, {});
        throw Erro(m_erro);
    }
    // rename() replaces a link planted meanwhile, never what it points to.
    if (::rename(nativo(m_temporario).constData(), nativo(m_caminho).constData()) != 0) {
        codigo = errno;
        descarta();
        falha(codigo, {});
        throw Erro(m_erro);
    }
    // The temporary name is now the target. Without this, the destructor would try to unlink the
    // old name.
    m_temporario.clear();
    sincronizaPasta(QFileInfo(m_caminho).absolutePath());
}

// Can be called repeatedly, as each part resets what it released. m_erro is left alone, which lets
// confirma() throw a write's message after the cleanup.
void ArquivoAtomico::descarta() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporario.isEmpty()) {
        ::unlink(nativo(m_temporario).constData());
        m_temporario.clear();
    }
}

void gravaArquivoAtomico(const QString& caminho, const QByteArray& dados,
                         PermissoesArquivo permissoes) {
    ArquivoAtomico arquivo(caminho, permissoes);
    arquivo.abre();
    if (!arquivo.escreve(dados.constData(), dados.size())) {
        const QString erro = arquivo.erro();
        arquivo.descarta();
        throw Erro(erro);
    }
    arquivo.confirma();
}
