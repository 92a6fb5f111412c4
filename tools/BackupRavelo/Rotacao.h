#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// Names of the stored copies and how many are kept.
namespace backupravelo {

// Extension of a stored copy: a SQLite file compressed with Zstandard.
inline constexpr const char* kExtensaoCopia = ".sqlite.zst";

// "Ravelo-AAAA-MM-DD-HHMMSS.sqlite.zst" for the moment given.
QString nomeCopia(const QDateTime& momento);

// True for a name made by nomeCopia (other files in the folder are never touched).
bool ehNomeCopia(const QString& nome);

// The copies in `pasta`, oldest first (the dated names sort in time order).
QStringList copiasNaPasta(const QString& pasta);

// Deletes the oldest copies so that at most `manter` (at least 1) remain;
// returns the names deleted.
QStringList removeCopiasAntigas(const QString& pasta, int manter);

} // namespace backupravelo
