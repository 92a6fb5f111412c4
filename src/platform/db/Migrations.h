#pragma once

#include <QString>
#include <QVector>

namespace db {

// Numbered schema scripts. A database records the highest number applied in
// its VersaoEsquema table; opening it applies the later ones, each in its own
// transaction, so an installed database is brought forward row for row.
struct Migration {
    int number;
    QString script;
};

using Migrations = QVector<Migration>;

// Loads the scripts named "NNN_*.sql" from a folder (a resource folder too).
Migrations loadMigrations(const QString& folder);

int schemaVersion(const QString& connection);
void migrate(const QString& connection, const Migrations& migrations);

} // namespace db
