/*
 * Takes an exclusive flock on a hidden file of the backup folder without waiting, and keeps the
 * descriptor open as the sign of ownership; closing it releases the lock. The file itself stays in
 * the folder: were it deleted, another process could lock a new file of that name while the old
 * one was still held.
 */
#include "Trava.h"

#include "Erro.h"
#include "Motivo.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace backupravelo {

QString Trava::arquivo(const QString& pasta) {
    return QDir(pasta).filePath(QStringLiteral(".BackupRavelo.trava"));
}

Trava::Trava(const QString& pasta) {
    const QByteArray nome = QFile::encodeName(arquivo(pasta));
    // O_CLOEXEC keeps a program started from here from inheriting the descriptor and holding the
    // lock longer; O_NOFOLLOW makes the open fail on a symbolic link.
    m_fd = ::open(nome.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0)
        throw falha(QStringLiteral("Não foi possível usar a pasta das cópias (%1).").arg(pasta),
                    QStringLiteral("%1: %2").arg(arquivo(pasta),
                                                 QString::fromLocal8Bit(std::strerror(errno))));
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because close may change errno.
        const int e = errno;
        ::close(m_fd);
        m_fd = -1;
        if (e == EWOULDBLOCK)
            throw falha(QStringLiteral("Já há um backup ou uma restauração em andamento neste "
                                       "computador; aguarde o término e tente de novo."),
                        QStringLiteral("%1 está travado por outro processo.").arg(arquivo(pasta)));
        throw falha(QStringLiteral("Não foi possível usar a pasta das cópias (%1).").arg(pasta),
                    QString::fromLocal8Bit(std::strerror(e)));
    }
}

Trava::~Trava() {
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace backupravelo
