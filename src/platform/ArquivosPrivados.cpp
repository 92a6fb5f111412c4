/*
 * Missing folders and new files get their owner-only mode in the call that creates them, not in a
 * later permission change.
 */
#include "ArquivosPrivados.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

bool criaPastaPrivada(const QString& pasta) {
    QStringList faltam;
    // Climbs to the nearest existing ancestor, so parents come first: with just /a present, /a/b/c
    // gives /a/b, then /a/b/c. A failed mkdir is accepted if the folder exists by then.
    for (QString p = QDir::cleanPath(QFileInfo(pasta).absoluteFilePath());
         !QFileInfo::exists(p) && !QDir(p).isRoot(); p = QFileInfo(p).path())
        faltam.prepend(p);
    for (const QString& p : faltam) {
        // Made owner-only before anything goes in.
        if (!QDir().mkdir(p, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) &&
            !QFileInfo(p).isDir())
            return false;
    }
    return QFileInfo(pasta).isDir();
}

QString criaArquivoPrivado(const QString& caminho) {
    const QByteArray nome = QFile::encodeName(caminho);
    const int fd = ::open(nome.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd);
    return {};
}
