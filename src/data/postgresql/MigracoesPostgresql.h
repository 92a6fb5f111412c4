#pragma once

#include "db/ComandosScript.h"
#include "db/Migrations.h"

#include <QSqlDatabase>
#include <QStringList>

// The schema of the permanent database on a PostgreSQL server: the scripts of
// src/data/migrations/postgresql, numbered as the single-file engine's, and
// recorded in the same VersaoEsquema table.
namespace postgresql {

db::Migrations migracoes();

using db::comandosDoScript;

// The highest script number applied; 0 for a database without the table.
int versaoEsquema(QSqlDatabase& banco);

// Applies the scripts later than the database's version, each in its own
// transaction. Several workstations may start at once: the scripts are
// applied under a lock of the database, by the first that gets it; the
// others wait for it and find them recorded. Raises ErroBanco with the script's
// number and the server's text; the failed script leaves nothing behind.
void migra(QSqlDatabase& banco, const db::Migrations& scripts);

} // namespace postgresql
