#include "CopiaBanco.h"

#include "ArquivosPrivados.h"
#include "Compressao.h"
#include "DestinoEmFluxo.h"
#include "Erro.h"
#include "LeituraAntecipada.h"
#include "Motivo.h"
#include "Passos.h"

#include <QFile>
#include <QScopeGuard>
#include <QThread>
#include <QUrl>
#include <sqlite3.h>

#include <future>
#include <memory>
#include <optional>

namespace backupravelo {

namespace {

struct FechaBanco {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Banco = std::unique_ptr<sqlite3, FechaBanco>;

QString textoErro(sqlite3* db) {
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("sem memória");
}

// An URI so that query options (read-only, immutable) can be added to any path.
QByteArray uri(const QString& arquivo, const char* opcoes) {
    return QUrl::fromLocalFile(arquivo).toEncoded() + "?" + opcoes;
}

Banco abre(const QByteArray& nome, int modos, const char* vfs = nullptr) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(nome.constData(), &db, modos | SQLITE_OPEN_URI, vfs);
    Banco banco(db);
    if (rc != SQLITE_OK)
        throw ErroBanco(QStringLiteral("Não foi possível abrir %1: %2")
                            .arg(QUrl::fromEncoded(nome).toLocalFile(), textoErro(db)));
    return banco;
}

void executa(sqlite3* db, const char* sql) {
    char* erro = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &erro);
    if (rc != SQLITE_OK) {
        const QString texto = QString::fromUtf8(erro ? erro : sqlite3_errmsg(db));
        sqlite3_free(erro);
        if ((rc & 0xff) == SQLITE_FULL || ehDiscoCheio(sqlite3_system_errno(db)))
            throw ErroBanco(motivo(discoCheio(), texto), ErroBanco::Causa::DiscoCheio);
        throw ErroBanco(texto);
    }
}

qint64 inteiro(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        throw ErroBanco(textoErro(db));
    const bool linha = sqlite3_step(st) == SQLITE_ROW;
    const qint64 valor = linha ? sqlite3_column_int64(st, 0) : 0;
    sqlite3_finalize(st);
    if (!linha)
        throw ErroBanco(QStringLiteral("%1: %2").arg(QString::fromUtf8(sql), textoErro(db)));
    return valor;
}

// Empty when the database open in `db` is sound, else the first problem.
QString integridade(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) != SQLITE_OK)
        return textoErro(db);
    QString resultado;
    if (sqlite3_step(st) == SQLITE_ROW)
        resultado = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    else
        resultado = textoErro(db);
    sqlite3_finalize(st);
    return resultado == QLatin1String("ok") ? QString() : resultado;
}

// A connection for reading, or none when it cannot be opened.
Banco abreSemFalha(const QByteArray& nome) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(nome.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                   vfsLeituraAntecipada());
    Banco banco(db);
    if (rc != SQLITE_OK)
        banco.reset();
    return banco;
}

// Changes whenever another connection commits (read at the start of a read
// transaction, and fixed within it); none when the file cannot be read now.
std::optional<qint64> versaoDados(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &st, nullptr) != SQLITE_OK)
        return std::nullopt;
    std::optional<qint64> versao;
    if (sqlite3_step(st) == SQLITE_ROW)
        versao = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return versao;
}

void exigeOrigem(const QString& origem) {
    if (!QFile::exists(origem))
        throw ErroBanco(motivo(QStringLiteral("O banco de dados não foi encontrado; confira a "
                                              "pasta do banco nas configurações."),
                               QStringLiteral("O banco de dados %1 não existe.").arg(origem)));
}

// Copies every page of `fonte` into `copia` in one step, so from one read
// transaction; throws as the copy's writes failed.
void copiaPaginas(sqlite3* fonte, sqlite3* copia, const QString& origem, const QString& destino) {
    sqlite3_backup* b = sqlite3_backup_init(copia, "main", fonte, "main");
    if (!b)
        throw ErroBanco(QStringLiteral("Cópia de %1: %2").arg(origem, textoErro(copia)));
    int rc;
    int tentativas = 0;
    while ((rc = sqlite3_backup_step(b, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (++tentativas > 100)
            break;
        QThread::msleep(100);
    }
    const int erroSistema = sqlite3_system_errno(copia);
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE) {
        const QString tecnico = QStringLiteral("Cópia de %1 para %2 interrompida: %3")
                                    .arg(origem, destino, QString::fromUtf8(sqlite3_errstr(rc)));
        if (rc == SQLITE_FULL || ehDiscoCheio(erroSistema))
            throw ErroBanco(motivo(discoCheio(), tecnico), ErroBanco::Causa::DiscoCheio);
        throw ErroBanco(tecnico);
    }
}

// The copy is checked before it is kept; a journal would only slow it down.
constexpr const char* kCopiaSemDiario =
    "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-2048;";

} // namespace

void copiaBanco(const QString& origem, const QString& destino) {
    exigeOrigem(origem);
    QFile::remove(destino);
    // The snapshot holds every client: owner-only before the first page is in.
    const QString naoCriado = criaArquivoPrivado(destino);
    if (!naoCriado.isEmpty())
        throw ErroBanco(QStringLiteral("Não foi possível criar %1: %2").arg(destino, naoCriado));
    try {
        // Read-only: the copy never changes the live database nor its WAL.
        // The default VFS: the tests compare the streamed copy with this one.
        Banco fonte = abre(uri(origem, "mode=ro"), SQLITE_OPEN_READONLY);
        sqlite3_busy_timeout(fonte.get(), 10000);
        Banco copia = abre(uri(destino, "mode=rwc"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        executa(copia.get(), kCopiaSemDiario);
        copiaPaginas(fonte.get(), copia.get(), origem, destino);
        // The snapshot carries the source's WAL flag; a backup file stands alone.
        executa(copia.get(), "PRAGMA journal_mode=DELETE;");
    } catch (...) {
        QFile::remove(destino);
        throw;
    }
    if (!QFile::exists(destino))
        throw ErroBanco(QStringLiteral("A cópia %1 não foi criada.").arg(destino));
}

CopiaComprimida copiaComprimida(const QString& origem, const QString& destino,
                                const QByteArray& inicio) {
    exigeOrigem(origem);
    CopiaComprimida r;
    try {
        // Read-only, and no memory map: the resident size stays small whatever
        // the database's size; pages read ahead in large reads.
        Banco fonte = abre(uri(origem, "mode=ro"), SQLITE_OPEN_READONLY, vfsLeituraAntecipada());
        sqlite3_busy_timeout(fonte.get(), 10000);
        // The check gets a connection of its own so that it runs beside the
        // copy, each on a core, but only when both are shown to read the same
        // snapshot: its data version, read before the copy's transaction
        // starts, is the same once its own has started, so no commit came
        // between. Else (or when a writer's pending lock keeps it out) the
        // check runs after the copy, on the copy's own transaction.
        Banco conferente = abreSemFalha(uri(origem, "mode=ro"));
        std::optional<qint64> versaoAntes;
        if (conferente) {
            sqlite3_busy_timeout(conferente.get(), 0);
            versaoAntes = versaoDados(conferente.get());
        }
        // One read transaction for the copy and its check: one snapshot for both.
        executa(fonte.get(), "BEGIN; SELECT COUNT(*) FROM sqlite_master;");
        passo(Passo::InstantaneoAberto);
        if (!versaoAntes ||
            sqlite3_exec(conferente.get(), "BEGIN; SELECT COUNT(*) FROM sqlite_master;", nullptr,
                         nullptr, nullptr) != SQLITE_OK ||
            versaoDados(conferente.get()) != versaoAntes)
            conferente.reset();
        std::future<QString> checagem;
        if (conferente)
            checagem =
                std::async(std::launch::async, [db = conferente.get()] { return integridade(db); });
        // Whatever ends this scope, the check stops before its connection closes.
        const auto terminaChecagem = qScopeGuard([&] {
            if (checagem.valid()) {
                sqlite3_interrupt(conferente.get());
                checagem.wait();
            }
        });

        const qint64 pagina = inteiro(fonte.get(), "PRAGMA page_size");
        const qint64 paginas = inteiro(fonte.get(), "PRAGMA page_count");
        r.bytesBanco = pagina * paginas;
        {
            SaidaComprimida saida(destino, inicio, int(pagina),
                                  std::max<qint64>(0, r.bytesBanco - pagina));
            DestinoEmFluxo fluxo(
                int(pagina), [&saida](const char* dados, size_t n) { saida.acrescenta(dados, n); });
            {
                Banco copia =
                    abre("instantaneo", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, fluxo.vfs());
                executa(copia.get(), kCopiaSemDiario);
                try {
                    copiaPaginas(fonte.get(), copia.get(), origem, destino);
                } catch (const ErroBanco&) {
                    fluxo.relancaFalha(); // the compressor's own error tells more
                    throw;
                }
            }
            fluxo.relancaFalha();
            QByteArray primeira = fluxo.primeiraPagina();
            // The snapshot carries the source's WAL flag (file format bytes 18
            // and 19); a backup file stands alone, in rollback-journal format.
            if (primeira.size() >= 20)
                primeira[18] = primeira[19] = 1;
            r.bytesComprimido = saida.conclui(primeira);
        }
        passo(Passo::CopiaGravada);

        if (checagem.valid()) {
            confereComprimido(destino, r.bytesBanco);
            r.problema = checagem.get();
        } else {
            // The check and the read-back use a core each.
            auto conferencia = std::async(
                std::launch::async, [&destino, &r] { confereComprimido(destino, r.bytesBanco); });
            try {
                r.problema = integridade(fonte.get());
            } catch (...) {
                conferencia.wait();
                throw;
            }
            conferencia.get();
        }
        executa(fonte.get(), "COMMIT");
    } catch (...) {
        QFile::remove(destino);
        throw;
    }
    return r;
}

QString problemaIntegridade(const QString& arquivo) {
    if (!QFile::exists(arquivo))
        return QStringLiteral("o arquivo %1 não existe").arg(arquivo);
    try {
        // Immutable: a backup file is never written, so no lock or WAL files appear.
        Banco db =
            abre(uri(arquivo, "mode=ro&immutable=1"), SQLITE_OPEN_READONLY, vfsLeituraAntecipada());
        return integridade(db.get());
    } catch (const Erro& e) {
        return e.mensagem();
    }
}

bool bancoEmUso(const QString& arquivo) {
    Banco db = abre(uri(arquivo, "mode=rw"), SQLITE_OPEN_READWRITE);
    sqlite3_busy_timeout(db.get(), 0);
    executa(db.get(), "PRAGMA locking_mode=EXCLUSIVE");
    if (sqlite3_exec(db.get(), "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return true;
    executa(db.get(), "COMMIT");
    return false;
}

} // namespace backupravelo
