#pragma once

#include "db/Migrations.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace db {

// Name of the hidden identity column every table carries. The layer addresses
// rows by it; windows never show or write it.
inline constexpr const char* kRowKey = "IdRegistro";
// Name of the row version of tables that several workstations write: the
// engine raises it on every update (see DataSet::post).
inline constexpr const char* kRowVersion = "VersaoRegistro";

// SQLite connections reached by name: the permanent database by its alias
// ("RAVELO"), each free table by its file path.
class Connection {
public:
    // Opens the database file of an alias inside `folder`, creating the folder
    // and the file when missing and bringing the schema forward with
    // `migrations`. Throws ErroBanco naming the file when it is unusable; an
    // unusable file is never overwritten.
    static void openAlias(const QString& alias, const QString& folder,
                          const Migrations& migrations);
    static void closeAlias(const QString& alias);
    static bool isOpen(const QString& name);

    // The folder an alias points at (the connection path other modules read).
    static QString folder(const QString& alias);
    static QString databaseFile(const QString& folder);

    // Connection for a free table stored at `path` (opened on first use).
    static QString freeTableConnection(const QString& path);
    static void closeFreeTable(const QString& path);

    static QSqlDatabase database(const QString& name);

    // Runs `work` inside one transaction: all of it is stored, or nothing.
    static void transaction(const QString& name, const std::function<void()>& work);

    // Whether a table exists on the connection.
    static bool tableExists(const QString& name, const QString& table);

    // Name of a trigram full-text index (FTS5, external content keyed by the
    // identity key) over `table.column`, or empty text when there is none.
    static QString trigramIndex(const QString& name, const QString& table, const QString& column);

    // Runs a whole script (several statements) on the connection.
    static void execScript(const QString& name, const QString& script);
};

} // namespace db
