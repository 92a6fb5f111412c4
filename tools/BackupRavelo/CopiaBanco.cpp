#include "CopiaBanco.h"

#include "ArquivosPrivados.h"
#include "Erro.h"
#include "Motivo.h"

#include <QFile>
#include <QThread>
#include <QUrl>
#include <sqlite3.h>

#include <memory>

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

Banco abre(const QByteArray& nome, int modos) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(nome.constData(), &db, modos | SQLITE_OPEN_URI, nullptr);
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

} // namespace

void copiaBanco(const QString& origem, const QString& destino) {
    if (!QFile::exists(origem))
        throw ErroBanco(motivo(QStringLiteral("O banco de dados não foi encontrado; confira a "
                                              "pasta do banco nas configurações."),
                               QStringLiteral("O banco de dados %1 não existe.").arg(origem)));
    QFile::remove(destino);
    // The snapshot holds every client: owner-only before the first page is in.
    const QString naoCriado = criaArquivoPrivado(destino);
    if (!naoCriado.isEmpty())
        throw ErroBanco(QStringLiteral("Não foi possível criar %1: %2").arg(destino, naoCriado));
    // Read-only: the copy never changes the live database nor its WAL.
    Banco fonte = abre(uri(origem, "mode=ro"), SQLITE_OPEN_READONLY);
    sqlite3_busy_timeout(fonte.get(), 10000);
    // Pages read through a memory map, not one read call each.
    executa(fonte.get(), "PRAGMA mmap_size=17179869184");
    Banco copia = abre(uri(destino, "mode=rwc"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // The copy is checked before it is kept; a journal would only slow it down.
    executa(copia.get(), "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; "
                         "PRAGMA cache_size=-65536;");

    sqlite3_backup* b = sqlite3_backup_init(copia.get(), "main", fonte.get(), "main");
    if (!b)
        throw ErroBanco(QStringLiteral("Cópia de %1: %2").arg(origem, textoErro(copia.get())));
    int rc;
    int tentativas = 0;
    // All pages in one step: one read transaction, so one snapshot of the source.
    while ((rc = sqlite3_backup_step(b, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (++tentativas > 100)
            break;
        QThread::msleep(100);
    }
    const int erroSistema = sqlite3_system_errno(copia.get());
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE) {
        const QString tecnico = QStringLiteral("Cópia de %1 interrompida: %2")
                                    .arg(origem, QString::fromUtf8(sqlite3_errstr(rc)));
        copia.reset();
        QFile::remove(destino);
        if (rc == SQLITE_FULL || ehDiscoCheio(erroSistema))
            throw ErroBanco(motivo(discoCheio(), tecnico), ErroBanco::Causa::DiscoCheio);
        throw ErroBanco(tecnico);
    }
    // The snapshot carries the source's WAL flag; a backup file stands alone.
    executa(copia.get(), "PRAGMA journal_mode=DELETE;");
    copia.reset();
    if (!QFile::exists(destino))
        throw ErroBanco(QStringLiteral("A cópia %1 não foi criada.").arg(destino));
}

QString problemaIntegridade(const QString& arquivo) {
    if (!QFile::exists(arquivo))
        return QStringLiteral("o arquivo %1 não existe").arg(arquivo);
    try {
        // Immutable: a backup file is never written, so no lock or WAL files appear.
        Banco db = abre(uri(arquivo, "mode=ro&immutable=1"), SQLITE_OPEN_READONLY);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db.get(), "PRAGMA integrity_check", -1, &st, nullptr) != SQLITE_OK)
            return textoErro(db.get());
        QString resultado;
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW)
            resultado =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        else
            resultado = textoErro(db.get());
        sqlite3_finalize(st);
        return resultado == QLatin1String("ok") ? QString() : resultado;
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
