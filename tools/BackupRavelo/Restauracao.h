#pragma once

#include <QDateTime>
#include <QString>

namespace backupravelo {

// Puts a stored copy back as the database of `pastaBanco` ("Ravelo.sqlite").
// The copy (compressed ".zst" or a plain SQLite file) is expanded and checked
// first: it must be sound and a Ravelo database of a schema this program
// knows (a copy of a server's database is refused: see CopiaServidor.h); on
// any refusal the current database stays as it was. The restore is
// refused while another program holds the database. The current database
// (with its WAL files) is moved aside under a dated name and put back if the
// restored one does not open. A swap cut short is finished by the next start
// (db/RestauracaoPendente.h). Folder and file are owner-only. Returns the path
// of the database kept aside (empty when there was none). Throws Erro.
QString restauraCopia(const QString& copia, const QString& pastaBanco,
                      const QDateTime& momento = QDateTime::currentDateTime());

} // namespace backupravelo
