#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Names of the stored copies, the mark that tells the tool's own copies from
// other files, and how many are kept.
namespace backupravelo {

// Extension of a stored copy: a SQLite file compressed with Zstandard.
inline constexpr const char* kExtensaoCopia = ".sqlite.zst";

// "Ravelo-AAAA-MM-DD-HHMMSS.sqlite.zst" for the moment given.
QString nomeCopia(const QDateTime& momento);

// True for a name made by nomeCopia (other files in the folder are never touched).
bool ehNomeCopia(const QString& nome);

// The files with a copy's name in `pasta`, by name.
QStringList copiasNaPasta(const QString& pasta);

// What the tool writes at the start of each copy it makes: a Zstandard
// skippable frame (every decoder passes over it, the name stays as it was)
// with the copy's place in the order of making and the clock's time then.
// The order of making, not the clock, decides which copies are the oldest:
// a clock set back or a copy dated in the future changes nothing. A copy of a
// server's database says so in a line of its own ("tipo=postgresql"); a mark
// without that line (every copy of the SQLite file, and all older ones) is a
// copy of the SQLite file.
enum class TipoCopia { Sqlite, Postgresql };
struct MarcaCopia {
    qint64 sequencia = 0;
    QDateTime momento;
    TipoCopia tipo = TipoCopia::Sqlite;
};
QByteArray quadroMarca(const MarcaCopia& marca);
// The mark of a regular file (never through a symbolic link); none for any
// other file.
std::optional<MarcaCopia> leMarca(const QString& arquivo);

struct CopiaPropria {
    QString nome;
    MarcaCopia marca;
};
// The copies in `pasta` this tool made (a copy's name and its mark), oldest first.
QList<CopiaPropria> copiasPropriasNaPasta(const QString& pasta);
// The place in the order of making of the next copy of `pasta`.
qint64 proximaSequencia(const QString& pasta);

// Deletes the oldest of the tool's own copies so that at most `manter` (at
// least 1) remain, never `estaCopia` (the copy of the running backup) and
// never a file without the mark; returns the names deleted.
QStringList removeCopiasAntigas(const QString& pasta, int manter, const QString& estaCopia = {});

} // namespace backupravelo
