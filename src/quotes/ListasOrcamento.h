#pragma once

#include "db/Table.h"

#include <QString>
#include <QVector>

// One of a quote's four item lists: its working table in the TMP folder and
// the permanent table its items are stored in.
struct ListaOrcamento {
    QString arquivo;        // working table file in the TMP folder ("OrcServExec.tmp")
    QString indice;         // index on NumeroLanc ("OrcServExec")
    QString campoDescricao; // "ServicoExec", "MaterialUtil", ...
    bool temQuantidade;     // the list has a Quantidade field
    QString tabelaGravada;  // permanent table ("OrcamentoServicoExec")
};

// The four lists in page order: executed services, materials used, materials
// on the client's account, extra services.
const QVector<ListaOrcamento>& listasOrcamento();

// Fields of a list's working table, in order.
QVector<db::FieldDef> camposDaLista(const ListaOrcamento& lista);

// How long an item's description may be: the smaller of what its working
// table and its permanent table store.
int tamanhoDescricao(const ListaOrcamento& lista);
