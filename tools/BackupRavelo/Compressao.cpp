#include "Compressao.h"

#include "ArquivosPrivados.h"
#include "Erro.h"
#include "Motivo.h"

#include <QFile>
#include <QThread>
#include <openssl/evp.h>
#include <zstd.h>

#include <cerrno>
#include <memory>
#include <unistd.h>
#include <vector>

namespace backupravelo {

namespace {

constexpr int kNivel = 3; // fast, and most of the gain on database pages

class Sha256 {
public:
    Sha256() : m_ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free) {
        if (!m_ctx || EVP_DigestInit_ex(m_ctx.get(), EVP_sha256(), nullptr) != 1)
            throw Erro(QStringLiteral("SHA-256 indisponível."));
    }
    void adiciona(const void* dados, size_t n) { EVP_DigestUpdate(m_ctx.get(), dados, n); }
    QByteArray resultado() {
        unsigned char md[EVP_MAX_MD_SIZE];
        unsigned int n = 0;
        EVP_DigestFinal_ex(m_ctx.get(), md, &n);
        return QByteArray(reinterpret_cast<const char*>(md), static_cast<int>(n));
    }

private:
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> m_ctx;
};

void abre(QFile& f, QIODevice::OpenMode modo) {
    if (!f.open(modo))
        throw Erro(
            QStringLiteral("Não foi possível abrir %1: %2").arg(f.fileName(), f.errorString()));
}

// A new file that holds the firm's data: owner-only before anything is written.
void criaPrivado(QFile& f) {
    QFile::remove(f.fileName());
    const QString motivoCriacao = criaArquivoPrivado(f.fileName());
    if (!motivoCriacao.isEmpty())
        throw Erro(
            QStringLiteral("Não foi possível criar %1: %2").arg(f.fileName(), motivoCriacao));
    abre(f, QIODevice::WriteOnly);
}

[[noreturn]] void falhaGravacao(const QFile& f, int erroSistema) {
    const QString tecnico =
        QStringLiteral("Falha ao gravar %1: %2").arg(f.fileName(), f.errorString());
    if (ehDiscoCheio(erroSistema))
        throw falha(discoCheio(), tecnico);
    throw Erro(tecnico);
}

void grava(QFile& f, const char* dados, qint64 n) {
    if (f.write(dados, n) != n)
        falhaGravacao(f, errno);
}

void gravaNoDisco(QFile& f) {
    if (!f.flush())
        falhaGravacao(f, errno);
    if (::fsync(f.handle()) != 0)
        falhaGravacao(f, errno);
}

void verificaZstd(size_t rc, const QString& arquivo) {
    if (ZSTD_isError(rc))
        throw Erro(QStringLiteral("Zstandard (%1): %2")
                       .arg(arquivo, QString::fromUtf8(ZSTD_getErrorName(rc))));
}

// Expands `origem`, handing each expanded block to `bloco`.
template <class F> void expande(const QString& origem, F&& bloco) {
    QFile entrada(origem);
    abre(entrada, QIODevice::ReadOnly);
    std::unique_ptr<ZSTD_DCtx, decltype(&ZSTD_freeDCtx)> ctx(ZSTD_createDCtx(), ZSTD_freeDCtx);
    std::vector<char> in(ZSTD_DStreamInSize());
    std::vector<char> out(ZSTD_DStreamOutSize());
    size_t pendente = 0; // 0 once a frame has ended
    bool algum = false;
    for (;;) {
        const qint64 lidos = entrada.read(in.data(), static_cast<qint64>(in.size()));
        if (lidos < 0)
            throw Erro(QStringLiteral("Falha ao ler %1.").arg(origem));
        if (lidos == 0)
            break;
        algum = true;
        ZSTD_inBuffer ib{in.data(), static_cast<size_t>(lidos), 0};
        while (ib.pos < ib.size) {
            ZSTD_outBuffer ob{out.data(), out.size(), 0};
            pendente = ZSTD_decompressStream(ctx.get(), &ob, &ib);
            verificaZstd(pendente, origem);
            bloco(out.data(), ob.pos);
        }
    }
    // Flush what the decoder still holds for a frame whose input has all arrived.
    for (;;) {
        if (pendente == 0)
            break;
        ZSTD_inBuffer ib{nullptr, 0, 0};
        ZSTD_outBuffer ob{out.data(), out.size(), 0};
        pendente = ZSTD_decompressStream(ctx.get(), &ob, &ib);
        verificaZstd(pendente, origem);
        bloco(out.data(), ob.pos);
        if (ob.pos == 0 && pendente != 0)
            throw Erro(QStringLiteral("O arquivo %1 está incompleto.").arg(origem));
    }
    if (!algum)
        throw Erro(QStringLiteral("O arquivo %1 está vazio.").arg(origem));
}

} // namespace

Compressao comprime(const QString& origem, const QString& destino, const QByteArray& inicio) {
    Compressao r;
    QByteArray digestOriginal;
    try {
        QFile entrada(origem);
        abre(entrada, QIODevice::ReadOnly);
        QFile saida(destino);
        criaPrivado(saida);
        grava(saida, inicio.constData(), inicio.size());
        std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)> ctx(ZSTD_createCCtx(), ZSTD_freeCCtx);
        ZSTD_CCtx_setParameter(ctx.get(), ZSTD_c_compressionLevel, kNivel);
        ZSTD_CCtx_setParameter(ctx.get(), ZSTD_c_checksumFlag, 1);
        // Worker threads where the library has them (ignored otherwise).
        ZSTD_CCtx_setParameter(ctx.get(), ZSTD_c_nbWorkers,
                               std::max(0, QThread::idealThreadCount() - 1));
        ZSTD_CCtx_setPledgedSrcSize(ctx.get(), static_cast<unsigned long long>(entrada.size()));
        Sha256 hash;
        std::vector<char> in(1 << 20);
        std::vector<char> out(ZSTD_CStreamOutSize());
        for (;;) {
            const qint64 lidos = entrada.read(in.data(), static_cast<qint64>(in.size()));
            if (lidos < 0)
                throw Erro(QStringLiteral("Falha ao ler %1.").arg(origem));
            hash.adiciona(in.data(), static_cast<size_t>(lidos));
            r.bytesOriginal += lidos;
            const bool fim = lidos == 0;
            ZSTD_inBuffer ib{in.data(), static_cast<size_t>(lidos), 0};
            const ZSTD_EndDirective modo = fim ? ZSTD_e_end : ZSTD_e_continue;
            for (;;) {
                ZSTD_outBuffer ob{out.data(), out.size(), 0};
                const size_t resta = ZSTD_compressStream2(ctx.get(), &ob, &ib, modo);
                verificaZstd(resta, destino);
                grava(saida, out.data(), static_cast<qint64>(ob.pos));
                if (fim ? resta == 0 : ib.pos == ib.size)
                    break;
            }
            if (fim)
                break;
        }
        digestOriginal = hash.resultado();
        gravaNoDisco(saida);
        saida.close();
        r.bytesComprimido = QFile(destino).size();

        // Read back what is on disk, not what was meant to be written.
        Sha256 conferencia;
        qint64 expandidos = 0;
        expande(destino, [&](const char* dados, size_t n) {
            conferencia.adiciona(dados, n);
            expandidos += static_cast<qint64>(n);
        });
        if (expandidos != r.bytesOriginal || conferencia.resultado() != digestOriginal)
            throw Erro(
                QStringLiteral("A cópia comprimida %1 não confere com o original.").arg(destino));
    } catch (...) {
        QFile::remove(destino);
        throw;
    }
    return r;
}

void descomprime(const QString& origem, const QString& destino) {
    try {
        QFile saida(destino);
        criaPrivado(saida);
        expande(origem,
                [&](const char* dados, size_t n) { grava(saida, dados, static_cast<qint64>(n)); });
        gravaNoDisco(saida);
    } catch (...) {
        QFile::remove(destino);
        throw;
    }
}

} // namespace backupravelo
