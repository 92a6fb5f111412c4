#pragma once

#include <QByteArray>
#include <QString>

// Copies of the SQLite database, made and checked through SQLite itself.
namespace backupravelo {

// Makes a consistent copy of the database file `origem` into `destino` with
// SQLite's online backup API: the copy is one snapshot even while another
// process has the database open and writes to it (a raw copy of a WAL
// database can miss committed pages). The copy is a plain rollback-journal
// file, complete on its own. Throws Erro.
void copiaBanco(const QString& origem, const QString& destino);

struct CopiaComprimida {
    qint64 bytesBanco = 0;
    qint64 bytesComprimido = 0;
    QString problema; // as problemaIntegridade tells it; empty when sound
};

// Makes the compressed backup copy of the database file `origem` in one pass:
// SQLite's online backup API takes one snapshot (consistent while another
// process writes, as copiaBanco) and hands its pages straight to the
// compressor, `inicio` first in the file (see SaidaComprimida); no
// uncompressed snapshot is written. `PRAGMA integrity_check` checks that same
// snapshot: beside the copy, on a second connection shown to read it, or else
// after it within the copy's read transaction. Once the copy is on disk,
// `destino` is read back and expanded (confereComprimido).
// The copy is a plain rollback-journal file once expanded. Throws Erro
// (ErroBanco or a Falha for a full disk) and leaves no `destino`; a copy of
// a damaged database is left in place with its `problema`.
CopiaComprimida copiaComprimida(const QString& origem, const QString& destino,
                                const QByteArray& inicio);

// Empty when `PRAGMA integrity_check` finds the file sound, else the first
// problem reported (a file that is not a database counts as a problem).
QString problemaIntegridade(const QString& arquivo);

// True when some other connection holds the database open; `arquivo` must
// exist. Uses an exclusive lock attempt, which fails while anyone has it open
// in WAL mode or is reading or writing it.
bool bancoEmUso(const QString& arquivo);

} // namespace backupravelo
