#pragma once

#include <QString>

// Copies of the SQLite database, made and checked through SQLite itself.
namespace backupravelo {

// Makes a consistent copy of the database file `origem` into `destino` with
// SQLite's online backup API: the copy is one snapshot even while another
// process has the database open and writes to it (a raw copy of a WAL
// database can miss committed pages). The copy is a plain rollback-journal
// file, complete on its own. Throws Erro.
void copiaBanco(const QString& origem, const QString& destino);

// Empty when `PRAGMA integrity_check` finds the file sound, else the first
// problem reported (a file that is not a database counts as a problem).
QString problemaIntegridade(const QString& arquivo);

// True when some other connection holds the database open; `arquivo` must
// exist. Uses an exclusive lock attempt, which fails while anyone has it open
// in WAL mode or is reading or writing it.
bool bancoEmUso(const QString& arquivo);

} // namespace backupravelo
