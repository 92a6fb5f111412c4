#pragma once

#include "db/Migrations.h"

#include <QString>

namespace backupravelo {

// Accepts only a Ravelo database as a copy to restore: its schema version
// (table VersaoEsquema) is one this program knows, and every table the
// scripts up to that version create is there with the same columns (a copy
// may carry more tables, such as postal codes). Throws a Falha telling
// another program's file from a copy made by a newer Ravelo.
void confereBancoRavelo(const QString& arquivo, const db::Migrations& migracoes);

} // namespace backupravelo
