#pragma once

// A SQLite VFS for connections that read a whole database from start to end
// (the copy, the integrity check): the database file's reads that go on
// from the last ones, forwards or backwards, are served from a window of the
// file read in one call, instead of one system call for each page; a read
// elsewhere (an index probe) goes straight to the file and leaves the window
// alone. Everything else (locks,
// the WAL and its shared memory) is the default VFS's.
//
// The window only holds bytes read while the connection keeps a lock on the
// file, and is dropped whenever a lock, the WAL's shared memory or the file
// itself changes hands: SQLite never reads from the file a page of its
// snapshot that a writer may still change, so what the window holds is what
// the file would give.
namespace backupravelo {

// The VFS's name, for sqlite3_open_v2; registered on first use (not as the
// default). Null when it could not be registered: the default VFS then.
const char* vfsLeituraAntecipada();

} // namespace backupravelo
