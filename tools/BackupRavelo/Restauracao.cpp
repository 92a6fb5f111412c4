/*
 * Replaces the SQLite database with a chosen copy. The copy is first expanded and checked under a
 * temporary name in the database folder, so a bad copy is rejected while the current database is
 * still in place. The swap is then recorded, the current database and its journal files are
 * renamed aside, and the new file takes the name. The record is what lets
 * db::restauracao::recupera finish an interrupted swap, so it must be written before the first
 * rename and cleared after the last check.
 */
#include "Restauracao.h"

#include "ArquivosPrivados.h"
#include "Compressao.h"
#include "CopiaBanco.h"
#include "Erro.h"
#include "Motivo.h"
#include "Passos.h"
#include "Rotacao.h"
#include "ValidacaoCopia.h"
#include "data/MD.h"
#include "db/RestauracaoPendente.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace backupravelo {

namespace {

namespace restauracao = db::restauracao;

// SQLite finds these files by adding the suffix to the database's name, so they have to be renamed
// together with it.
const QStringList kCompanheiros = {QStringLiteral("-wal"), QStringLiteral("-shm"),
                                   QStringLiteral("-journal")};

// QFile::rename refuses to overwrite, so an existing target ends in an exception and is not lost.
void renomeia(const QString& de, const QString& para) {
    if (!QFile::rename(de, para))
        throw Erro(QStringLiteral("Não foi possível renomear %1 para %2.").arg(de, para));
}

// A plain (uncompressed) copy, read into an owner-only file and flushed.
void copiaSimples(const QString& copia, const QString& destino) {
    QFile entrada(copia);
    if (!entrada.open(QIODevice::ReadOnly))
        throw Erro(QStringLiteral("Não foi possível ler a cópia %1.").arg(copia));
    QFile::remove(destino);
    // Created private before being opened for writing, so the firm's data is not written to a file
    // with wider permissions.
    const QString motivoCriacao = criaArquivoPrivado(destino);
    QFile saida(destino);
    if (!motivoCriacao.isEmpty() || !saida.open(QIODevice::WriteOnly))
        throw Erro(QStringLiteral("Não foi possível criar %1.").arg(destino));
    // Blocks are 1 MiB. An empty block before the end means a read error, and a short write
    // usually a full disk; either way the partial file is removed.
    while (!entrada.atEnd()) {
        const QByteArray bloco = entrada.read(1 << 20);
        if (bloco.isEmpty() || saida.write(bloco) != bloco.size()) {
            saida.close();
            QFile::remove(destino);
            throw Erro(QStringLiteral("Não foi possível copiar %1 para %2: %3")
                           .arg(copia, destino, saida.errorString()));
        }
    }
    // flush() hands Qt's buffer to the system and fsync puts it on disk. Both come before the
    // swap, which would otherwise give the database's name to data not yet written.
    if (!saida.flush() || ::fsync(saida.handle()) != 0) {
        saida.close();
        QFile::remove(destino);
        throw Erro(QStringLiteral("Falha ao gravar %1.").arg(destino));
    }
}

} // namespace

// Returns the path the previous database was moved to, or an empty string when there was none.
QString restauraCopia(const QString& copia, const QString& pastaBanco, const QDateTime& momento) {
    if (!QFileInfo(copia).isFile())
        throw falha(QStringLiteral("A cópia escolhida não foi encontrada."),
                    QStringLiteral("A cópia %1 não existe.").arg(copia));
    // A copy without a readable mark is let through here and judged by the checks on its content
    // further down. The refusal comes before anything in the database folder is touched.
    if (const auto marca = leMarca(copia); marca && marca->tipo == TipoCopia::Postgresql)
        throw falha(QStringLiteral("A cópia escolhida é do banco de dados de um servidor "
                                   "PostgreSQL, mas este computador usa o banco de dados em "
                                   "arquivo (SQLite); a restauração foi recusada e o banco atual "
                                   "continua em uso."),
                    QStringLiteral("%1 tem a marca de cópia de servidor.").arg(copia));
    // The database folder holds the firm's data: owner-only like a new database's.
    if (!criaPastaPrivada(pastaBanco))
        throw Erro(QStringLiteral("Não foi possível criar a pasta %1.").arg(pastaBanco));
    // A swap cut short by an earlier run is finished before anything else.
    restauracao::recupera(pastaBanco);
    QDir pasta(pastaBanco);
    const QString banco = pasta.filePath(QStringLiteral("Ravelo.sqlite"));
    const QString novo = restauracao::arquivoNovo(pastaBanco);

    // The copy is expanded beside the database (same file system: the swap is a rename).
    try {
        // The extension alone decides, in upper or lower case: ".zst" is decompressed, other names
        // are copied as they are.
        if (copia.endsWith(QLatin1String(".zst"), Qt::CaseInsensitive))
            descomprime(copia, novo);
        else
            copiaSimples(copia, novo);
        const QString problema = problemaIntegridade(novo);
        if (!problema.isEmpty())
            throw falha(QStringLiteral("A cópia escolhida está danificada e não pode ser "
                                       "restaurada; o banco atual continua em uso."),
                        QStringLiteral("%1: %2").arg(copia, problema));
        // An intact SQLite file may still belong to something else, so the content is checked
        // against the application's migrations as well.
        confereBancoRavelo(novo, migracoesRavelo());
    } catch (...) {
        // Only the expanded file is discarded; the current database has not been touched by this
        // attempt.
        QFile::remove(novo);
        throw;
    }

    QString deLado;
    if (QFile::exists(banco)) {
        // Tested after the slow expansion and just before the swap, which keeps the time between
        // the test and the renames short.
        if (bancoEmUso(banco)) {
            QFile::remove(novo);
            throw falha(QStringLiteral("O banco de dados está em uso. Feche o Ravelo e tente de "
                                       "novo."));
        }
        const QString base = QStringLiteral("Ravelo-anterior-") +
                             momento.toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
        deLado = pasta.filePath(base + QStringLiteral(".sqlite"));
        // If the name is taken, "-2", "-3" and so on are tried, so an earlier set-aside database
        // is kept.
        for (int n = 2; QFile::exists(deLado); ++n)
            deLado = pasta.filePath(base + QStringLiteral("-%1.sqlite").arg(n));
    }
    // From here on a crash is finished by the next start (db::restauracao::recupera).
    restauracao::registra(pastaBanco, QFileInfo(deLado).fileName());
    passo(Passo::RestauracaoRegistrada);
    try {
        if (!deLado.isEmpty()) {
            renomeia(banco, deLado);
            passo(Passo::BancoAfastado);
            // A WAL left beside the restored file would be replayed into it.
            for (const QString& s : kCompanheiros)
                if (QFile::exists(banco + s))
                    renomeia(banco + s, deLado + s);
            passo(Passo::CompanheirosAfastados);
        }
        // The name is free by now, as the old database was moved or never existed; this rename
        // would fail otherwise.
        renomeia(novo, banco);
        restauracao::sincronizaPasta(pastaBanco);
        passo(Passo::CopiaNoLugar);
        // Checked again under the final name, where SQLite would also pick up journal files lying
        // beside it. The record is still in place at this point.
        const QString aberto = problemaIntegridade(banco);
        if (!aberto.isEmpty())
            throw Erro(QStringLiteral("O banco restaurado não abre: %1").arg(aberto));
    } catch (...) {
        QFile::remove(banco);
        QFile::remove(novo);
        if (!deLado.isEmpty()) {
            QFile::rename(deLado, banco);
            for (const QString& s : kCompanheiros)
                QFile::rename(deLado + s, banco + s);
        }
        restauracao::conclui(pastaBanco);
        throw;
    }
    restauracao::conclui(pastaBanco);
    return deLado;
}

} // namespace backupravelo
