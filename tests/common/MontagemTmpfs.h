#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

// A small tmpfs mounted at a folder for the life of the object: a real full
// disk or a real read-only file system for the code under test. Mounting needs
// root with the right to mount; `ok()` is false where it cannot be done.
class MontagemTmpfs {
public:
    MontagemTmpfs(const QString& pasta, const QString& tamanho) : m_pasta(pasta) {
        QDir().mkpath(pasta);
        m_ok = executa({"-t", "tmpfs", "-o", "size=" + tamanho + ",mode=0700", "tmpfs", pasta});
    }
    ~MontagemTmpfs() {
        if (m_ok)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_pasta});
    }
    MontagemTmpfs(const MontagemTmpfs&) = delete;
    MontagemTmpfs& operator=(const MontagemTmpfs&) = delete;

    bool ok() const { return m_ok; }
    QString pasta() const { return m_pasta; }
    // Fills the file system to its last byte with the file "enchimento".
    void enche() const {
        QFile f(m_pasta + QStringLiteral("/enchimento"));
        if (!m_ok || !f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return;
        const QByteArray bloco(4096, 'x');
        while (f.write(bloco) == bloco.size()) {
        }
        while (f.write("x", 1) == 1) {
        }
    }
    // Makes the whole file system read-only (what was written stays).
    bool somenteLeitura() { return m_ok && executa({"-o", "remount,ro", m_pasta}); }

private:
    static bool executa(const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral("mount"), args);
        return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit &&
               p.exitCode() == 0;
    }

    QString m_pasta;
    bool m_ok = false;
};
