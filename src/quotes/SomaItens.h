#pragma once

#include "db/Table.h"

#include <QVector>

// The sum of the Valor of every item in the quote's working tables (closed
// tables count nothing). The rows are read beside the tables' current rows,
// which stay where the grids have them.
double somaDosItens(const QVector<db::Table*>& tabelas);
