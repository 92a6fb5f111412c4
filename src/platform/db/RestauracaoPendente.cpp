/*
 * Carries the on-disk state of a database restore, so that a swap of files cut short can be
 * completed later. registra() writes a record before any rename and conclui() removes it at the
 * end; recupera() works out from the record and from which files exist how far the swap got, and
 * does the rest. The order of renames and folder flushes is what makes each halfway state
 * recognisable.
 */
#include "db/RestauracaoPendente.h"

#include "ArquivosPrivados.h"
#include "Erro.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace db::restauracao {

namespace {

const QString kBanco = QStringLiteral("Ravelo.sqlite");
// SQLite finds these files by the database's name, so they must move with it: the -wal file can
// hold committed data not yet in the main file.
const char* const kCompanheiros[] = {"-wal", "-shm", "-journal"};

QString banco(const QString& pasta) {
    return QDir(pasta).filePath(kBanco);
}

// QFile::rename refuses a target that already exists, so no file is overwritten here; that case
// throws as well.
void renomeia(const QString& de, const QString& para) {
    if (!QFile::rename(de, para))
        throw ErroBanco(QStringLiteral("A restauração interrompida do banco de dados não pôde ser "
                                       "concluída: não foi possível renomear %1 para %2.")
                            .arg(de, para));
}

// write() may take fewer bytes than asked, so the loop goes on from where it stopped. Success also
// needs the fsync.
bool gravaTudo(int fd, const QByteArray& dados) {
    qint64 feito = 0;
    while (feito < dados.size()) {
        const ssize_t n = ::write(fd, dados.constData() + feito, size_t(dados.size() - feito));
        if (n <= 0)
            return false;
        feito += n;
    }
    return ::fsync(fd) == 0;
}

} // namespace

QString arquivoNovo(const QString& pasta) {
    return banco(pasta) + QStringLiteral(".restaurando");
}

QString arquivoRegistro(const QString& pasta) {
    return banco(pasta) + QStringLiteral(".restauracao");
}

QStringList afastados(const QString& pasta) {
    return QDir(pasta).entryList({QStringLiteral("Ravelo-anterior-*.sqlite")}, QDir::Files,
                                 QDir::Name);
}

// Makes a best effort: a folder that cannot be opened or flushed is not reported to the caller.
void sincronizaPasta(const QString& pasta) {
    const int fd = ::open(QFile::encodeName(pasta).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The record is written and flushed under a temporary name, then renamed, so a crash cannot leave
// a half-written one under the real name. A record already there makes the rename fail and this
// throw, so an earlier swap must be concluded first.
void registra(const QString& pasta, const QString& anterior) {
    const QString registro = arquivoRegistro(pasta);
    const QString temp = registro + QStringLiteral(".novo");
    QFile::remove(temp);
    QString motivo = criaArquivoPrivado(temp);
    if (motivo.isEmpty()) {
        const int fd = ::open(QFile::encodeName(temp).constData(), O_WRONLY | O_CLOEXEC);
        const bool ok = fd >= 0 && gravaTudo(fd, "anterior=" + anterior.toUtf8() + "\n");
        if (fd >= 0)
            ::close(fd);
        if (!ok || !QFile::rename(temp, registro))
            motivo = QStringLiteral("falha de gravação");
    }
    if (!motivo.isEmpty()) {
        QFile::remove(temp);
        throw ErroBanco(QStringLiteral("Não foi possível gravar %1: %2").arg(registro, motivo));
    }
    sincronizaPasta(pasta);
}

void conclui(const QString& pasta) {
    QFile::remove(arquivoRegistro(pasta));
    sincronizaPasta(pasta);
}

bool recupera(const QString& pasta) {
    const QString registro = arquivoRegistro(pasta);
    const QString novo = arquivoNovo(pasta);
    const QString atual = banco(pasta);
    QFile f(registro);
    if (!f.exists()) {
        // An expansion cut short: never checked, never to be used.
        if (!QFile::exists(novo))
            return false;
        QFile::remove(novo);
        return true;
    }
    if (!f.open(QIODevice::ReadOnly))
        throw ErroBanco(
            QStringLiteral("Não foi possível ler %1: %2").arg(registro, f.errorString()));
    QString nomeAnterior;
    // The 9 is the length of "anterior=". An empty name is valid and means there was no database
    // to move aside.
    for (const QByteArray& linha : f.readAll().split('\n'))
        if (linha.startsWith("anterior="))
            nomeAnterior = QString::fromUtf8(linha.mid(9)).trimmed();
    f.close();
    // The name must stay within the folder, as the renames below are built from it.
    if (nomeAnterior.contains(QLatin1Char('/')))
        throw ErroBanco(QStringLiteral("O registro %1 não é válido.").arg(registro));
    const QString anterior =
        nomeAnterior.isEmpty() ? QString() : QDir(pasta).filePath(nomeAnterior);

    // Taking the database's name is the swap's last rename, so while the new file exists that step
    // is still to come.
    if (QFile::exists(novo)) {
        // The restored file has not taken its name yet: finish the swap.
        if (QFile::exists(atual)) {
            // The current database can only move aside to a recorded name that is still free. This
            // is checked before any rename, so throwing here leaves the files as they were.
            if (anterior.isEmpty() || QFile::exists(anterior))
                throw ErroBanco(
                    QStringLiteral("Uma restauração do banco de dados foi interrompida e os "
                                   "arquivos não estão como ela os deixaria; nada foi mudado. "
                                   "Chame o suporte técnico. Detalhe técnico: %1, %2 e %3 "
                                   "existem.")
                        .arg(atual, novo, anterior.isEmpty() ? registro : anterior));
            renomeia(atual, anterior);
        }
        // Done even when the main file had already moved, as the swap may have stopped between
        // these renames. A -wal file left behind would sit beside the restored database under its
        // name.
        if (!anterior.isEmpty())
            for (const char* s : kCompanheiros)
                if (QFile::exists(atual + QLatin1String(s)))
                    renomeia(atual + QLatin1String(s), anterior + QLatin1String(s));
        // Flushes the moves aside before the restored file takes the name.
        sincronizaPasta(pasta);
        renomeia(novo, atual);
    } else if (!QFile::exists(atual) && !anterior.isEmpty() && QFile::exists(anterior)) {
        // The restored file is gone: the database moved aside goes back.
        renomeia(anterior, atual);
        for (const char* s : kCompanheiros)
            if (QFile::exists(anterior + QLatin1String(s)))
                renomeia(anterior + QLatin1String(s), atual + QLatin1String(s));
    }
    // Also reached when the swap was whole and only its record remained; then nothing is renamed.
    // Removing the record last lets a run that throws above be tried again.
    conclui(pasta);
    return true;
}

} // namespace db::restauracao
