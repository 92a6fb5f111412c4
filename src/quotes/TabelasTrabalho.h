#pragma once

#include "quotes/ListasOrcamento.h"

#include <QString>

// The working tables of the quote being written: free tables in the TMP
// folder, one per item list, that never outlive the quote wizard.

// Starts a list over: closes the table, deletes its file (also one left behind
// by a crash, whatever it holds), creates it empty and opens it.
void preparaTabelaTrabalho(db::Table& tabela, const ListaOrcamento& lista);

// Closes the table and deletes its file when there is one.
void descartaTabelaTrabalho(db::Table& tabela, const ListaOrcamento& lista);

// Number for a new item: the highest number in the list plus one (1 for an
// empty list), so a removal in the middle never gives a number still in use.
int proximoNumeroLanc(db::Table& tabela);

// Adds one item under the next number, converting quantity and value with the
// system's decimal separator. A value that does not convert raises
// ErroConversao and leaves no row behind. `quantidade` is ignored by lists
// without a quantity.
void lancaItem(db::Table& tabela, const ListaOrcamento& lista, const QString& descricao,
               const QString& quantidade, const QString& valor);
