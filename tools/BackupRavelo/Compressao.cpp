/*
 * Writes content as Zstandard frames while it arrives, and expands such files again. A writer must
 * be used in one order: the constructor creates the file and reserves room, acrescenta feeds the
 * main frame, and conclui ends that frame and only then goes back to fill the room. All of them
 * work on one Estado, which holds the file, the compressor and the byte counts. Reading goes
 * through expande, whether the bytes are counted, handed to a caller or saved. The two functions
 * that turn one whole file into another remove their destination on failure.
 */
#include "Compressao.h"

#include "ArquivosPrivados.h"
#include "Erro.h"
#include "Motivo.h"

#include <QFile>
#include <QThread>
#include <QtEndian>
#include <zstd.h>

#include <cerrno>
#include <memory>
#include <unistd.h>
#include <vector>

namespace backupravelo {

namespace {

constexpr int kNivel = 3; // fast, and most of the gain on database pages
// One of the sixteen magic numbers Zstandard leaves to applications, for the
// unused part of the room kept for the content's first bytes (the copy's
// mark uses another).
constexpr quint32 kMagicoSobra = 0x184D2A50;
constexpr int kCabecalhoQuadroSaltavel = 8; // magic number, then the length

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
    // WriteOnly truncates the file just created but keeps its permissions.
    abre(f, QIODevice::WriteOnly);
}

// The system error comes in as an argument, so it is captured before building the message can
// change errno.
[[noreturn]] void falhaGravacao(const QFile& f, int erroSistema) {
    const QString tecnico =
        QStringLiteral("Falha ao gravar %1: %2").arg(f.fileName(), f.errorString());
    if (ehDiscoCheio(erroSistema))
        throw falha(discoCheio(), tecnico);
    throw Erro(tecnico);
}

// A short write counts as a failure. QFile buffers small writes, so a full disk may show up only
// in gravaNoDisco.
void grava(QFile& f, const char* dados, qint64 n) {
    if (f.write(dados, n) != n)
        falhaGravacao(f, errno);
}

// Order matters: flush hands Qt's buffer to the system, and fsync then pushes the system's copy to
// the disk. Without the flush, fsync would miss the buffered tail.
void gravaNoDisco(QFile& f) {
    if (!f.flush())
        falhaGravacao(f, errno);
    if (::fsync(f.handle()) != 0)
        falhaGravacao(f, errno);
}

// Zstandard returns sizes and error codes in the same size_t, so a result means something only
// after this check.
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
        // One read can hold the end of a frame and the start of the next; the loop goes on until
        // the input is used up, and the decoder starts the next frame by itself. A skippable frame
        // gives no output, so `bloco` may be called with a length of 0.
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
        // With no input left, no output and a frame still open, the decoder is waiting for bytes
        // the file does not have.
        if (ob.pos == 0 && pendente != 0)
            throw Erro(QStringLiteral("O arquivo %1 está incompleto.").arg(origem));
    }
    // A zero-length file leaves `pendente` at 0, so without this flag it would pass for a complete
    // one.
    if (!algum)
        throw Erro(QStringLiteral("O arquivo %1 está vazio.").arg(origem));
}

} // namespace

struct SaidaComprimida::Estado {
    QFile saida;
    std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)> ctx{ZSTD_createCCtx(), ZSTD_freeCCtx};
    std::vector<char> out = std::vector<char>(ZSTD_CStreamOutSize());
    // Offset just after `inicio`, where conclui seeks back to.
    qint64 posicaoCabeca = 0;
    qint64 salaCabeca = 0; // bytes kept for the first frame and its leftover
    qint64 restoPrometido = 0;
    qint64 restoRecebido = 0;

    // With ZSTD_e_continue it returns once the input is consumed, though compressed bytes may
    // still wait inside the context. With ZSTD_e_end it goes on until zstd reports 0 left, as the
    // frame's end and checksum must be written too.
    void comprimeAte(ZSTD_inBuffer& ib, ZSTD_EndDirective modo) {
        for (;;) {
            ZSTD_outBuffer ob{out.data(), out.size(), 0};
            const size_t resta = ZSTD_compressStream2(ctx.get(), &ob, &ib, modo);
            verificaZstd(resta, saida.fileName());
            grava(saida, out.data(), static_cast<qint64>(ob.pos));
            if (modo == ZSTD_e_end ? resta == 0 : ib.pos == ib.size)
                return;
        }
    }
};

SaidaComprimida::SaidaComprimida(const QString& destino, const QByteArray& inicio, int cabeca,
                                 qint64 resto)
    : m_estado(std::make_unique<Estado>()) {
    Estado& e = *m_estado;
    if (!e.ctx)
        throw Erro(QStringLiteral("Zstandard: sem memória."));
    e.saida.setFileName(destino);
    criaPrivado(e.saida);
    grava(e.saida, inicio.constData(), inicio.size());
    e.posicaoCabeca = inicio.size();
    // The room covers the worst case for `cabeca` bytes, plus a margin and a skippable header. If
    // the bound is 4174, the room is 4174 + 32 + 8 = 4214 bytes and the length field says 4206,
    // since it leaves out the header's own 8 bytes.
    if (cabeca > 0) {
        // Filled with a skippable frame until the first bytes arrive.
        e.salaCabeca = qint64(ZSTD_compressBound(size_t(cabeca))) + 32 + kCabecalhoQuadroSaltavel;
        QByteArray sala(int(e.salaCabeca), '\0');
        qToLittleEndian<quint32>(kMagicoSobra, sala.data());
        qToLittleEndian<quint32>(quint32(e.salaCabeca - kCabecalhoQuadroSaltavel), sala.data() + 4);
        grava(e.saida, sala.constData(), sala.size());
    }
    e.restoPrometido = resto;
    ZSTD_CCtx_setParameter(e.ctx.get(), ZSTD_c_compressionLevel, kNivel);
    ZSTD_CCtx_setParameter(e.ctx.get(), ZSTD_c_checksumFlag, 1);
    // Worker threads compress while this one reads (ignored by a library built without them).
    ZSTD_CCtx_setParameter(e.ctx.get(), ZSTD_c_nbWorkers, std::max(1, QThread::idealThreadCount()));
    // A `resto` of 0 is a real pledge of an empty frame, so only kRestoDesconhecido skips this
    // call.
    if (resto != kRestoDesconhecido)
        ZSTD_CCtx_setPledgedSrcSize(e.ctx.get(), static_cast<unsigned long long>(resto));
}

// Defined here because unique_ptr needs the complete Estado to delete it.
SaidaComprimida::~SaidaComprimida() = default;

void SaidaComprimida::acrescenta(const char* dados, size_t n) {
    ZSTD_inBuffer ib{dados, n, 0};
    m_estado->comprimeAte(ib, ZSTD_e_continue);
    m_estado->restoRecebido += qint64(n);
}

// The length check comes first, so a wrong count is reported with both numbers before the frame is
// ended.
qint64 SaidaComprimida::conclui(const QByteArray& cabeca) {
    Estado& e = *m_estado;
    if (e.restoPrometido != kRestoDesconhecido && e.restoRecebido != e.restoPrometido)
        throw Erro(QStringLiteral("%1: %2 bytes recebidos em vez de %3.")
                       .arg(e.saida.fileName())
                       .arg(e.restoRecebido)
                       .arg(e.restoPrometido));
    ZSTD_inBuffer fim{nullptr, 0, 0};
    e.comprimeAte(fim, ZSTD_e_end);
    if (e.salaCabeca > 0) {
        std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)> ctx(ZSTD_createCCtx(), ZSTD_freeCCtx);
        ZSTD_CCtx_setParameter(ctx.get(), ZSTD_c_compressionLevel, kNivel);
        ZSTD_CCtx_setParameter(ctx.get(), ZSTD_c_checksumFlag, 1);
        QByteArray sala(int(e.salaCabeca), '\0');
        // The capacity given holds back 8 bytes, so the leftover's header fits even after the
        // largest frame.
        const size_t n =
            ZSTD_compress2(ctx.get(), sala.data(), size_t(e.salaCabeca - kCabecalhoQuadroSaltavel),
                           cabeca.constData(), size_t(cabeca.size()));
        verificaZstd(n, e.saida.fileName());
        // What the frame leaves of the room stays a skippable frame.
        qToLittleEndian<quint32>(kMagicoSobra, sala.data() + n);
        // For a room of 4214 and a frame of 1500 bytes, the length is 4214 - 1500 - 8 = 2706. A
        // length of 0 is valid too.
        qToLittleEndian<quint32>(quint32(e.salaCabeca - qint64(n) - kCabecalhoQuadroSaltavel),
                                 sala.data() + n + 4);
        // The new content has exactly the size of the reserved room, so the main frame after it is
        // not touched.
        if (!e.saida.seek(e.posicaoCabeca))
            falhaGravacao(e.saida, errno);
        grava(e.saida, sala.constData(), sala.size());
    } else if (!cabeca.isEmpty()) {
        throw Erro(QStringLiteral("%1: sem lugar para o início.").arg(e.saida.fileName()));
    }
    gravaNoDisco(e.saida);
    const qint64 tamanho = e.saida.size();
    e.saida.close();
    return tamanho;
}

qint64 expandeEm(const QString& arquivo, const std::function<void(const char*, size_t)>& bloco) {
    qint64 expandidos = 0;
    expande(arquivo, [&](const char* dados, size_t n) {
        bloco(dados, n);
        expandidos += static_cast<qint64>(n);
    });
    return expandidos;
}

// expande accepts any run of whole frames, so a file cut exactly between two frames is noticed
// only by this count.
void confereComprimido(const QString& arquivo, qint64 bytes) {
    const qint64 expandidos = expandeEm(arquivo, [](const char*, size_t) {});
    if (expandidos != bytes)
        throw Erro(QStringLiteral("A cópia comprimida %1 não confere com o original: %2 bytes "
                                  "em vez de %3.")
                       .arg(arquivo)
                       .arg(expandidos)
                       .arg(bytes));
}

Compressao comprime(const QString& origem, const QString& destino, const QByteArray& inicio) {
    Compressao r;
    try {
        QFile entrada(origem);
        abre(entrada, QIODevice::ReadOnly);
        // The source's size is pledged at the start; if the file grows or shrinks while being
        // read, conclui throws.
        SaidaComprimida saida(destino, inicio, 0, entrada.size());
        std::vector<char> in(1 << 20);
        for (;;) {
            const qint64 lidos = entrada.read(in.data(), static_cast<qint64>(in.size()));
            if (lidos < 0)
                throw Erro(QStringLiteral("Falha ao ler %1.").arg(origem));
            if (lidos == 0)
                break;
            saida.acrescenta(in.data(), static_cast<size_t>(lidos));
            r.bytesOriginal += lidos;
        }
        r.bytesComprimido = saida.conclui({});
        // Read back what is on disk, not what was meant to be written.
        confereComprimido(destino, r.bytesOriginal);
    } catch (...) {
        // The files opened in the try block are already closed here by unwinding. A `destino` from
        // before the call is removed as well, even when `origem` could not be opened.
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
        // Kept inside the try, so that a write error that surfaces only at the flush also removes
        // `destino`.
        gravaNoDisco(saida);
    } catch (...) {
        QFile::remove(destino);
        throw;
    }
}

} // namespace backupravelo
