#include "LeituraAntecipada.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace backupravelo {

namespace {

constexpr int kJanela = 256 * 1024;

// Where a read started and ended.
struct Trecho {
    sqlite3_int64 inicio = -1;
    sqlite3_int64 fim = -1;
};

struct Arquivo {
    sqlite3_file base;
    sqlite3_file* real; // the default VFS's file, in the memory right after this one
    char* janela;       // null for files other than the database
    sqlite3_int64 inicio;
    int tamanho;     // valid bytes in the window; 0 when empty
    Trecho daJanela; // the last read the window served
    Trecho direta;   // the last read straight from the file
};
static_assert(sizeof(Arquivo) % 8 == 0, "the default VFS's file follows, aligned");

Arquivo* arquivo(sqlite3_file* f) {
    return reinterpret_cast<Arquivo*>(f);
}

const sqlite3_io_methods& real(sqlite3_file* f) {
    return *arquivo(f)->real->pMethods;
}

// Whatever may have changed the file since the window was read drops it.
void esquece(sqlite3_file* f) {
    arquivo(f)->tamanho = 0;
    arquivo(f)->daJanela = {};
    arquivo(f)->direta = {};
}

int fecha(sqlite3_file* f) {
    Arquivo* a = arquivo(f);
    const int rc = a->real->pMethods->xClose(a->real);
    sqlite3_free(a->janela);
    a->janela = nullptr;
    return rc;
}

// Fills the window with the file from `desde` on; false when that does not
// hold the `n` bytes at `pos`.
bool preenche(Arquivo* a, sqlite3_int64 desde, int n, sqlite3_int64 pos) {
    sqlite3_int64 total = 0;
    if (a->real->pMethods->xFileSize(a->real, &total) != SQLITE_OK)
        return false;
    const int tamanho = int(std::min<sqlite3_int64>(kJanela, total - desde));
    if (tamanho <= 0 || pos + n > desde + tamanho)
        return false;
    if (a->real->pMethods->xRead(a->real, a->janela, tamanho, desde) != SQLITE_OK) {
        a->tamanho = 0;
        return false;
    }
    a->inicio = desde;
    a->tamanho = tamanho;
    return true;
}

// Where the window should start for a read of `n` bytes at `pos` that goes
// on from `antes`, a scan forwards or backwards (SQLite's integrity check
// walks a b-tree's pages from the last); -1 when it does not.
sqlite3_int64 continuacao(const Trecho& antes, int n, sqlite3_int64 pos) {
    if (antes.fim < 0)
        return -1;
    if (pos >= antes.fim && pos < antes.fim + kJanela)
        return pos;
    if (pos + n <= antes.inicio && pos + n > antes.inicio - kJanela)
        return std::max<sqlite3_int64>(0, pos + n - kJanela);
    return -1;
}

int le(sqlite3_file* f, void* buf, int n, sqlite3_int64 pos) {
    Arquivo* a = arquivo(f);
    if (a->janela && n <= kJanela && pos >= 0) {
        bool servida = a->tamanho > 0 && pos >= a->inicio && pos + n <= a->inicio + a->tamanho;
        if (!servida) {
            // A scan goes on from the window's last read, or from the last
            // read from the file (a scan starting, or taking up again after
            // reads elsewhere). Other reads (an index probe, a b-tree's inner
            // page) go straight to the file and leave the window to the scan.
            sqlite3_int64 desde = a->daJanela.fim < 0 ? pos : continuacao(a->daJanela, n, pos);
            if (desde < 0)
                desde = continuacao(a->direta, n, pos);
            servida = desde >= 0 && preenche(a, desde, n, pos);
        }
        if (servida) {
            std::memcpy(buf, a->janela + (pos - a->inicio), size_t(n));
            a->daJanela = {pos, pos + n};
            return SQLITE_OK;
        }
        a->direta = {pos, pos + n};
    }
    return a->real->pMethods->xRead(a->real, buf, n, pos);
}

int escreve(sqlite3_file* f, const void* buf, int n, sqlite3_int64 pos) {
    esquece(f);
    return real(f).xWrite(arquivo(f)->real, buf, n, pos);
}

int trunca(sqlite3_file* f, sqlite3_int64 n) {
    esquece(f);
    return real(f).xTruncate(arquivo(f)->real, n);
}

int sincroniza(sqlite3_file* f, int flags) {
    return real(f).xSync(arquivo(f)->real, flags);
}

int tamanhoArquivo(sqlite3_file* f, sqlite3_int64* n) {
    return real(f).xFileSize(arquivo(f)->real, n);
}

int trava(sqlite3_file* f, int nivel) {
    esquece(f);
    return real(f).xLock(arquivo(f)->real, nivel);
}

int destrava(sqlite3_file* f, int nivel) {
    esquece(f);
    return real(f).xUnlock(arquivo(f)->real, nivel);
}

int reservado(sqlite3_file* f, int* r) {
    return real(f).xCheckReservedLock(arquivo(f)->real, r);
}

int controle(sqlite3_file* f, int op, void* arg) {
    esquece(f);
    return real(f).xFileControl(arquivo(f)->real, op, arg);
}

int setor(sqlite3_file* f) {
    return real(f).xSectorSize(arquivo(f)->real);
}

int caracteristicas(sqlite3_file* f) {
    return real(f).xDeviceCharacteristics(arquivo(f)->real);
}

int memoriaMapeia(sqlite3_file* f, int regiao, int tamanho, int estende, void volatile** p) {
    esquece(f);
    if (real(f).iVersion < 2)
        return SQLITE_IOERR;
    return real(f).xShmMap(arquivo(f)->real, regiao, tamanho, estende, p);
}

int memoriaTrava(sqlite3_file* f, int desvio, int n, int flags) {
    esquece(f);
    if (real(f).iVersion < 2)
        return SQLITE_IOERR;
    return real(f).xShmLock(arquivo(f)->real, desvio, n, flags);
}

void memoriaBarreira(sqlite3_file* f) {
    esquece(f);
    if (real(f).iVersion >= 2)
        real(f).xShmBarrier(arquivo(f)->real);
}

int memoriaSolta(sqlite3_file* f, int apaga) {
    esquece(f);
    if (real(f).iVersion < 2)
        return SQLITE_OK;
    return real(f).xShmUnmap(arquivo(f)->real, apaga);
}

int busca(sqlite3_file* f, sqlite3_int64 pos, int n, void** p) {
    if (real(f).iVersion < 3) {
        *p = nullptr;
        return SQLITE_OK;
    }
    return real(f).xFetch(arquivo(f)->real, pos, n, p);
}

int soltaBusca(sqlite3_file* f, sqlite3_int64 pos, void* p) {
    if (real(f).iVersion < 3)
        return SQLITE_OK;
    return real(f).xUnfetch(arquivo(f)->real, pos, p);
}

const sqlite3_io_methods kMetodos = {
    3,
    fecha,
    le,
    escreve,
    trunca,
    sincroniza,
    tamanhoArquivo,
    trava,
    destrava,
    reservado,
    controle,
    setor,
    caracteristicas,
    memoriaMapeia,
    memoriaTrava,
    memoriaBarreira,
    memoriaSolta,
    busca,
    soltaBusca,
};

sqlite3_vfs* padrao(sqlite3_vfs* vfs) {
    return static_cast<sqlite3_vfs*>(vfs->pAppData);
}

int abre(sqlite3_vfs* vfs, const char* nome, sqlite3_file* f, int flags, int* saida) {
    Arquivo* a = new (f) Arquivo{}; // in the memory SQLite gives (szOsFile), nothing to destroy
    a->real = reinterpret_cast<sqlite3_file*>(a + 1);
    const int rc = padrao(vfs)->xOpen(padrao(vfs), nome, a->real, flags, saida);
    if (rc != SQLITE_OK) {
        if (a->real->pMethods)
            a->real->pMethods->xClose(a->real);
        f->pMethods = nullptr;
        return rc;
    }
    // Without memory for the window the file is read as the default VFS does.
    if (flags & SQLITE_OPEN_MAIN_DB)
        a->janela = static_cast<char*>(sqlite3_malloc(kJanela));
    f->pMethods = &kMetodos;
    return SQLITE_OK;
}

int apaga(sqlite3_vfs* vfs, const char* nome, int sincroniza) {
    return padrao(vfs)->xDelete(padrao(vfs), nome, sincroniza);
}

int acessa(sqlite3_vfs* vfs, const char* nome, int flags, int* r) {
    return padrao(vfs)->xAccess(padrao(vfs), nome, flags, r);
}

int caminhoCompleto(sqlite3_vfs* vfs, const char* nome, int n, char* saida) {
    return padrao(vfs)->xFullPathname(padrao(vfs), nome, n, saida);
}

int aleatorio(sqlite3_vfs* vfs, int n, char* saida) {
    return padrao(vfs)->xRandomness(padrao(vfs), n, saida);
}

int dorme(sqlite3_vfs* vfs, int micros) {
    return padrao(vfs)->xSleep(padrao(vfs), micros);
}

int agora(sqlite3_vfs* vfs, double* t) {
    return padrao(vfs)->xCurrentTime(padrao(vfs), t);
}

int ultimoErro(sqlite3_vfs* vfs, int n, char* texto) {
    return padrao(vfs)->xGetLastError(padrao(vfs), n, texto);
}

int agora64(sqlite3_vfs* vfs, sqlite3_int64* t) {
    if (padrao(vfs)->iVersion >= 2 && padrao(vfs)->xCurrentTimeInt64)
        return padrao(vfs)->xCurrentTimeInt64(padrao(vfs), t);
    double dias = 0;
    const int rc = padrao(vfs)->xCurrentTime(padrao(vfs), &dias);
    *t = sqlite3_int64(dias * 86400000.0);
    return rc;
}

sqlite3_vfs* registra() {
    sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
    if (!real)
        return nullptr;
    static sqlite3_vfs vfs{};
    vfs.iVersion = 2;
    vfs.szOsFile = int(sizeof(Arquivo)) + real->szOsFile;
    vfs.mxPathname = real->mxPathname;
    vfs.zName = "ravelo-leitura-antecipada";
    vfs.pAppData = real;
    vfs.xOpen = abre;
    vfs.xDelete = apaga;
    vfs.xAccess = acessa;
    vfs.xFullPathname = caminhoCompleto;
    vfs.xRandomness = aleatorio;
    vfs.xSleep = dorme;
    vfs.xCurrentTime = agora;
    vfs.xGetLastError = ultimoErro;
    vfs.xCurrentTimeInt64 = agora64;
    return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK ? &vfs : nullptr;
}

} // namespace

const char* vfsLeituraAntecipada() {
    static sqlite3_vfs* const vfs = registra();
    return vfs ? vfs->zName : nullptr;
}

} // namespace backupravelo
