#pragma once

#include <QString>
#include <QStringList>

// The copies this tool put on a host, per host folder and in the order they
// were sent, kept in a small file of the backup folder. The host's folder may
// hold anything else: only the names written here are ever deleted there.
namespace backupravelo {

class CopiasNoHost {
public:
    explicit CopiasNoHost(const QString& arquivo);

    // `pasta` names a host folder (its address, without the credentials).
    QStringList enviadas(const QString& pasta) const;
    // Each change is written at once (the whole file, atomically). Throws Erro.
    void anota(const QString& pasta, const QString& nome);
    void esquece(const QString& pasta, const QString& nome);

private:
    void salva() const;

    QString m_arquivo;
    QList<QPair<QString, QString>> m_linhas; // (folder, name) in the order sent
};

} // namespace backupravelo
