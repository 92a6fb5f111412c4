#pragma once

#include <QDateTime>
#include <QString>
#include <QVector>

// The copies the backup tool kept in the data root's Backup folder, named
// "Ravelo-AAAA-MM-DD-HHMMSS.sqlite.zst" after the moment they were made.
namespace copiaslocais {

struct Copia {
    QString arquivo; // file name in the folder
    QDateTime momento;
};

// Newest first; other files of the folder are left out.
QVector<Copia> naPasta(const QString& pasta);

// "14/12/2026 às 17:45:12", the way the clerk is shown a copy.
QString descricao(const Copia& copia);

} // namespace copiaslocais
