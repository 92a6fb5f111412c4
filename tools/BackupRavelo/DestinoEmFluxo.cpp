/*
 * Gives SQLite a private VFS whose single database file is a one-way stream. SQLite opens it under
 * the name the constructor registers, and each write either lands in a buffer for page 1 or goes
 * straight to the receiver in file order, with a running offset deciding what can still be
 * accepted. SQLite's C callbacks can return only codes, so the exception behind a failed write is
 * stored in the shared state and thrown again on request. The object must outlive the connection,
 * because the registered VFS and the open file point into that state.
 */
#include "DestinoEmFluxo.h"

#include "Erro.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <exception>

namespace backupravelo {

// Held by pointer so that its address stays fixed: SQLite keeps the address of `vfs` from
// registration to unregistration, and `vfs` points at the bytes of `nome`.
struct DestinoEmFluxo::Estado {
    sqlite3_vfs vfs{};
    QByteArray nome;
    sqlite3_vfs* padrao = nullptr; // for time, randomness and sleep
    qint64 tamanhoPagina = 0;
    Receptor receptor;
    QByteArray pagina1;
    qint64 proximo = 0; // file offset of the next byte to hand on
    std::exception_ptr falha;
    bool aberto = false;
};

namespace {

using Estado = DestinoEmFluxo::Estado;

// SQLite allocates szOsFile bytes and handles them as a sqlite3_file, so `base` has to stay the
// first member for the casts to hold.
struct Arquivo {
    sqlite3_file base;
    Estado* estado;
};

Estado* estadoDe(sqlite3_file* f) {
    return reinterpret_cast<Arquivo*>(f)->estado;
}

// `proximo` starts at one page, so it alone cannot show an empty file. With 4096-byte pages,
// nothing written gives 0, page 1 alone gives 4096, and pages 1 and 2 give 8192.
qint64 tamanho(const Estado* e) {
    return e->proximo > e->tamanhoPagina || !e->pagina1.isEmpty() ? e->proximo : 0;
}

int fecha(sqlite3_file* f) {
    estadoDe(f)->aberto = false;
    return SQLITE_OK;
}

int le(sqlite3_file* f, void* buf, int n, sqlite3_int64 pos) {
    const Estado* e = estadoDe(f);
    if (pos >= 0 && pos + n <= e->tamanhoPagina) {
        if (!e->pagina1.isEmpty()) {
            std::memcpy(buf, e->pagina1.constData() + pos, size_t(n));
            return SQLITE_OK;
        }
        // Not written yet: zeros, as a file with a hole there reads.
        std::memset(buf, 0, size_t(n));
        // With later pages present, a missing page 1 is a hole and reads as zeros; with nothing
        // written the size is 0, and the short read tells SQLite the file ends here.
        return pos + n <= tamanho(e) ? SQLITE_OK : SQLITE_IOERR_SHORT_READ;
    }
    if (pos >= tamanho(e)) {
        std::memset(buf, 0, size_t(n));
        return SQLITE_IOERR_SHORT_READ;
    }
    // Already handed on: a backup never reads back a page it wrote.
    return SQLITE_IOERR_READ;
}

int escreve(sqlite3_file* f, const void* buf, int n, sqlite3_int64 pos) {
    Estado* e = estadoDe(f);
    try {
        const char* dados = static_cast<const char*>(buf);
        if (pos < e->tamanhoPagina) {
            // A write may cover part of page 1 but may not run on into page 2, since one is
            // buffered and the other streamed.
            if (pos < 0 || pos + n > e->tamanhoPagina)
                throw Erro(QStringLiteral("Escrita de %1 bytes em %2 atravessa a página 1.")
                               .arg(n)
                               .arg(pos));
            if (e->pagina1.isEmpty())
                e->pagina1 = QByteArray(int(e->tamanhoPagina), '\0');
            std::memcpy(e->pagina1.data() + pos, dados, size_t(n));
            return SQLITE_OK;
        }
        if (pos < e->proximo)
            throw Erro(
                QStringLiteral("A cópia recebeu de novo a posição %1, já comprimida.").arg(pos));
        // A page never written (the lock-byte page at 1 GiB) reads as zeros in a file.
        static const QByteArray zeros(1 << 16, '\0');
        // A write at 12288 with `proximo` at 8192 first sends 4096 zeros; larger gaps go out in
        // blocks of up to 64 KiB.
        while (e->proximo < pos) {
            const qint64 n0 = std::min<qint64>(pos - e->proximo, zeros.size());
            e->receptor(zeros.constData(), size_t(n0));
            e->proximo += n0;
        }
        e->receptor(dados, size_t(n));
        e->proximo += n;
        return SQLITE_OK;
    } catch (...) {
        // No exception may cross SQLite's C code. The first one is kept, as later failures may
        // only follow from it.
        if (!e->falha)
            e->falha = std::current_exception();
        return SQLITE_IOERR_WRITE;
    }
}

int trunca(sqlite3_file* f, sqlite3_int64 n) {
    Estado* e = estadoDe(f);
    // Growing the file is accepted without effect, while bytes already handed on cannot be taken
    // back, so shrinking fails.
    if (n >= tamanho(e))
        return SQLITE_OK;
    if (!e->falha)
        e->falha = std::make_exception_ptr(
            Erro(QStringLiteral("A cópia seria cortada em %1 bytes, já comprimidos.").arg(n)));
    return SQLITE_IOERR_TRUNCATE;
}

int sincroniza(sqlite3_file*, int) {
    return SQLITE_OK; // the compressed file is flushed to disk by its writer
}

int tamanhoArquivo(sqlite3_file* f, sqlite3_int64* n) {
    *n = tamanho(estadoDe(f));
    return SQLITE_OK;
}

// Only the backup's connection ever sees this file.
int trava(sqlite3_file*, int) {
    return SQLITE_OK;
}

int reservado(sqlite3_file*, int* r) {
    *r = 0;
    return SQLITE_OK;
}

int controle(sqlite3_file*, int, void*) {
    return SQLITE_NOTFOUND;
}

int setor(sqlite3_file*) {
    return 4096;
}

int caracteristicas(sqlite3_file*) {
    return 0;
}

// Version 1: no shared memory (never WAL), no memory map.
const sqlite3_io_methods kMetodos = {
    1,       fecha,   le,        escreve,  trunca,  sincroniza,      tamanhoArquivo,
    trava,   trava,   reservado, controle, setor,   caracteristicas, nullptr,
    nullptr, nullptr, nullptr,   nullptr,  nullptr,
};

int abre(sqlite3_vfs* vfs, const char*, sqlite3_file* f, int flags, int* saida) {
    auto* e = static_cast<Estado*>(vfs->pAppData);
    // A null pMethods tells SQLite not to call xClose when the open fails.
    f->pMethods = nullptr;
    // With journal_mode=OFF the backup opens nothing but its database.
    if (!(flags & SQLITE_OPEN_MAIN_DB) || e->aberto)
        return SQLITE_CANTOPEN;
    auto* a = reinterpret_cast<Arquivo*>(f);
    a->base.pMethods = &kMetodos;
    a->estado = e;
    e->aberto = true;
    if (saida)
        *saida = flags;
    return SQLITE_OK;
}

int apaga(sqlite3_vfs*, const char*, int) {
    return SQLITE_OK;
}

int acessa(sqlite3_vfs*, const char*, int, int* r) {
    *r = 0;
    return SQLITE_OK;
}

int caminhoCompleto(sqlite3_vfs*, const char* nome, int n, char* saida) {
    sqlite3_snprintf(n, saida, "%s", nome);
    return SQLITE_OK;
}

sqlite3_vfs* padraoDe(sqlite3_vfs* vfs) {
    return static_cast<Estado*>(vfs->pAppData)->padrao;
}

int aleatorio(sqlite3_vfs* vfs, int n, char* saida) {
    return padraoDe(vfs)->xRandomness(padraoDe(vfs), n, saida);
}

int dorme(sqlite3_vfs* vfs, int micros) {
    return padraoDe(vfs)->xSleep(padraoDe(vfs), micros);
}

int agora(sqlite3_vfs* vfs, double* t) {
    return padraoDe(vfs)->xCurrentTime(padraoDe(vfs), t);
}

int ultimoErro(sqlite3_vfs*, int, char*) {
    return 0;
}

} // namespace

DestinoEmFluxo::DestinoEmFluxo(int tamanhoPagina, Receptor receptor)
    : m_estado(std::make_unique<Estado>()) {
    static std::atomic<int> serie{0};
    Estado& e = *m_estado;
    // The counter gives each object its own VFS name, so several can be registered at once.
    e.nome = "ravelo-fluxo-" + QByteArray::number(++serie);
    e.padrao = sqlite3_vfs_find(nullptr);
    if (!e.padrao)
        throw Erro(QStringLiteral("O SQLite não tem um VFS padrão."));
    e.tamanhoPagina = tamanhoPagina;
    // The stream begins right after page 1, which never reaches the receiver.
    e.proximo = tamanhoPagina;
    e.receptor = std::move(receptor);
    e.vfs.iVersion = 1;
    e.vfs.szOsFile = sizeof(Arquivo);
    e.vfs.mxPathname = 1024;
    e.vfs.zName = e.nome.constData();
    e.vfs.pAppData = &e;
    e.vfs.xOpen = abre;
    e.vfs.xDelete = apaga;
    e.vfs.xAccess = acessa;
    e.vfs.xFullPathname = caminhoCompleto;
    e.vfs.xRandomness = aleatorio;
    e.vfs.xSleep = dorme;
    e.vfs.xCurrentTime = agora;
    e.vfs.xGetLastError = ultimoErro;
    // The 0 keeps this VFS from becoming the default for other connections.
    if (sqlite3_vfs_register(&e.vfs, 0) != SQLITE_OK)
        throw Erro(QStringLiteral("O VFS da cópia não pôde ser registrado."));
}

DestinoEmFluxo::~DestinoEmFluxo() {
    sqlite3_vfs_unregister(&m_estado->vfs);
}

const char* DestinoEmFluxo::vfs() const {
    return m_estado->nome.constData();
}

QByteArray DestinoEmFluxo::primeiraPagina() const {
    return m_estado->pagina1;
}

// Zeros that fill gaps count too. Three 4096-byte pages leave `proximo` at 12288, so this gives
// 8192.
qint64 DestinoEmFluxo::bytesEntregues() const {
    return m_estado->proximo - m_estado->tamanhoPagina;
}

void DestinoEmFluxo::relancaFalha() const {
    if (m_estado->falha)
        std::rethrow_exception(m_estado->falha);
}

} // namespace backupravelo
