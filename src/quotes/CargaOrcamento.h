#pragma once

#include <QString>
#include <QVector>
#include <functional>

namespace db {
class Table;
}

// Reopening a stored quote, read through MD->Query3.

// The description stored for the quote (its first OrcamentoServicos row), with
// line breaks as "\n"; `achou` tells whether there was a row.
QString servicoGravado(int numeroOrc, bool* achou = nullptr);

// Adds the quote's stored items to the four working tables (page order), each
// list in NumeroLanc order with its stored numbers, after the rows they
// already hold. `entreLinhas` runs after each row (the window keeps painting).
// Each list goes in whole or not at all.
void carregaItensOrcamento(int numeroOrc, const QVector<db::Table*>& tabelas,
                           const std::function<void()>& entreLinhas = {});
