#pragma once

#include <QString>
#include <QStringList>

// A restore puts another file in place of the database by renames: the
// current file goes aside ("Ravelo-anterior-<data>.sqlite", with its journal
// files), then the restored one takes its name. A record beside the database
// says a swap is under way, so that a swap cut short (power loss, a killed
// process) is finished by the next start of the application or of the backup
// tool instead of leaving no database at all.
namespace db::restauracao {

// "Ravelo.sqlite.restaurando": the restored file, whole and checked, waiting
// for its name.
QString arquivoNovo(const QString& pasta);
// "Ravelo.sqlite.restauracao": the record of a swap under way.
QString arquivoRegistro(const QString& pasta);
// Databases moved aside by earlier restores, by name.
QStringList afastados(const QString& pasta);

// Writes the record (durably) before the first rename: `anterior` is the file
// name the current database goes to, empty when there is none. Throws ErroBanco.
void registra(const QString& pasta, const QString& anterior);
// Removes the record once the swap is whole.
void conclui(const QString& pasta);

// Finishes a swap that was cut short: what is left of the current database
// goes to the recorded name, the restored file takes the database's name.
// Returns true when something was done. Throws ErroBanco (and moves nothing)
// when the files are not as any point of the swap leaves them. A restored
// file left without a record was never checked and is deleted.
bool recupera(const QString& pasta);

// Flushes the folder's entries (renames, new names) to the disk.
void sincronizaPasta(const QString& pasta);

} // namespace db::restauracao
